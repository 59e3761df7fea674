#!/usr/bin/env bash
# Scans of 200 and 2,000 loopback servers (BENCH_FULL=1 adds 10,000; SERVERS="..." picks the
# sizes) that answer each reply after a fixed delay, through the real window (shown) and probe,
# with 15 and with 200 connections: wall time beside the ideal (one server's conversation time,
# measured in the same process, times ceil(N / w)) as a ratio, and beside it the same probes
# on a conversation engine of their own, made at the start and made beforehand (what making its
# threads costs), and the same conversations held by a minimal event-driven client (the floor of
# any client on this machine); CPU time per probed server and the window thread's share; how many model insert
# events carried the result blocks. The same scans run offscreen and then on a real X display
# (Xvfb), and the window thread's CPU per probed server on Xvfb is set beside the offscreen one.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$data"
sizes=${SERVERS:-200 2000${BENCH_FULL:+ 10000}}
bench=("$build/bench/scan/bench_scan" --figures "$data/figures" "${DELAY_MS:-3}" "${RUNS:-3}")
quiet() { grep -v 'does not support propagateSizeHints' || true; }
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen "${bench[@]}" $sizes 2>&1 | quiet
# shellcheck disable=SC2086
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "${bench[@]}" $sizes 2>&1 | quiet
awk '
  { key = $2 " " $3; cpu[$1, key] = $7; if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
  END {
    for (k = 1; k <= n; ++k) {
      split(order[k], f, " ")
      x = cpu["xcb", order[k]]; o = cpu["offscreen", order[k]]
      if (x == "" || o == "") continue
      printf "N = %d, w = %d: window thread CPU per probed server on Xvfb %.0f us, offscreen %.0f us, ratio %.2f; goal <= 50 us on Xvfb, ratio %.2f\n", f[1], f[2], x, o, (o > 0 ? x / o : 0), x / 50
    }
  }' "$data/figures"
# The window's scan of a list of mostly silent addresses (80 % of 2,000, 10 s time-out) beside
# an asyncio scanner of the same list. SILENT=0 leaves it out (about a minute).
if [[ "${SILENT:-1}" != 0 ]]; then
  QT_QPA_PLATFORM=offscreen "$build/bench/scan/bench_scan" --silent 3 10 2000 80 15 2000 2>&1 | quiet
fi
