#!/usr/bin/env bash
# The Windows zip checked under Wine against the Linux build of the same tree:
# - every example script gives byte-identical standard output, files and status;
# - a recording made by either build replays in the other to the same end, and both builds
#   record the same bytes;
# - a UTF-8 file name, for a PNG and a recording, written and read back;
# - --help and README.txt say what holds on Windows;
# - the window under Xvfb and matchbox: started in full screen, Alt+Enter leaves it and comes
#   back; Alt+S saves into the Pictures folder; the session's end ends a recorded game with
#   status 0 and the recording whole; the close button.
# With --more, the checks that are not in CI, as they did not always hold under Wine: Ctrl+C typed
# into the console window the program was started from ends a recorded game with status 0 and the
# recording whole (it did not reach the program in two runs of seven); tests/scripts/window_game.sh
# on the windowed program (each screen 0 pixels off the headless PNG, the pause, the hoof tones
# with no gap, the fanfare within 2 ms), through SDL's default audio driver (WASAPI, to Wine's
# ALSA driver, to a file by ALSA's file plugin) and through its disk driver. On a loaded machine a
# hoof pair came one unit (2.52 ms) apart in two default runs of seven, where the program woke
# past the follow-on time (most likely: the player leaves a silence then); the disk driver's recording had a hole of silence inside a note where
# the feed came late.
# Usage: check_zip.sh ZIP LINUX_PROGRAM SOURCE_DIR [--more]
# Wine's prefix is made anew in build/windows-check/ and removed at the end, with all it started.
set -euo pipefail
zip=$(realpath "$1")
linux=$(realpath "$2")
source=$(realpath "$3")
# shellcheck source=scripts/lib/window_driver.sh
. "$source/scripts/lib/window_driver.sh"
mkdir -p "$source/build/windows-check"
work=$(mktemp -d "$source/build/windows-check/run.XXXXXX")
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d TMPDIR=$work
# Wine links the user's folders (Pictures among them) to those of $HOME: a home of the test's own.
export HOME=$work/home
mkdir -p "$HOME/Pictures"
stop_wine() { wineserver -k 2>/dev/null || true; }
trap 'stop_wine; stop_all' EXIT
require_tools
command -v wine >/dev/null && command -v unzip >/dev/null || { echo "missing: wine, unzip" >&2; exit 1; }

unzip -q "$zip" -d "$work/zip"
dir=$(echo "$work"/zip/zelto-race-*)
# The programs under Wine. Wine's server and services start apart from any caller's pipes (a
# service that kept one open would keep its reader waiting).
for name in zelto-race zelto-race-cli; do
  cat >"$work/$name" <<WRAPPER
#!/bin/sh
wineserver -p </dev/null >/dev/null 2>&1 && wineboot </dev/null >/dev/null 2>&1
exec wine "$dir/$name.exe" "\$@"
WRAPPER
  chmod +x "$work/$name"
done
# The windowed program with SDL's default audio driver, whose sound ALSA writes to the file that
# the caller names for the disk driver, in the format that driver writes.
cat >"$work/zelto-race-default-audio" <<WRAPPER
#!/bin/sh
cat >"\$HOME/.asoundrc" <<ALSA
pcm.!default { type plug slave { pcm "capture" format S16_LE rate 48000 channels 1 } }
pcm.capture { type file slave.pcm "null" file "\$SDL_DISKAUDIOFILE" format "raw" }
ALSA
wineserver -p </dev/null >/dev/null 2>&1 && wineboot </dev/null >/dev/null 2>&1
exec env -u SDL_AUDIODRIVER -u SDL_DISKAUDIOFILE wine "$dir/zelto-race.exe" "\$@"
WRAPPER
chmod +x "$work/zelto-race-default-audio"
cli=$work/zelto-race-cli
failed=0
# The X server comes first: Wine's desktop takes the display it first meets. The prefix is made
# before the programs run, so that what Wine says of it is not taken for theirs.
start_x
wineboot --init </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true
fail() { echo "FAILED: $*" >&2; failed=1; }

# Every example: the same output, files and status from both builds, each in a folder of its own.
for script in "$source"/examples/*.zr; do
  name=$(basename "$script" .zr)
  for build in linux windows; do
    mkdir -p "$work/ex/$build/$name"
    program=$linux
    [[ $build == windows ]] && program=$cli
    status=0
    (cd "$work/ex/$build/$name" && "$program" --headless --script "$script" >stdout 2>stderr) || status=$?
    echo "$status" >"$work/ex/$build/$name/status"
    grep -v '^CRITICAL' "$work/ex/$build/$name/stderr" >"$work/ex/$build/$name/errors" || true
    rm "$work/ex/$build/$name/stderr"
  done
  if diff -r "$work/ex/linux/$name" "$work/ex/windows/$name" >/dev/null; then
    echo "example $name: the same $(ls "$work/ex/linux/$name" | wc -l) files, status $(cat "$work/ex/linux/$name/status")"
  else
    fail "example $name differs: $(diff -r "$work/ex/linux/$name" "$work/ex/windows/$name" | head -5)"
  fi
done

# The words for Windows: --help names the Pictures folder, and README.txt (CR LF, for Notepad)
# holds the keys of the project's README and the program's own --help.
help=$("$cli" --help | tr -d '\r')
grep -q 'in the Pictures folder' <<<"$help" && ! grep -q XDG <<<"$help" && echo "--help: Alt+S saves in the Pictures folder" ||
  fail "--help does not say the Pictures folder"
readme=$(tr -d '\r' <"$dir/README.txt")
if [[ $(grep -c $'\r$' "$dir/README.txt") == $(wc -l <"$dir/README.txt") ]] && [[ $readme == *"$help"* ]] &&
   grep -q '^title screen  *any key  *to the main menu$' <<<"$readme" && ! grep -q 'scripts/\|XDG' <<<"$readme"; then
  echo "README.txt: for Windows, with the keys and the program's --help"
else
  fail "README.txt is not the Windows players' README"
fi

# Recordings: each build's replayed by the other, and the same bytes from both.
mkdir -p "$work/rec"
game=$source/examples/game_all_ruined.zr
"$linux" --headless --script "$game" --record "$work/rec/linux.zrr" >/dev/null
"$cli" --headless --script "$game" --record "$work/rec/windows.zrr" >/dev/null
cmp -s "$work/rec/linux.zrr" "$work/rec/windows.zrr" && echo "recordings: the same bytes from both builds" ||
  fail "the two builds recorded different bytes"
status=0
"$linux" --headless --replay "$work/rec/windows.zrr" >/dev/null || status=$?
[[ $status == 0 ]] && echo "the Windows recording replays in the Linux build" || fail "Linux replay of the Windows recording: status $status"
status=0
"$cli" --headless --replay "$work/rec/linux.zrr" >/dev/null || status=$?
[[ $status == 0 ]] && echo "the Linux recording replays in the Windows build" || fail "Windows replay of the Linux recording: status $status"

# A UTF-8 file name, written twice (the second over the first) and read back.
utf8=$work/rec/partita-ù
printf 'until "Premi un tasto"\npng %s.png\npng %s.png\n' "$utf8" "$utf8" >"$work/rec/utf8.zr"
"$cli" --headless --script "$work/rec/utf8.zr" --record "$utf8.zrr" >/dev/null || fail "PNG and recording to a UTF-8 name"
[[ -f "$utf8.png" && -f "$utf8.zrr" ]] && echo "UTF-8 names: $(cd "$work/rec" && ls partita-*)" || fail "no file named $utf8.png and .zrr"
"$cli" --headless --replay "$utf8.zrr" >/dev/null || fail "the recording at a UTF-8 name does not replay"
[[ -z $(find "$work/rec" -name '.*tmp*') ]] || fail "temporary files left: $(find "$work/rec" -name '.*tmp*')"

# The window.
program=$work/zelto-race
references_to_start
launch modes --fullscreen
sleep 1
[[ $(window_size) == 1920x1080 ]] && echo "started in full screen" || fail "--fullscreen: $(window_size)"
screen_matches "$work/ref/title.png" || failed=1
press alt+Return
sleep 1
[[ $(window_size) == 1312x992 ]] && echo "Alt+Enter: a window of 1312x992" || fail "Alt+Enter: $(window_size)"
screen_matches "$work/ref/title.png" || failed=1
press alt+Return
sleep 1
[[ $(window_size) == 1920x1080 ]] && echo "Alt+Enter again: full screen" || fail "Alt+Enter again: $(window_size)"
pictures=$HOME/Pictures
press alt+s
sleep 1
shots=$(find "$pictures" -name 'zelto-race-*.png' 2>/dev/null | wc -l)
((shots == 1)) && echo "Alt+S: $(basename "$(find "$pictures" -name 'zelto-race-*.png')") in the Pictures folder" ||
  fail "Alt+S: $shots pictures in $pictures"
close_window 1000 || failed=1

# The session's end, during a recorded game: status 0 and the recording whole.
mkdir -p "$work/session"
launch session --record "$work/session/game.zrr"
press space
sleep 1
ended_at=$(date +%s.%N)
wineboot --end-session </dev/null >/dev/null 2>&1
ended_within "$ended_at" 3000 "the session's end" || failed=1
"$linux" --headless --replay "$work/session/game.zrr" >/dev/null && echo "the session's end kept the recording whole" ||
  fail "the recording of the session's end does not replay"

# The checks not in CI.
if [[ ${4:-} == --more ]]; then
  # Ctrl+C in the console the program was started from (Wine's console window): status 0 and the
  # recording whole.
  (cd "$dir" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/console.raw" \
     exec wine wineconsole zelto-race-cli.exe --record console.zrr) >"$work/console.out" 2>"$work/console.err" &
  game_pid=$!
  wid=$(timeout 10 xdotool search --sync --name '^Zelto Race$' | head -1) || fail "Ctrl+C: no window appeared"
  console=$(timeout 10 xdotool search --sync --name 'zelto-race-cli[.]exe$' | head -1) || true
  if [[ -n $console ]]; then
    screen_matches "$work/ref/title.png" >/dev/null || true  # the game is under way
    sent=$(date +%s.%N)
    xdotool key --window "$console" ctrl+c
    # A wait on the program with a limit: Ctrl+C did not always reach it.
    timeout 5 tail --pid="$game_pid" -f /dev/null || { fail "Ctrl+C in the console: still running after 5 s"; stop_wine; }
    ended_within "$sent" 3000 "Ctrl+C in the console" || failed=1
    "$linux" --headless --replay "$dir/console.zrr" >/dev/null && echo "Ctrl+C in the console kept the recording whole" ||
      fail "the recording ended by Ctrl+C in the console does not replay"
  else
    fail "Ctrl+C: no console window appeared"
  fi

fi

# With --more, the whole game in the window, in that test's own X server (Wine starts again there).
stop_wine
kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wait 2>/dev/null || true
wm_pid="" xvfb_pid=""
programs=()
[[ ${4:-} == --more ]] && programs+=(zelto-race-default-audio zelto-race)
for program in "${programs[@]}"; do
  echo "window_game.sh on $program:"
  bash "$source/tests/scripts/window_game.sh" "$work/$program" "$source" || fail "window_game.sh on $program"
  stop_wine
done
exit "$failed"
