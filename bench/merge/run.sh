#!/usr/bin/env bash
# Merge of 10,000 found names into a generated 80,000-line groups.txt, beside a plain rewrite of
# the same list. The files live in a fresh folder.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/merge/bench_merge" "$data" "${RUNS:-11}"
