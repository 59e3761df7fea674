#!/usr/bin/env bash
# The scan history: recording a 10,000-server scan, the file's growth per scan, and reading the
# per-server history of 10,000 servers over 100 scans. The file lives in a fresh folder.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/history/bench_history" "$data" "${SCANS:-100}"
