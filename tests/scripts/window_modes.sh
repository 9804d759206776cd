#!/usr/bin/env bash
# Full screen, window and resizing in the real program under a window manager (1920 x 1080):
# started with --fullscreen it fills the screen with the 2x picture; Alt+Enter leaves full screen
# and comes back; the default window holds the 2x picture with its title bar on the screen, and a
# --scale too large for the desktop is lowered with one line saying so; a window resized by hand
# shows the largest picture that fits. Every screenshot equals the headless PNG of the title
# screen, and the program ends with status 0.
# Usage: window_modes.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
start_x

mkdir "$work/ref"
printf 'until "Premi un tasto per iniziare."\npng %s\nkey space\nuntil "per le istruzioni"\npng %s\nquit\n' \
  "$work/ref/title.png" "$work/ref/menu.png" >"$work/ref/title.script"
"$program" --headless --script "$work/ref/title.script" >/dev/null

failed=0
alive() {
  kill -0 "$game_pid" 2>/dev/null && return 0
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  echo "$1: the program ended with status $status" >&2
  cat "$work/modes.err" >&2
  exit 1
}
# expect_size SIZE WHAT: the window's client area reaches SIZE within 5 s.
expect_size() {
  local i size=""
  for i in $(seq 50); do
    size=$(window_size)
    [[ $size == "$1" ]] && { echo "$2: $size"; return 0; }
    sleep 0.1
  done
  echo "$2: the window is $size, not $1" >&2
  failed=1
}

# A window manager that gives every window the whole screen below a title bar: the full screen
# replaces the window's framebuffer right after it is made.
start_wm maximised
launch modes --fullscreen
sleep 1
alive "--fullscreen"
expect_size 1920x1080 "started in full screen"
screen_matches "$work/ref/title.png" || failed=1

press alt+Return
sleep 0.5
alive "Alt+Enter"
size=$(window_size)
echo "Alt+Enter: window of $size"
[[ $size != 1920x1080 ]] || { echo "Alt+Enter left the window in full screen" >&2; failed=1; }
screen_matches "$work/ref/title.png" || failed=1

press alt+Return
sleep 0.5
alive "Alt+Enter again"
expect_size 1920x1080 "Alt+Enter again: full screen"
screen_matches "$work/ref/title.png" || failed=1
close_window 500 || failed=1

# A window manager that leaves the window the size and place it asks for, with a title bar.
start_wm framed
# placed SIZE WHAT: the window's inside is SIZE, and its frame, title bar and all, on the screen.
placed() {
  local x y w h fx fy fw fh
  read -r x y w h fx fy fw fh < <("$python" "$helpers/geometry.py" "$wid")
  echo "$2: ${w}x$h at $x,$y in a frame of ${fw}x$fh at $fx,$fy"
  [[ ${w}x$h == "$1" ]] || { echo "$2: the window is ${w}x$h, not $1" >&2; failed=1; }
  ((fx >= 0 && fy >= 0 && fx + fw <= 1920 && fy + fh <= 1080 && y > fy)) ||
    { echo "$2: the frame or its title bar is off the screen" >&2; failed=1; }
}
# program_lines NAME: what the program itself wrote on standard error (SDL's disk audio driver
# announces itself there too).
program_lines() { grep -v '^CRITICAL: ' "$work/$1.err" || true; }

# The default window on a 1920 x 1080 desktop: the 2x picture, 1280 x 960 with the aspect
# correction, and the band of 16 pixels.
launch default
sleep 0.5
placed 1312x992 "default window"
scale=2
screen_matches "$work/ref/title.png" || failed=1
[[ -z $(program_lines default) ]] || { echo "default window: $(program_lines default)" >&2; failed=1; }
close_window 500 || failed=1

# Alt+S saves the picture, the headless PNG of the same screen byte for byte, in $XDG_PICTURES_DIR
# or else the folder the program was started in; the game never sees the key (the title would
# give way to the menu), and nothing but the picture is left behind.
# saved FOLDER WHAT REFERENCE: FOLDER holds one picture named by the time, equal to REFERENCE.
saved() {
  local i files=()
  for i in $(seq 50); do
    files=("$1"/*)
    [[ -e ${files[0]} ]] && break
    sleep 0.1
  done
  sleep 0.2
  files=("$1"/*)
  echo "$2: $(basename -a "${files[@]}" | tr '\n' ' ')"
  if ((${#files[@]} != 1)) || ! [[ $(basename "${files[0]}") =~ ^zelto-race-[0-9]{8}-[0-9]{6}\.png$ ]]; then
    echo "$2: wanted one zelto-race-YYYYMMDD-HHMMSS.png" >&2
    failed=1
  elif ! cmp -s "${files[0]}" "$3"; then
    echo "$2: the picture is not the headless PNG of the screen" >&2
    failed=1
  fi
}
mkdir "$work/pictures" "$work/started-here"
XDG_PICTURES_DIR=$work/pictures launch alt-s --scale 2
sleep 0.5
screen_matches "$work/ref/title.png" || failed=1
press alt+s
saved "$work/pictures" "Alt+S, pictures folder" "$work/ref/title.png"
screen_matches "$work/ref/title.png" || failed=1
press space
screen_matches "$work/ref/menu.png" || failed=1
close_window 500 || failed=1
game_dir=$work/started-here launch alt-s-here --scale 2
sleep 0.5
press space
screen_matches "$work/ref/menu.png" || failed=1
press alt+s
saved "$work/started-here" "Alt+S, no pictures folder" "$work/ref/menu.png"
close_window 500 || failed=1

# A scale that does not fit is lowered to the one that does, with one line saying so.
launch too-large --scale 3
sleep 0.5
placed 1312x992 "--scale 3"
close_window 500 || failed=1
echo "--scale 3: $(program_lines too-large)"
[[ $(program_lines too-large | wc -l) == 1 ]] && program_lines too-large | grep -q -- "--scale 3.*--scale 2" ||
  { echo "--scale 3: wanted one line on standard error naming --scale 3 and --scale 2" >&2; failed=1; }

# Resized by hand, smaller and larger.
launch modes --scale 2
for size in "700 520:1" "1500 1000:2" "1000 600:1" "1600 980:2"; do
  xdotool windowsize "$wid" ${size%%:*}
  expect_size "$(tr ' ' x <<<"${size%%:*}")" "resized"
  alive "a resize to ${size%%:*}"
  scale=${size##*:}
  screen_matches "$work/ref/title.png" || failed=1
done
close_window 500 || failed=1
exit "$failed"
