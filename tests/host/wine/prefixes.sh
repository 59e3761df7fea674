#!/bin/sh
# The Wine prefixes that the Windows host's tests run in, one for each virtual machine a case
# can find:
#   none       nothing registered under the virtual machine's class
#   installed  orvandel_vm.dll
#   fake       orvandel_fake_vm.dll, the tests' stand-in
# with the DLLs of each Windows build given, 64-bit and 32-bit side by side (each registers in
# its own view of the registry).
#   prefixes.sh make FOLDER WINE64 BIN64 [WINE32 BIN32]
#   prefixes.sh check FOLDER      fails when a run left a module file in a temporary folder
set -eu
action=$1
folder=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

module_files() {
  find "$folder"/*/drive_c/users -name 'ovm*.tmp' 2>/dev/null || true
}

if [ "$action" = check ]; then
  left=$(module_files)
  [ -z "$left" ] || { echo "module files left behind:"; echo "$left"; exit 1; }
  exit 0
fi

wine64=$3
bin64=$4
wine32=${5:-}
bin32=${6:-}
wineserver=$(dirname "$wine64")/wineserver

windows_path() {
  printf 'Z:%s' "$1" | tr / '\\'
}

register() {  # PREFIX DLL
  WINEPREFIX=$1 "$wine64" regsvr32 /s "$(windows_path "$bin64/$2")"
  if [ -n "$wine32" ]; then
    WINEPREFIX=$1 "$wine32" regsvr32 /s "$(windows_path "$bin32/$2")"
  fi
}

mkdir -p "$folder"
base=$folder/none
if [ ! -f "$base/system.reg" ]; then
  rm -rf "$base"
  WINEPREFIX=$base "$wine64" wineboot --init
fi
# The registry is written to its files when the prefix's server ends.
WINEPREFIX=$base "$wineserver" -w
for kind in installed fake; do
  rm -rf "${folder:?}/$kind"
  # The prefix is large: its files are shared, but not the registry's, which Wine rewrites.
  cp -al "$base" "$folder/$kind"
  for file in "$base"/*.reg "$base"/.update-timestamp; do
    if [ -f "$file" ]; then
      cp --remove-destination "$file" "$folder/$kind/"
    fi
  done
done
register "$folder/installed" orvandel_vm.dll
register "$folder/fake" orvandel_fake_vm.dll
find "$folder"/*/drive_c/users -name 'ovm*.tmp' -delete 2>/dev/null || true
