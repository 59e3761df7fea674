#!/bin/bash
# The Wine prefixes that the Windows host's tests run in, one for each virtual machine a case
# can find:
#   none       nothing registered under the virtual machine's class
#   installed  orvandel_vm.dll
#   fake       orvandel_fake_vm.dll, the tests' stand-in
# with the DLLs of each Windows build given, 64-bit and 32-bit side by side (each registers in
# its own view of the registry).
# Each prefix gets a server of its own that stays up through the run: Wine's default one ends
# 3 s after its last client, and a client that connects while it ends is reset ("wine client
# error: recvmsg"), which failed cases at random when the machine was busy. check ends them.
#   prefixes.sh make FOLDER WINE64 BIN64 [WINE32 BIN32]
#   prefixes.sh check FOLDER WINE64   fails when a run left a module file in a temporary folder
set -eu
trap 'echo "prefixes.sh: line $LINENO failed: $BASH_COMMAND"' ERR
action=$1
folder=$2
kinds="none installed fake"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

wineserver=$(dirname "$3")/wineserver

end_servers() {
  for kind in $kinds; do
    if [ -d "$folder/$kind" ]; then
      WINEPREFIX=$folder/$kind "$wineserver" -k 2>/dev/null || true
    fi
  done
}

# Wine's servers and services outlive this script, and hold on to what its processes were
# given: a test runner waits until every copy of its output pipe is closed. So every Wine
# process started here gets no descriptor of the script's beyond a log for its output.
detached() {  # COMMAND...
  (
    for path in /proc/$BASHPID/fd/*; do
      fd=${path##*/}
      if [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
    done
    exec "$@" </dev/null >>"$folder/setup.log" 2>&1
  ) || { cat "$folder/setup.log"; return 1; }
}

module_files() {
  find "$folder"/*/drive_c/users -name 'ovm*.tmp' 2>/dev/null || true
}

if [ "$action" = check ]; then
  end_servers
  left=$(module_files)
  [ -z "$left" ] || { echo "module files left behind:"; echo "$left"; exit 1; }
  exit 0
fi

wine64=$3
bin64=$4
wine32=${5:-}
bin32=${6:-}

windows_path() {
  printf 'Z:%s' "$1" | tr / '\\'
}

register() {  # PREFIX DLL
  WINEPREFIX=$1 detached "$wine64" regsvr32 /s "$(windows_path "$bin64/$2")"
  if [ -n "$wine32" ]; then
    WINEPREFIX=$1 detached "$wine32" regsvr32 /s "$(windows_path "$bin32/$2")"
  fi
}

mkdir -p "$folder"
: >"$folder/setup.log"
end_servers  # of an earlier run that was stopped before its check
base=$folder/none
if [ ! -f "$base/system.reg" ]; then
  rm -rf "$base"
  WINEPREFIX=$base detached "$wine64" wineboot --init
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
for kind in $kinds; do
  # Persistent for at most ten minutes, should a stopped run never reach check.
  WINEPREFIX=$folder/$kind detached "$wineserver" -p600
done
register "$folder/installed" orvandel_vm.dll
register "$folder/fake" orvandel_fake_vm.dll
# The prefix's services start with its first program; here, not under a case's output pipe.
WINEPREFIX=$base detached "$wine64" cmd /c exit
find "$folder"/*/drive_c/users -name 'ovm*.tmp' -delete 2>/dev/null || true
