#!/usr/bin/env bash
# The Server Details window opened over a scan of 10,000 servers with a history file of 100 scans
# of them, beside a plain table of the same cells; offscreen, and under Xvfb (real pixels) where
# it is installed. The history file is made once into the build folder (again when its maker is
# rebuilt) and copied into a fresh data folder.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
maker="$build/bench/details/bench_make_details_history"
fixture="$build/bench/details/history-10000x100.sqlite"
if [[ ! "$fixture" -nt "$maker" ]]; then
  rm -f "$fixture" "$fixture-wal" "$fixture-shm"
  "$maker" "$fixture" 100
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp "$fixture" "$data/history.sqlite"
[[ ! -f "$fixture-wal" ]] || cp "$fixture-wal" "$data/history.sqlite-wal"
runs=${RUNS:-7}
QT_QPA_PLATFORM=offscreen "$build/bench/details/bench_details" "$data/history.sqlite" "$data" "$runs"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    env QT_QPA_PLATFORM=xcb "$build/bench/details/bench_details" "$data/history.sqlite" "$data" "$runs"
fi
