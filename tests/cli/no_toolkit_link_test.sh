#!/usr/bin/env bash
# orvandel-cli runs on machines without a desktop, so it may not need the window toolkit: no
# NEEDED entry of its dynamic section names a libQt6 library, nor does any library it loads in turn.
#   no_toolkit_link_test.sh ELF_FILE
set -euo pipefail
elf=$1
name=$(basename "$elf")
failures=0

needed=$(readelf --dynamic "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
# A program linked to the C library at all has entries; none means the reading went wrong.
[[ -n "$needed" ]] || { echo "FAIL: no NEEDED entries read from $elf"; exit 1; }
while read -r soname; do
  if [[ "$soname" == libQt6* ]]; then
    echo "FAIL: $name needs $soname"
    failures=$((failures + 1))
  fi
done <<< "$needed"

# ldd lists "soname => path (address)", or "path (address)" for the loader: every library loaded.
while read -r soname _; do
  if [[ "$soname" == libQt6* ]] && ! grep -qxF "$soname" <<< "$needed"; then
    echo "FAIL: $name loads $soname through another library"
    failures=$((failures + 1))
  fi
done < <(ldd "$elf")

if ((failures > 0)); then
  exit 1
fi
echo "ok: $name needs none of the window toolkit's libraries: $(tr '\n' ' ' <<< "$needed")"
