#!/usr/bin/env bash
# Every shared library that the installed programs and the modules they carry load directly
# comes from a package that the package depends on. (The host alone links only the C and C++
# run time: a Depends made from the installed files alone misses Qt, libcurl and ICU.)
#   depends_test.sh PACKAGE.deb ELF_FILE...
set -euo pipefail
deb=$1
shift
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# The package names of the Depends field, one a line.
names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/^ *\([^ (]*\).*/\1/' | sort -u)

# The package that holds a library file, trying its other spelling under the merged /usr.
package_of() {
  local path=$1 candidate owner
  for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr$path"; do
    owner=$(dpkg-query --search "$candidate" 2>/dev/null | grep -v '^diversion' | head -n 1) || true
    if [[ -n "$owner" ]]; then
      printf '%s\n' "${owner%%:*}"
      return
    fi
  done
}

failures=0
for elf in "$@"; do
  # ldd lists "soname => path (address)", or "path (address)" for the loader.
  libraries=$(ldd "$elf")
  while read -r soname; do
    path=$(printf '%s\n' "$libraries" |
           awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }
                                  $1 ~ "/" name "$" { print $1 }' | head -n 1)
    owner=""
    [[ -z "$path" ]] || owner=$(package_of "$path")
    if [[ -z "$owner" ]]; then
      echo "FAIL: $(basename "$elf") needs $soname, found in no package (${path:-not found})"
      failures=$((failures + 1))
    elif ! grep -qxF "$owner" <<< "$names"; then
      echo "FAIL: $(basename "$elf") needs $soname from $owner, which the package does not depend on"
      failures=$((failures + 1))
    else
      echo "ok: $(basename "$elf") needs $soname from $owner"
    fi
  done < <(readelf --dynamic "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
done
exit $((failures > 0))
