#!/usr/bin/env bash
# Start-up time to first paint and idle memory, Orvandel's window against a bare Qt window of the
# same size with one label (and an empty one): on the offscreen platform, then on a real X
# display (Xvfb). The data folder is fresh and empty.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$data"
bench=("$build/bench/startup/bench_startup" "$build/bench/startup/bench_startup_probe" "${RUNS:-9}")
quiet() { grep -v 'does not support propagateSizeHints' || true; }
QT_QPA_PLATFORM=offscreen "${bench[@]}" 2>&1 | quiet
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "${bench[@]}" 2>&1 | quiet
