#!/usr/bin/env bash
# Starts the program where the 3D view cannot draw (no OpenGL at all, or one
# older than 3.3) and once where it can; run it under run-under-xvfb.sh (Mesa's
# software OpenGL).
# Without usable OpenGL the program must say what it needs in a message box
# and on standard error, and end by itself with a non-zero status (not by a
# signal) once the box is answered. With it, the main window opens and the
# program ends with status 0 when File > Exit is chosen.
#   opengl-at-start.sh path/to/vardelin
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings and recent files go to a home of the test's own.
export HOME=$work XDG_CONFIG_HOME=$work/config
needs="Vardelin needs OpenGL 3.3 (core profile) to draw its 3D view, but "
failures=0
pid=

fail() {
  echo "FAIL ($1): $2"
  echo "--- standard error of the program:"
  cat "$work/stderr"
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  failures=$((failures + 1))
}

# Starts the program with extra environment settings; waits for its first
# window and sets `window`.
start() {
  env "$@" "$program" 2>"$work/stderr" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Vardelin$' 2>/dev/null | head -n 1)
}

# Waits up to $1 tenths of a second for the program to end and sets
# `status`; false if it still runs.
ended() {
  for _ in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && return 1
  wait "$pid"
  status=$?
  pid=
}

# case name, what must follow "... but " on standard error, environment.
refuses() {
  local name=$1 reason=$2
  shift 2
  start "$@"
  [ -n "$window" ] || { fail "$name" "no window showed"; return; }
  # Return presses the box's default button, as a user would.
  xdotool windowfocus --sync "$window" key Return
  ended 100 || { fail "$name" "the program still runs after its box was answered"; return; }
  ((status < 128)) || { fail "$name" "the program ended by signal $((status - 128))"; return; }
  ((status != 0)) || { fail "$name" "the program ended with status 0"; return; }
  grep -qF -- "$needs$reason" "$work/stderr" || { fail "$name" "standard error does not say: $needs$reason"; return; }
  echo "ok ($name): status $status, standard error says what is needed"
}

refuses "no OpenGL" "no OpenGL context can be created on this display." QT_XCB_GL_INTEGRATION=none
refuses "OpenGL 3.0 only" "this system offers OpenGL 3.0" MESA_GL_VERSION_OVERRIDE=3.0

start
if [ -z "$window" ]; then
  fail "OpenGL 3.3" "no window showed"
else
  # File > Exit from the keyboard; the menu may open late on a busy machine,
  # so the keys are sent again until the program ends.
  for _ in $(seq 5); do
    xdotool windowfocus --sync "$window" key alt+f
    sleep 0.5
    xdotool key x
    ended 30 && break
  done
  if [ -n "$pid" ]; then
    fail "OpenGL 3.3" "the program still runs after File > Exit"
  elif ((status != 0)); then
    fail "OpenGL 3.3" "the program ended with status $status"
  elif grep -qF -- "$needs" "$work/stderr"; then
    fail "OpenGL 3.3" "the program said OpenGL is missing"
  else
    echo "ok (OpenGL 3.3): the main window opened and File > Exit ended the program"
  fi
fi

((failures == 0))
