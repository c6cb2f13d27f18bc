#!/bin/sh
# CPU share of the game left alone in a level (its clock and gold-time bar running), on each graphics
# device under Xvfb: quillmoor-drive starts the level as the menu will, closes the first tutorial and
# then waits, paced to 60 frames a second as in play.
# Usage: bench/idle_level.sh GAME_ROOT [LEVEL] [seconds]
set -u
root=$1
level=${2:-02}
seconds=${3:-10}
cd "$root" || exit 1
script=$(mktemp)
cat > "$script" <<END
level $level
wait 1
click @tutorial_close
wait $((seconds + 6))
END
for renderer in gl soft; do
  home=$(mktemp -d)
  XDG_DATA_HOME=$home QUILLMOOR_DRIVE_PACED=1 QUILLMOOR_RENDERER=$renderer SDL_VIDEODRIVER=x11 \
    xvfb-run -a -s "-screen 0 1280x1024x24" ./quillmoor-drive "$script" > /dev/null 2>&1 &
  runner=$!
  sleep 4 # start-up, the level and the first tutorial closed
  pid=$(pgrep -n -f "quillmoor-drive $script")
  ticks=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill -TERM "$pid"
  wait "$runner"
  awk -v r="$renderer" -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%s: %.1f %% of one core over %d s in a level\n", r, 100 * (a - b) / t / s, s }'
  rm -rf "$home"
done
rm -f "$script"
