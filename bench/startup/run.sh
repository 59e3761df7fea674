#!/usr/bin/env bash
# Start-up of the programs users start, from exec to the first pixels on an X display (Xvfb with
# a black root) and resident memory once idle: build/host/orvandel (the host carrying the
# application module), the installed program (build/packaging/orvandel stripped as
# `cmake --install --strip` and the package install it), each beside a window with one label.
# The data folder is a user's: a groups.txt of 80,000 names, the other files made at the first
# start.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
if [[ ! -x "$build/bench/startup/bench_first_pixels" ]]; then
  echo "skipped: bench_first_pixels was not built (xcb-damage missing: scripts/deps --bench)"
  exit 0
fi
mkdir -p "$data/host" "$data/installed" "$data/label"
"$build/bench/search/bench_make_groups_list" "$data/host/groups.txt" 80000
cp "$data/host/groups.txt" "$data/installed/groups.txt"
strip -o "$data/orvandel" "$build/packaging/orvandel"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -br" \
  "$build/bench/startup/bench_first_pixels" "${RUNS:-15}" \
  "one-label Qt window=$build/bench/startup/bench_label_window@$data/label" \
  "build/host/orvandel=$build/host/orvandel@$data/host" \
  "installed libexec/orvandel/orvandel=$data/orvandel@$data/installed"
