#!/usr/bin/env bash
# A scan of 2,000 loopback servers that answer each reply after a fixed delay, through the real
# window and probe, with 15 and with 200 workers: wall time beside the ideal (one server's
# conversation time, measured in the same process, times ceil(N / w)) as a ratio; CPU time per
# probed server; and how many model insert events carried the 2,000 result blocks.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$data"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/scan/bench_scan" "${SERVERS:-2000}" "${DELAY_MS:-3}" "${RUNS:-3}"
