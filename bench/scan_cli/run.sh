#!/usr/bin/env bash
# Scans of 2,000 loopback servers (SERVERS="..." picks the sizes), plain and inside TLS, through
# the window (offscreen) and through orvandel-cli, with 15 and with 200 connections: each scan's
# wall time beside the ideal time (one conversation of that kind, measured in the same process,
# times ceil(N / w)) as a ratio, and the CPU time per probed server.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen "$build/bench/scan_cli/bench_scan_cli" "${DELAY_MS:-3}" "${RUNS:-3}" \
  ${SERVERS:-2000} 2>&1 | { grep -v 'does not support propagateSizeHints' || true; }
# Lists of mostly silent addresses (80 % of 2,000 entries, 10 s time-out) beside an asyncio
# scanner of the same list; memory per open conversation, plain and TLS; hostile greetings of a
# mebibyte. SILENT=0 leaves them out (they take about two minutes).
if [[ "${SILENT:-1}" != 0 ]]; then
  "$build/bench/scan_cli/bench_silent_scan" 3 10 2000 80 15 2000
  "$build/bench/scan_cli/bench_silent_scan" memory 2000 2000
  "$build/bench/scan_cli/bench_silent_scan" hostile 2000 10000 2>/dev/null
fi
