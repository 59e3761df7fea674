#!/usr/bin/env bash
# Word search over a generated 80,000-line groups.txt: the search beside a `grep -F` pipeline
# (one grep per word) on the same file, and the real window keeping up with a search that
# matches every line. The fixture is generated into a fresh folder.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/bench/search/bench_make_groups_list" "$data/groups.txt" 80000
"$build/bench/search/bench_search" "$data/groups.txt" "${RUNS:-15}"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/search/bench_search_gui" "$data" "${GUI_RUNS:-5}"
