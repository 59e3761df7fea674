#!/usr/bin/env bash
# One probe's conversation (connect, greeting, a GROUP, QUIT) with a loopback server, plain and
# inside TLS (handshake, certificate check against the system's authorities): the client's CPU
# time and the wall time per conversation, TLS beside plain as a ratio.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
"$build/bench/tls/bench_tls_connection" "${CONVERSATIONS:-2000}" "${RUNS:-5}"
