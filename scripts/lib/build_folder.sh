# shellcheck shell=bash
# Sourced by the scripts that take a build folder.

# build_folder [FOLDER]: the folder as an absolute path: FOLDER as given when absolute, taken
# from the current directory when relative, the repository's build/ when empty. $repo must be
# the repository.
build_folder() {
  realpath -m -- "${1:-$repo/build}"
}
