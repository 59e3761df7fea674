#!/usr/bin/env bash
# Installs the package into a throwaway root and uses it as a person would: `orvandel` started
# offscreen from another folder makes its default files in ~/Orvandel and nowhere else, an
# existing data folder is used as it is, its first page is drawn with the fonts its layout was
# measured with, and removing the package leaves the data folder alone.
#   install_test.sh [--fresh-root] [--screenshot FILE.png] PACKAGE.deb
# The root is this machine's own under a copy-on-write overlay, in a mount namespace of the test's
# own, so dpkg runs for real (unpacking, triggers, removal) and the machine itself is untouched.
# With --fresh-root it is a new minimal Debian made by debootstrap, and apt installs the package
# with the libraries it depends on from Debian's mirrors: slower (about 90 s), and it shows that
# the dependencies are complete. --screenshot keeps the picture of the first page in FILE.png.
# Needs root, or sudo without a password; otherwise it is skipped (status 77), and ImageMagick's
# convert, which reads that picture.
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
  mode=overlay
  options=()
  screenshot=""
  while [[ "${1:-}" == --* ]]; do
    case $1 in
      --fresh-root)
        mode=fresh
        options+=(--fresh-root)
        shift
        command -v debootstrap > /dev/null ||
          { echo "--fresh-root needs debootstrap: apt-get install debootstrap"; exit 1; }
        ;;
      --screenshot)
        screenshot=$(realpath -m "${2:?--screenshot needs a file}")
        options+=(--screenshot "$screenshot")
        shift 2
        ;;
      *)
        echo "install_test.sh: unknown option $1"
        exit 2
        ;;
    esac
  done
  deb=$(realpath "$1")
  if [[ $(id -u) -ne 0 ]]; then
    if sudo -n true 2>/dev/null; then
      exec sudo -n "$0" "${options[@]}" "$deb"
    fi
    echo "SKIP: the install test needs root or sudo without a password"
    exit 77
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  unshare --mount --propagation private "$0" --inside "$mode" "$work" "$deb" "$screenshot"
  exit
fi

mode=$2
work=$3
deb=$4
screenshot=$5
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- The throwaway root -------------------------------------------------------------------
# It lives on a tmpfs of its own, apart from the root an overlay covers.
mount -t tmpfs tmpfs "$work"
root=$work/root
mkdir "$root"
if [[ "$mode" == overlay ]]; then
  mkdir "$work/upper" "$work/layer-work"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/layer-work" "$root"
  written=("$work/upper")  # every file written to the root lands in the upper layer
else
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  debootstrap --variant=minbase "$codename" "$root" > "$work/debootstrap.log" 2>&1 ||
    { cat "$work/debootstrap.log"; exit 1; }
  written=("$root")
fi
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t tmpfs tmpfs "$root/tmp"
cp "$deb" "$root/tmp/orvandel.deb"

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# A copy of the machine that has the package already starts without it.
if in_root dpkg-query --show --showformat='${Status}' orvandel 2>/dev/null | grep -q installed; then
  in_root dpkg --purge orvandel > /dev/null
fi

# --- Install ------------------------------------------------------------------------------
if [[ "$mode" == overlay ]]; then
  in_root dpkg --install /tmp/orvandel.deb
else
  in_root apt-get update -qq
  in_root apt-get install -y -qq --no-install-recommends /tmp/orvandel.deb > "$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; exit 1; }
fi
launcher=$(in_root sh -c 'command -v orvandel') || true
[[ "$launcher" == /usr/bin/orvandel ]] || fail "orvandel on the PATH is '$launcher'"
# The command-line tool beside it, with its manual page; it runs without a display.
cli=$(in_root sh -c 'command -v orvandel-cli') || true
[[ "$cli" == /usr/bin/orvandel-cli ]] || fail "orvandel-cli on the PATH is '$cli'"
[[ "$(in_root orvandel-cli --version 2>&1)" == "orvandel-cli 4.01" ]] || fail "orvandel-cli --version"
[[ -f "$root/usr/share/man/man1/orvandel-cli.1.gz" ]] || fail "no manual page orvandel-cli(1)"
desktop=$root/usr/share/applications/orvandel.desktop
[[ -f "$desktop" ]] || fail "no menu entry $desktop"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [[ -f "$root/usr/share/icons/hicolor/$size" ]] || fail "no icon hicolor/$size for the menu entry"
done

# --- Start it -----------------------------------------------------------------------------
program_pid=""
trap '[[ -z "$program_pid" ]] || kill "$program_pid" 2> /dev/null || true' EXIT

# start HOME FOLDER DATA: starts orvandel from FOLDER with that HOME, waits for both default files
# in DATA (its data folder, as seen from outside the root), and ends it: the program runs until it
# is closed. chroot, env, sh and the launcher each exec the next, so the PID is the program's.
start() {
  local home=$1 folder=$2 data=$3 waited=0
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime \
    sh -c 'cd "$1" && exec orvandel' sh "$folder" > "$work/program.log" 2>&1 &
  program_pid=$!
  while [[ ! -e "$data/websites.txt" || ! -e "$data/test.txt" ]]; do
    if ! kill -0 "$program_pid" 2> /dev/null; then
      fail "orvandel ended before making its files in $home/Orvandel:"
      cat "$work/program.log"
      program_pid=""
      return
    fi
    if ((waited >= 600)); then
      fail "no default files in $home/Orvandel after 60 s"
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  kill "$program_pid"
  wait "$program_pid" 2> /dev/null || true
  program_pid=""
}

mkdir -p "$root/tmp/runtime" "$root/tmp/elsewhere"
chmod 700 "$root/tmp/runtime"

# A fresh HOME whose path is full of shell syntax: nothing of it may run.
fresh_home='/tmp/home one/$(touch pwned) `touch pwned`; * "q'"'"'"'
data=$root$fresh_home/Orvandel
mkdir -p "$root$fresh_home"
start "$fresh_home" /tmp/elsewhere "$data"
[[ "$(cat "$data/test.txt" 2> /dev/null)" == alt.test ]] || fail "test.txt is not the default list"
[[ -s "$data/websites.txt" ]] || fail "websites.txt is missing or empty"
[[ -z "$(ls -A "$root/tmp/elsewhere")" ]] || fail "files in the folder it was started from"
[[ "$(ls -A "$root$fresh_home")" == Orvandel ]] || fail "HOME holds more than Orvandel"
# Nothing of the kind anywhere else in the root (its /tmp is a tmpfs of its own).
while IFS= read -r -d '' file; do
  [[ "$file" == "$data/"* ]] || fail "$file is outside the data folder"
done < <(find "$root/tmp" "${written[@]}" -xdev \
           \( -name pwned -o -name websites.txt -o -name test.txt \) -print0)

# An existing data folder, a symbolic link to a folder elsewhere holding the user's list: it is
# used as it is, and the file it lacks is made there.
kept_home=/tmp/home-two
mkdir -p "$root$kept_home" "$root/tmp/my-news"
ln -s /tmp/my-news "$root$kept_home/Orvandel"
printf 'comp.lang.c\r\n' > "$root/tmp/my-news/test.txt"
start "$kept_home" / "$root/tmp/my-news"
[[ -L "$root$kept_home/Orvandel" ]] || fail "the data folder link was replaced"
[[ "$(cat "$root/tmp/my-news/test.txt")" == $'comp.lang.c\r' ]] || fail "the user's test.txt changed"
[[ -s "$root/tmp/my-news/websites.txt" ]] || fail "websites.txt was not made in the linked folder"

# --- The first page as it is drawn ---------------------------------------------------------
# The fixed layout was measured with Liberation Sans and Serif (DejaVu Sans where a family is
# missing): fontconfig must find those families themselves, not stand-ins of other widths.
for family in "Liberation Sans" "Liberation Serif" "DejaVu Sans"; do
  found=$(in_root fc-match --format='%{family[0]}' "$family") || true
  [[ "$found" == "$family" ]] || fail "fontconfig gives '$found' for $family"
done

# draw HOME PICTURE: starts orvandel with Qt's minimal platform, which saves the window as
# outputNNNN.png in the program's folder (the data folder) each time it is painted; once the first
# page has been drawn and a second has passed without another paint, it ends the program and
# copies the last picture to PICTURE.
draw() {
  local home=$1 picture=$2 waited=0 quiet=0 count=0 drawn
  local data=$root$home/Orvandel
  mkdir -p "$root$home"
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" \
    QT_QPA_PLATFORM=minimal:enable_fonts QT_DEBUG_BACKINGSTORE=1 XDG_RUNTIME_DIR=/tmp/runtime \
    sh -c 'cd / && exec orvandel' > "$work/draw.log" 2>&1 &
  program_pid=$!
  while ((quiet < 10)); do
    drawn=0
    [[ ! -d "$data" ]] || drawn=$(find "$data" -maxdepth 1 -name 'output*.png' | wc -l)
    if ((drawn > 0 && drawn == count)); then
      quiet=$((quiet + 1))
    else
      quiet=0
      count=$drawn
    fi
    if ! kill -0 "$program_pid" 2> /dev/null; then
      fail "orvandel ended before its window was drawn:"
      cat "$work/draw.log"
      program_pid=""
      return
    fi
    if ((waited >= 600)); then
      fail "the window was not drawn, or kept being drawn, for 60 s"
      break
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  kill "$program_pid"
  wait "$program_pid" 2> /dev/null || true
  program_pid=""
  drawn=$(find "$data" -maxdepth 1 -name 'output*.png' | sort | tail -n 1)
  [[ -z "$drawn" ]] || cp "$drawn" "$picture"
}

# The Find Servers page, the first, shows "Enter a web address. Use ctrl/v to past from the
# clipboard." in a box 322 pixels wide at 10,49 of the page, which the window places at 3,20.
# Rows 72 to 88 of the window hold the caption's text and nothing of the title above or the field
# below. A caption cut at its box's edge leaves ink in the box's last columns; a whole one ends
# short of it (Liberation Sans leaves 14 columns free, DejaVu Sans would be cut after "clipb").
picture=$work/find-servers.png
draw /tmp/home-three "$picture"
if [[ -f "$picture" ]]; then
  [[ -z "$screenshot" ]] || cp "$picture" "$screenshot"
  box_width=322
  ink=$(convert "$picture" -crop "${box_width}x17+13+72" +repage -fuzz 20% -format '%@' info:) ||
    true
  if [[ "$ink" =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+[0-9]+$ ]] && ((BASH_REMATCH[1] > 0)); then
    free=$((box_width - BASH_REMATCH[2] - BASH_REMATCH[1]))
    ((free >= 3)) ||
      fail "the Find Servers page's caption is cut at its box's edge (ink $ink, $free columns free)"
  else
    fail "no caption found on the Find Servers page's picture (convert: '$ink')"
  fi
elif ((failures == 0)); then
  fail "the window left no picture"
fi

# Without HOME the launcher says so and makes nothing.
if message=$(in_root sh -c 'cd /tmp/elsewhere && exec orvandel' 2>&1); then
  fail "orvandel without HOME succeeded"
fi
[[ "$message" == *"HOME is not set"* ]] || fail "orvandel without HOME said: $message"
[[ -z "$(ls -A "$root/tmp/elsewhere")" ]] || fail "orvandel without HOME made files"

# --- Remove -------------------------------------------------------------------------------
before=$(cd "$data" && sha256sum -- *)
in_root dpkg --purge orvandel
for path in /usr/bin/orvandel /usr/libexec/orvandel "${desktop#"$root"}"; do
  [[ ! -e "$root$path" ]] || fail "$path is still there after removal"
done
[[ "$(cd "$data" && sha256sum -- *)" == "$before" ]] || fail "the data folder changed on removal"
[[ -f "$root/tmp/my-news/test.txt" ]] || fail "the linked data folder lost its files on removal"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed, started from another folder and removed: ok"
