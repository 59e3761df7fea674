#!/usr/bin/env bash
# The application module the program carries, as the build stripped it for the archive: no
# debug information (the host copies the whole entry into memory at each start), its symbol
# table kept for backtraces, and the entry exported.
#   carried_module_test.sh MODULE
set -euo pipefail
module=$1
sections=$(readelf --sections --wide "$module")
failures=0
if grep -q ' \.debug_' <<< "$sections"; then
  echo "FAIL: $module carries debug information:"
  grep ' \.debug_' <<< "$sections" | awk '{print $2}' | tr '\n' ' '
  echo
  failures=$((failures + 1))
fi
if ! grep -q ' \.symtab ' <<< "$sections"; then
  echo "FAIL: $module has lost its symbol table"
  failures=$((failures + 1))
fi
if ! nm --dynamic --defined-only "$module" | grep -q ' T orvandel_main$'; then
  echo "FAIL: $module does not export orvandel_main"
  failures=$((failures + 1))
fi
if ((failures > 0)); then
  exit 1
fi
echo "ok: $module carries no debug information and exports orvandel_main"
