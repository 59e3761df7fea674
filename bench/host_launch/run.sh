#!/usr/bin/env bash
# Whole-process launch through the host (COM start-up, launcher thread, class archive, memfd +
# dlopen of the entry) beside a program that links the same module and calls it directly.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
dir="$build/bench/host_launch"
"$dir/bench_launch_timing" "$dir/bench_host_launch" "$dir/bench_direct_launch" "${RUNS:-200}"
