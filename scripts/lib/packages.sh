# shellcheck shell=bash
# Sourced by the scripts that install Debian packages: one look at dpkg's database for a whole
# list, so that apt is called only when something is missing.

# missing_packages PACKAGE...: prints, one a line, each PACKAGE that is not installed. A name
# with an architecture (wine32:i386) must be installed for that one; a bare name for any.
missing_packages() {
  local -A installed=()
  local binary package status
  # One query for the whole list; names dpkg has never heard of are left out of its answer (and
  # make it exit 1), which is the same as not installed.
  while IFS=$'\t' read -r binary package status; do
    if [[ "$status" == "install ok installed" ]]; then
      installed[$binary]=1
      installed[$package]=1
    fi
  done < <(dpkg-query -W -f='${binary:Package}\t${Package}\t${Status}\n' "$@" 2> /dev/null || true)
  local wanted
  for wanted in "$@"; do
    [[ -n "${installed[$wanted]:-}" ]] || printf '%s\n' "$wanted"
  done
}

# apt_get ARGUMENTS...: apt-get without questions, through sudo unless root, waiting for a lock
# another apt holds rather than failing at once.
apt_get() {
  local sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -qq -o DPkg::Lock::Timeout=600 "$@"
}
