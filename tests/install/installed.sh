#!/usr/bin/env bash
# The game as a player gets it, checked in a temporary folder of its own:
#
#   installed.sh prefix BUILD SOURCE APP_ID    cmake --install into a temporary prefix (not /usr: the
#                                              game must find its data wherever it is installed)
#   installed.sh package BUILD SOURCE APP_ID   the Debian package made by CPack, checked by lintian and
#                                              unpacked into a temporary root
#
# Either way: the files a desktop needs are there and valid (menu entry, icons in every size, AppStream
# metadata, manual page), the game answers --help and --version and refuses other arguments, the
# installed driver plays packaging/screenshots.drive on the installed game (start, the menu, a level, the
# house, leave) and the installed game itself starts and ends on a quit request, both from a folder
# that is not theirs. After the runs the only new or changed files are the players' files in the XDG data
# folder (and the screenshots the script asked for, where it was started).
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
source=$(cd "$3" && pwd)
app_id=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

case $mode in
prefix)
  cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
  prefix=$work/prefix
  # The players' folder named by XDG_DATA_HOME.
  xdg_set=1
  ;;
package)
  cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" ||
    { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/package/quillmoor_*.deb)
  echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  dpkg-deb -x "$deb" "$work/root"
  # Every library the executables link comes from a package that Depends names.
  arch=$(dpkg --print-architecture)
  for library in $(readelf -d "$work/root/usr/games/quillmoor" "$work/root/usr/libexec/quillmoor/quillmoor-drive" |
    sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort -u); do
    named=""
    for owner in $(dpkg -S "*/$library" 2>/dev/null | sed -n "s/^\([^:,]*\):$arch: .*/\1/p" | sort -u); do
      [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] && named=$owner
    done
    [ -n "$named" ] || fail "Depends names no package of $library"
  done
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
  cat "$work/lintian.txt"
  if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; else pass "lintian: no errors"; fi
  # Only files under /usr, owned by root.
  if dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1 } END { exit bad }'; then :; else fail "files not owned by root"; fi
  if dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/' | grep -vx '\./' | grep -q .; then
    fail "files outside /usr: $(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/' | grep -vx '\./' | head -3)"
  fi
  prefix=$work/root/usr
  # The players' folder by default: ~/.local/share.
  xdg_set=0
  ;;
*)
  echo "usage: installed.sh prefix|package BUILD SOURCE APP_ID" >&2
  exit 2
  ;;
esac

# --- The installed tree.
for file in games/quillmoor libexec/quillmoor/quillmoor-drive share/quillmoor/data/scenes/main_menu.sg.xml \
  share/quillmoor/data/locales/en.plist.xml share/quillmoor/data/gfx/icon.png \
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml share/man/man6/quillmoor.6.gz \
  share/icons/hicolor/scalable/apps/$app_id.svg share/doc/quillmoor/copyright share/doc/quillmoor/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "$file is missing"
done
[ -x "$prefix/games/quillmoor" ] || fail "games/quillmoor is not executable"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "icon ${size}x$size: $(file -b "$icon" 2>&1)"
done
pass "installed tree: $(find "$prefix" -type f | wc -l) files"

# --- The desktop's files, validated offline.
if desktop-file-validate "$prefix/share/applications/$app_id.desktop"; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate"
fi
grep -qx 'Categories=Game;LogicGame;' "$prefix/share/applications/$app_id.desktop" || fail "the menu entry's categories"
if appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"; then
  pass "appstreamcli validate"
else
  fail "appstreamcli validate"
fi
# Every language the game speaks names and describes it in the menu and the software centre too.
languages=0
for table in "$prefix"/share/quillmoor/data/locales/*.plist.xml; do
  code=$(basename "$table" .plist.xml)
  languages=$((languages + 1))
  [ "$code" != en ] || continue
  for key in GenericName Comment Keywords; do
    grep -q "^$key\[$code\]=." "$prefix/share/applications/$app_id.desktop" || fail "the menu entry has no $key[$code]"
  done
  for element in summary p li caption; do
    # As many as in English, in the application's own text (the release notes that follow are English).
    english=$(sed '/<releases>/q' "$prefix/share/metainfo/$app_id.metainfo.xml" | grep -c "<$element>" || true)
    translated=$(grep -c "<$element xml:lang=\"$code\">" "$prefix/share/metainfo/$app_id.metainfo.xml" || true)
    [ "$english" -gt 0 ] && [ "$translated" = "$english" ] ||
      fail "the metadata has $translated of the $english <$element> texts in $code"
  done
  # Listed as complete: every table has every key of the English one.
  grep -q "<lang percentage=\"100\">$code</lang>" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metadata does not list $code as translated"
done
[ "$languages" -ge 7 ] || fail "only $languages string tables installed"
if [ "$mode" = package ]; then
  # The metadata, the menu entry and the icons together, as a software centre reads them.
  if appstreamcli validate-tree --no-net "$work/root"; then pass "appstreamcli validate-tree"; else fail "appstreamcli validate-tree"; fi
fi
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/quillmoor.6.gz" 2>&1 >"$work/man.txt")
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
grep -q "quillmoor - a puzzle game" "$work/man.txt" || fail "the manual page has no NAME line"

# --- The command line.
version=$("$prefix/games/quillmoor" --version) || fail "--version exits with $?"
release=$(sed -n 's/.*<release [^>]*version="\([^"]*\)".*/\1/p' "$prefix/share/metainfo/$app_id.metainfo.xml" | head -1)
[ "$version" = "Quillmoor $release" ] || fail "--version says '$version'; the newest release is $release"
"$prefix/games/quillmoor" --help >"$work/help.txt" || fail "--help exits with $?"
head -1 "$work/help.txt" | grep -q '^Usage: quillmoor' || fail "--help: $(head -1 "$work/help.txt")"
status=0
"$prefix/games/quillmoor" --fullscreen >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"
grep -q "unknown option '--fullscreen'" "$work/err.txt" || fail "an unknown option: $(cat "$work/err.txt")"
[ ! -s "$work/out.txt" ] || fail "an unknown option writes to standard output"
pass "--version ($version), --help, an unknown option"

# --- The installed game, run headless from a folder of its own.
home=$work/home
mkdir -p "$home" "$work/elsewhere" "$work/tmp"
if [ "$xdg_set" = 1 ]; then
  xdg=$work/xdg
  xdg_env=(XDG_DATA_HOME="$xdg")
else
  xdg=$home/.local/share
  xdg_env=()
fi
players=$xdg/Quillmoor
# Started in an empty folder of their own, with a home of their own.
run_env=(env -C "$work/elsewhere" -u XDG_DATA_HOME -u QUILLMOOR_GAME_ROOT HOME="$home" TMPDIR="$work/tmp"
  "${xdg_env[@]}" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLMOOR_RENDERER=soft)
# Every file of the temporary folder with its size and time, and every folder (a trailing "/"), apart
# from the run's own notes.
snapshot() {
  find "$work" -path "$work/notes" -prune -o -type d -printf '%p/\n' -o -printf '%p %s %T@\n' | sort
}
mkdir -p "$work/notes"
snapshot >"$work/notes/before"

status=0
"${run_env[@]}" "$prefix/libexec/quillmoor/quillmoor-drive" "$source/packaging/screenshots.drive" \
  >"$work/notes/drive.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the driver exits with $status: $(tail -5 "$work/notes/drive.txt")"
if grep -q '"error"' "$work/notes/drive.txt"; then fail "the drive script: $(grep '"error"' "$work/notes/drive.txt")"; fi
shots=$(grep -o '"shot": "[^"]*"' "$work/notes/drive.txt" | cut -d'"' -f4 | sort | tr '\n' ' ')
named=$(grep -o '/screenshots/[^<]*' "$prefix/share/metainfo/$app_id.metainfo.xml" | cut -d/ -f3 | sort | tr '\n' ' ')
[ "$shots" = "$named" ] || fail "the script shot '$shots'; the metadata names '$named'"
for shot in $shots; do
  file "$work/elsewhere/$shot" | grep -q "PNG image data, 1024 x 768," || fail "$shot: $(file -b "$work/elsewhere/$shot" 2>&1)"
done
grep -q "<string>Heather</string>" "$players/users.xml" 2>/dev/null || fail "the player named in the script is not in $players/users.xml"
pass "the installed driver played the screenshot script: $shots"

# The game itself: up to its first frame, then a quit request (SIGTERM) ends it through its main loop.
# The driver's log goes first, so that only the game's own start counts.
mv "$players/log.txt" "$work/notes/drive-log.txt"
"${run_env[@]}" "$prefix/games/quillmoor" >"$work/notes/game.txt" 2>&1 &
game=$!
for _ in $(seq 600); do
  grep -q "Start-up: first frame drawn" "$players/log.txt" 2>/dev/null && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$game" 2>/dev/null || true
status=0
wait "$game" || status=$?
grep -q "Start-up: first frame drawn" "$players/log.txt" || fail "the installed game drew no frame: $(cat "$work/notes/game.txt")"
[ "$status" -eq 0 ] || fail "the installed game ended with $status"
pass "the installed game started and ended on a quit request"

# Nothing new or changed outside the players' folder but the screenshots and the folders that lead to
# the players' folder.
snapshot >"$work/notes/after"
declare -A allowed=(["$xdg/"]=1 ["$players/"]=1)
[ "$xdg_set" = 1 ] || allowed["$home/.local/"]=1
for shot in $shots; do allowed["$work/elsewhere/$shot"]=1; done
outside=""
while read -r path; do
  [[ "$path" == "$players/"* || -n "${allowed[$path]:-}" ]] || outside+=" $path"
done < <(diff "$work/notes/before" "$work/notes/after" | sed -n 's/^> \([^ ]*\).*/\1/p')
if [ -n "$outside" ]; then
  fail "written outside the players' folder:$outside"
else
  pass "the players' files are in $players and nowhere else: $(cd "$players" && ls | tr '\n' ' ')"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
