#!/usr/bin/env bash
# orvandel-cli's own start (a search, --help) loads none of the libraries that only its other
# commands use: they are in the module it carries, loaded when one of those runs. Fails naming
# each such library that the program, or a library it loads, would load at its start.
#   lean_start_link_test.sh ELF_FILE
set -euo pipefail
elf=$1
name=$(basename "$elf")
failures=0
# ldd lists "soname => path (address)", or "path (address)" for the loader: every library loaded.
while read -r soname _; do
  case "$soname" in
    libcurl* | libssl* | libcrypto* | libsqlite3* | libicu*)
      echo "FAIL: $name loads $soname at its start"
      failures=$((failures + 1))
      ;;
  esac
done < <(ldd "$elf")
if ((failures > 0)); then
  exit 1
fi
echo "ok: $name starts with: $(ldd "$elf" | awk '{print $1}' | tr '\n' ' ')"
