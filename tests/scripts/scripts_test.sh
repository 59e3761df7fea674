#!/usr/bin/env bash
# The build scripts with stand-ins for cmake, ctest, cpack, dpkg and apt on the PATH, which log
# what they were asked and where: every script that takes a build folder builds and works in that
# folder, given absolute, relative to the current directory, or with a blank in its name; and apt
# is called only when a package is missing, for exactly the missing ones.
#   scripts_test.sh
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs=$work/stubs
log=$work/calls.log
mkdir -p "$stubs"

# Each stand-in logs "NAME<TAB>CURRENT DIRECTORY<TAB>ARGUMENTS".
stub() {  # NAME BODY
  printf '#!/usr/bin/env bash\nprintf "%%s\\t%%s\\t%%s\\n" %s "$PWD" "$*" >> %q\n%s\n' \
    "$1" "$log" "$2" > "$stubs/$1"
  chmod +x "$stubs/$1"
}
# cmake makes the build folder's log as a configure would; ctest and cpack only log.
stub cmake 'exit 0'
stub ctest 'exit 0'
stub cpack 'exit 0'
# apt-get fails to install when STUB_APT_FAILS is set.
stub apt-get '[[ -n "${STUB_APT_FAILS:-}" && " $* " == *" install "* ]] && exit 100; exit 0'
stub sudo 'exec "$@"'
# dpkg-query answers for every package asked, except those named in STUB_MISSING.
stub dpkg-query 'shift 2
for package in "$@"; do
  [[ " ${STUB_MISSING:-} " == *" $package "* ]] && continue
  printf "%s\t%s\tinstall ok installed\n" "$package" "${package%%:*}"
done'
stub dpkg '[[ "$1" == --print-foreign-architectures ]] && echo i386; exit 0'
# What would not install is noted under the cache folder, here the test's own.
export XDG_CACHE_HOME=$work/cache

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
run() {  # FROM_DIR SCRIPT ARGUMENTS...: runs a script of the repository from FROM_DIR, log reset
  local from=$1 script=$2
  shift 2
  : > "$log"
  (cd "$from" && PATH="$stubs:$PATH" "$repo/scripts/$script" "$@") > "$work/out.log" 2>&1 \
    || fail "scripts/$script $* in $from: exit $? ($(tail -n 3 "$work/out.log"))"
}
called() {  # NAME: the log lines of one stand-in, without its name
  sed -n "s/^$1\t//p" "$log"
}
expect_built_in() {  # WHAT FOLDER: configured (and so built) into FOLDER
  called cmake | cut -f2 | grep -qF -- "-S $repo -B $2 -G Ninja" \
    || fail "$1: not configured into $2: $(called cmake)"
  [[ -f "$2/configure.log" ]] || fail "$1: no configure log in $2"
}
expect_in() {  # WHAT TOOL FOLDER: TOOL ran in FOLDER
  called "$2" | grep -q "^$3	" || fail "$1: $2 did not run in $3: $(called "$2")"
}

mkdir -p "$work/elsewhere/sub" "$work/with blank"

# Build folders given absolute, relative to another directory, and with a blank.
for script in test package build; do
  run "$work/elsewhere" "$script" "$work/abs-$script"
  expect_built_in "$script absolute" "$work/abs-$script"
  run "$work/elsewhere/sub" "$script" "../rel-$script"
  expect_built_in "$script relative" "$work/elsewhere/rel-$script"
  run "$work" "$script" "with blank/$script"
  expect_built_in "$script with a blank" "$work/with blank/$script"
done
run "$work/elsewhere" test "$work/abs-test"
expect_in "test absolute" ctest "$work/abs-test"
run "$work/elsewhere/sub" test ../rel-test
expect_in "test relative" ctest "$work/elsewhere/rel-test"
run "$work/elsewhere/sub" package ../rel-package
expect_in "package relative" cpack "$work/elsewhere/rel-package"
run "$work" package "with blank/package"
expect_in "package with a blank" cpack "$work/with blank/package"
# The default folder is the repository's build/, from wherever it is called: the scripts are
# only asked for it here, never run (the stand-ins build nothing).
run "$work/elsewhere" test
grep -q -- "-B $repo/build " <(called cmake) || fail "test's default folder: $(called cmake)"
# cmake options after the folder reach cmake.
run "$work/elsewhere" test rel-options -DORVANDEL_ASAN=ON
grep -q -- "-B $work/elsewhere/rel-options .* -DORVANDEL_ASAN=ON" <(called cmake) \
  || fail "test's cmake options: $(called cmake)"

# Everything installed: one look at dpkg's database per script, and no apt.
run "$work" test "$work/abs-test"
[[ -z "$(called apt-get)" ]] || fail "apt called with everything installed: $(called apt-get)"
[[ $(called dpkg-query | wc -l) -eq 2 ]] \
  || fail "not one dpkg query per package list: $(called dpkg-query)"
run "$work" deps --bench
[[ -z "$(called apt-get)" ]] || fail "deps --bench called apt: $(called apt-get)"

# Something missing: apt is updated once and installs exactly what is missing.
STUB_MISSING="libasio-dev clang" run "$work" deps
[[ "$(called apt-get | cut -f2)" == $'-qq -o DPkg::Lock::Timeout=600 update\n-qq -o DPkg::Lock::Timeout=600 install -y --no-install-recommends libasio-dev clang' ]] \
  || fail "missing packages not installed as expected: $(called apt-get)"
STUB_MISSING="ripgrep" run "$work" deps
[[ -z "$(called apt-get)" ]] || fail "deps without --bench asked for ripgrep: $(called apt-get)"
STUB_MISSING="ripgrep" run "$work" deps --bench
called apt-get | grep -q "install .*ripgrep$" || fail "deps --bench left ripgrep out"
STUB_MISSING="wine32:i386" run "$work" deps-windows
if [[ "$(called apt-get | cut -f2 | grep -c install)" -ne 1 ]] \
  || ! called apt-get | grep -q "install .* wine32:i386$"; then
  fail "deps-windows did not install only 32-bit Wine: $(called apt-get)"
fi

# What would not install is not tried again, until its note is removed.
STUB_APT_FAILS=1 STUB_MISSING="wine64 wine32:i386" run "$work" deps-windows
called apt-get | grep -q "install .* wine64$" || fail "deps-windows did not try wine64"
STUB_MISSING="wine64 wine32:i386" run "$work" deps-windows
[[ -z "$(called apt-get)" ]] || fail "deps-windows tried again what failed: $(called apt-get)"
grep -q "wine64 did not install before; remove $XDG_CACHE_HOME/orvandel/windows-deps-failed" \
  "$work/out.log" || fail "deps-windows did not say what it left out: $(cat "$work/out.log")"
rm -f "$XDG_CACHE_HOME/orvandel/windows-deps-failed"
STUB_MISSING="wine64 wine32:i386" run "$work" deps-windows
called apt-get | grep -q "install .* wine64$" || fail "deps-windows did not try again once told"
STUB_MISSING="wine32:i386" STUB_APT_FAILS=1 run "$work" deps-windows
STUB_MISSING="wine32:i386" run "$work" deps-windows
[[ -z "$(called apt-get)" ]] || fail "deps-windows tried 32-bit Wine again: $(called apt-get)"

if ((failures > 0)); then
  exit 1
fi
echo "ok: the scripts build in the folder they are given and call apt only for what is missing"
