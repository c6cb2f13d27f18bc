#!/bin/sh
# CPU share of the running game while nothing moves, on each graphics device, under Xvfb.
# Usage: bench/idle_cpu.sh GAME_ROOT [seconds]
set -u
root=$1
seconds=${2:-10}
cd "$root" || exit 1
for renderer in gl soft; do
  home=$(mktemp -d)
  XDG_DATA_HOME=$home QUILLMOOR_RENDERER=$renderer SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x1024x24" ./quillmoor &
  runner=$!
  sleep 3 # start-up and the first frames
  pid=$(pgrep -n -f "^./quillmoor$")
  ticks=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill -TERM "$pid"
  wait "$runner"
  awk -v r="$renderer" -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%s: %.1f %% of one core over %d s\n", r, 100 * (a - b) / t / s, s }'
  rm -rf "$home"
done
