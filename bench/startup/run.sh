#!/usr/bin/env bash
# Start-up time to first paint and idle memory, Orvandel's window against a bare Qt window.
# Runs on the offscreen platform unless a display is set; the data folder is fresh and empty.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$data"
[[ -n "${DISPLAY:-}" ]] || export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/startup/bench_startup" "$build/bench/startup/bench_startup_probe" "${RUNS:-9}"
