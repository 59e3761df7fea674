#!/usr/bin/env bash
# What the questions about a server's facts (CAPABILITIES, the oldest article's date of each
# wanted newsgroup) cost a probe of a server with 5 wanted newsgroups: its conversation time
# beside the conversation without them, in the same run, for round trips of 2, 5 and 20 ms.
set -euo pipefail
build=${BUILD:?set BUILD to the build folder}
"$build/bench/probe_facts/bench_probe_facts" "${PROBES:-40}" 2 5 20
