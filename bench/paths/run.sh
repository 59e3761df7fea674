#!/usr/bin/env bash
# Find Servers in Articles on loopback: a fake server's group of 100,000 articles read with
# N = 10,000 (HDR), by the conversation alone beside `grep -oE` over the same 10,000 header lines,
# and through the real window's dialog (offscreen) with the GUI thread's longest event-loop gap.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/paths/bench_paths" "${RUNS:-9}"
