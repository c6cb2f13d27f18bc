#!/bin/sh
# Smoke test: the real game on the OpenGL device under Xvfb runs for a few seconds and shuts down
# cleanly when its window is asked to close (SIGTERM, which SDL turns into a quit event).
# Usage: gl_smoke.sh GAME_ROOT
set -u
root=$1
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed"
  exit 0
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$root" || exit 1
XDG_DATA_HOME=$home QUILLMOOR_RENDERER=gl SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x1024x24" ./quillmoor &
runner=$!
sleep 4
pkill -TERM -f "^./quillmoor$" || true
wait $runner
status=$?
log=$home/Quillmoor/log.txt
echo "exit status: $status"
grep -E "graphics device|create_window end" "$log"
[ "$status" -eq 0 ] || exit 1
grep -q "graphics device: gl" "$log" || { echo "the game did not run on the OpenGL device"; exit 1; }
