#!/bin/sh
# Processor share and memory of the game left alone in a level, its clock and gold-time bar running, on
# each graphics device under Xvfb: quillmoor-drive (paced to 60 frames a second, as in play) starts the
# level as the menu will, closes the first tutorial and leaves the game alone. Two stretches are timed:
# before the hint (8 s from the start of play; levels other than "02" and "08" hint after 10 s of
# idleness) and with the hint showing (10 s from 13 s on). The resident memory is read 5 s after the
# start. Each device gets an X server of its own (tests/libksgl/platform/with_xvfb.sh).
# Usage: bench/idle_level.sh GAME_ROOT [LEVEL]
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$1
level=${2:-03}
cd "$root" || exit 1
script=$(mktemp)
cat > "$script" <<END
level $level
wait 1
click @tutorial_close
wait 0.5
cpu
wait 8
cpu
wait 4.5
cpu
wait 10
cpu
END
run=$(mktemp)
cat > "$run" <<'END'
#!/bin/sh
# run RENDERER SCRIPT OUT
home=$(mktemp -d)
XDG_DATA_HOME=$home QUILLMOOR_DRIVE_PACED=1 QUILLMOOR_RENDERER=$1 ./quillmoor-drive "$2" >"$3" 2>/dev/null &
pid=$!
sleep 5
grep VmRSS /proc/$pid/status >>"$3.rss"
wait $pid
rm -rf "$home"
END
chmod +x "$run"
for renderer in gl soft; do
  out=$(mktemp)
  "$here/../tests/libksgl/platform/with_xvfb.sh" "$run" "$renderer" "$script" "$out" >/dev/null
  grep '"cpu"' "$out" | tr -d '{}",' | awk -v r="$renderer" -v rss="$(awk '{print $2}' "$out.rss")" '
      { cpu[NR] = $2; wall[NR] = $4; drawn[NR] = $6 }
      END {
        printf "%s: %.1f %% of one core before the hint, %.1f %% with the hint", r,
          100 * (cpu[2] - cpu[1]) / (wall[2] - wall[1]), 100 * (cpu[4] - cpu[3]) / (wall[4] - wall[3])
        printf " (%.1f s and %.1f s timed, %d and %d frames drawn); %.1f ms a drawn frame with the hint;", wall[2] - wall[1], wall[4] - wall[3],
          drawn[2] - drawn[1], drawn[4] - drawn[3], 1000 * (cpu[4] - cpu[3]) / (drawn[4] - drawn[3] > 0 ? drawn[4] - drawn[3] : 1)
        printf " %.0f MB resident after 5 s\n", rss / 1024
      }'
  rm -f "$out" "$out.rss"
done
rm -f "$script" "$run"
