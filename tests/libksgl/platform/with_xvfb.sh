#!/bin/sh
# Runs a program on a fresh Xvfb display of its own. Xvfb picks a free display number itself and tells
# it through a file descriptor, so two of these started at once never share (or fight over) a display.
# -noreset: an X server resets itself when its last client disconnects, and a connection that arrives
# during the reset is refused. SDL opens the display, closes it and opens it again at once, so without
# this flag its second connection can land in the reset ("Couldn't open X11 display").
# Exits 77 when Xvfb is not installed.
# Usage: with_xvfb.sh PROGRAM [ARGUMENTS...]
set -u
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
tmp=$(mktemp -d)
: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$tmp"' EXIT
tries=0
# The number is complete once its line ends (a display of two digits may be read half written).
while [ "$(wc -l <"$tmp/display")" -lt 1 ] 2>/dev/null; do
  tries=$((tries + 1))
  if [ $tries -gt 100 ] || ! kill -0 $server 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$tmp/xvfb.log"; exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$tmp/display") SDL_VIDEODRIVER=x11 "$@"
