#!/usr/bin/env bash
# Harvest of a 10 MiB page with 50,000 "news://" links into a list of 2,000 servers, beside
# `grep -c news://` on the same file, as a ratio. The fixture is generated into a fresh folder.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/harvest/bench_harvest_page" "$data"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/harvest/bench_harvest" "$data" "${RUNS:-7}"
