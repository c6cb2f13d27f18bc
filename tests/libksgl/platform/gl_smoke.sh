#!/bin/sh
# Smoke test: the real game on the OpenGL device runs for a few seconds on an Xvfb display and shuts down
# cleanly when its window is asked to close (SIGTERM, which SDL turns into a quit event).
# Usage: gl_smoke.sh GAME_ROOT
set -u
root=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null 2>&1 || { echo "skipped: Xvfb is not installed"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cat >"$home/run.sh" <<SCRIPT
#!/bin/sh
cd "$root" || exit 1
XDG_DATA_HOME="$home" QUILLMOOR_RENDERER=gl SDL_AUDIODRIVER=dummy ./quillmoor &
game=\$!
sleep 4
kill -TERM \$game
wait \$game
SCRIPT
chmod +x "$home/run.sh"
"$here/with_xvfb.sh" "$home/run.sh"
status=$?
log=$home/Quillmoor/log.txt
echo "exit status: $status"
grep -E "graphics device|create_window end" "$log"
[ "$status" -eq 0 ] || exit 1
grep -q "graphics device: gl" "$log" || { echo "the game did not run on the OpenGL device"; exit 1; }
