#!/bin/bash
# Start-up of the real game as a player meets it: the program is started on an Xvfb display, on the
# software device and on one processor core, several times; the script reports the median time from the
# start of the program to its first drawn frame and to a main menu that takes input, and the memory the
# game holds once the menu is there. The times come from the game's log ("Start-up: first frame drawn at
# T s", "Start-up: main menu ready at T s", on the real-time clock) against the moment the script started
# the program.
#
# Two ways in are timed: with the splash (the first frame is the splash's; the menu comes after it), and
# without it (the game root without data/splash/concrete_splash.xml: the first frame is the logo screen's,
# and the menu follows as soon as it has loaded).
#
# Usage: bench/startup.sh GAME_ROOT [RUNS]   (RUNS defaults to 7; the player has a windowed game)
# Environment: QUILLMOOR_RENDERER (default soft), CORE (default 0: the core the game runs on).
set -u
root=$(cd "$1" && pwd) || exit 1
runs=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${QM_STARTUP_ON_DISPLAY:-}" ]; then
  QM_STARTUP_ON_DISPLAY=1 exec "$here/../tests/libksgl/platform/with_xvfb.sh" "$0" "$root" "$runs"
fi

renderer=${QUILLMOOR_RENDERER:-soft}
core=${CORE:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same game root without the splash's marker file.
nosplash=$work/root-without-splash
mkdir -p "$nosplash/data"
for entry in "$root"/*; do
  [ "$(basename "$entry")" = data ] || ln -s "$entry" "$nosplash/"
done
for entry in "$root"/data/*; do
  [ "$(basename "$entry")" = splash ] || ln -s "$entry" "$nosplash/data/"
done

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run: prints "FIRST_FRAME MENU_READY RSS_KB" (seconds, seconds, kilobytes).
run() {
  local game_root=$1 home=$work/home
  rm -rf "$home"
  mkdir -p "$home/Quillmoor"
  cat > "$home/Quillmoor/users.xml" <<'END'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>users</key><array><dict><key>name</key><string>Bench</string>
<key>fullscreen</key><false/><key>last_level</key><integer>3</integer></dict></array>
<key>selected_user_idx</key><string>0</string></dict></plist>
END
  local log=$home/Quillmoor/log.txt
  cd "$game_root" || return 1
  local start=$EPOCHREALTIME
  XDG_DATA_HOME=$home QUILLMOOR_GAME_ROOT=$game_root QUILLMOOR_RENDERER=$renderer SDL_AUDIODRIVER=dummy taskset -c "$core" ./quillmoor &
  local game=$!
  local waited=0
  # The menu is ready within seconds without the splash; with it, after the splash's 6.7 s.
  until grep -q "Start-up: main menu ready" "$log" 2>/dev/null || [ $waited -ge 300 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  sleep 1 # the menu settles (music streaming, first frames)
  local rss
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$game/status" 2>/dev/null)
  kill -TERM $game 2>/dev/null
  wait $game 2>/dev/null
  local first ready
  first=$(sed -n 's/^Start-up: first frame drawn at \([0-9.]*\) s$/\1/p' "$log")
  ready=$(sed -n 's/^Start-up: main menu ready at \([0-9.]*\) s$/\1/p' "$log")
  if [ -z "$first" ] || [ -z "$ready" ]; then
    echo "the game did not reach the menu; its log:" >&2
    cat "$log" >&2
    return 1
  fi
  awk -v s="$start" -v f="$first" -v r="$ready" -v m="${rss:-0}" 'BEGIN { printf "%.3f %.3f %d\n", f - s, r - s, m }'
}

for way in splash nosplash; do
  game_root=$root
  [ $way = nosplash ] && game_root=$nosplash
  : > "$work/$way"
  for _ in $(seq "$runs"); do
    run "$game_root" >> "$work/$way" || exit 1
  done
  first=$(cut -d' ' -f1 "$work/$way" | median)
  ready=$(cut -d' ' -f2 "$work/$way" | median)
  rss=$(cut -d' ' -f3 "$work/$way" | median)
  printf "%-9s %s device, core %s, %s runs: first frame %.3f s, menu ready %.3f s, memory on the menu %.1f MB (medians)\n" \
    "$way:" "$renderer" "$core" "$runs" "$first" "$ready" "$(echo "$rss" | awk '{ print $1 / 1024 }')"
done
