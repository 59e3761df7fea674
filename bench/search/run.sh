#!/usr/bin/env bash
# Word search over generated groups.txt lists of 80,000 and 800,000 lines (BENCH_FULL=1 adds
# 8,000,000; SEARCH_LINES="..." picks the sizes): the search beside `grep -F` and `rg -F`
# pipelines (one process per word) on the same file, and the real window keeping up with a
# search that matches every line, the match list's memory per line, and a new search replacing
# the full list. Then whole orvandel-cli search runs beside grep -F and rg -F, on 80,000 lines
# (where the tool's start counts) and on 8,000,000 (a rare word: where the search's speed does).
# Each list is generated once into the build folder (again when the generator is rebuilt) and
# read from a fresh data folder.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
generator="$build/bench/search/bench_make_groups_list"
sizes=${SEARCH_LINES:-80000 800000${BENCH_FULL:+ 8000000}}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fixture_of() {
  local fixture="$build/bench/search/groups-$1.txt"
  [[ "$fixture" -nt "$generator" ]] || "$generator" "$fixture" "$1"
  echo "$fixture"
}
for lines in $sizes; do
  fixture=$(fixture_of "$lines")
  mkdir -p "$data/$lines"
  ln -sf "$fixture" "$data/$lines/groups.txt"
  # Fewer runs of the longer lists: the figure is a median either way.
  runs=$(( ${RUNS:-15} * 80000 / lines )); (( runs >= 3 )) || runs=3
  gui_runs=$(( ${GUI_RUNS:-5} * 80000 / lines )); (( gui_runs >= 2 )) || gui_runs=2
  echo "--- $lines lines ---"
  "$build/bench/search/bench_search" "$data/$lines/groups.txt" "$runs"
  "$build/bench/search/bench_search_gui" "$data/$lines" "$gui_runs"
done
echo "--- orvandel-cli search, whole runs ---"
"$build/bench/search/bench_cli_search" "$build/app/cli/orvandel-cli" "$(fixture_of 80000)" \
  "${CLI_RUNS:-41}"
"$build/bench/search/bench_cli_search" "$build/app/cli/orvandel-cli" "$(fixture_of 8000000)" \
  "${CLI_RUNS_LONG:-15}"
