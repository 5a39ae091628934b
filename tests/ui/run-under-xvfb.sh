#!/usr/bin/env bash
# Runs a GUI test program on a private Xvfb display (Mesa's software OpenGL),
# whatever display the caller has. The search for a free display starts at a
# random number, so that test runs started side by side do not race for one.
set -euo pipefail
export QT_QPA_PLATFORM=xcb
export LIBGL_ALWAYS_SOFTWARE=1
unset WAYLAND_DISPLAY
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s '-screen 0 1280x1024x24 -nolisten tcp' "$@"
