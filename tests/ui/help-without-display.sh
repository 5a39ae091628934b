#!/usr/bin/env bash
# vardelin --help and --version answer without a display: Qt's window system
# is not started for them (it would end the program here, with X chosen and
# no display to connect to). Each must print its text on standard output,
# nothing on standard error, and end with status 0.
#   help-without-display.sh path/to/vardelin VERSION
set -uo pipefail
program=$(realpath "$1") version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL ($1): $2"
  echo "--- standard output:"; cat "$work/out"
  echo "--- standard error:"; cat "$work/err"
  failures=$((failures + 1))
}

# option, then the texts standard output must hold
check() {
  local option=$1
  shift
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb HOME="$work" \
    timeout 30 "$program" "$option" >"$work/out" 2>"$work/err")
  local status=$?
  ((status == 0)) || { fail "$option" "status $status"; return 1; }
  [ -s "$work/err" ] && { fail "$option" "standard error is not empty"; return 1; }
  for text in "$@"; do
    grep -qF -- "$text" "$work/out" || { fail "$option" "standard output does not hold: $text"; return 1; }
  done
  echo "ok ($option)"
}

check --version "vardelin $version" &&
  { [ "$(cat "$work/out")" = "vardelin $version" ] || fail --version "more than the one line"; }
check --help "usage: vardelin [--help | --version]" default.spz mocap.spz refskel.bin \
  "~/.config/3dPlus/Vardelin.conf" VARDELIN_JOYSTICK vardelin-batch
# Neither writes the log that a started window would.
[ -e "$work/vd.log" ] && fail files "vd.log was written"

((failures == 0))
