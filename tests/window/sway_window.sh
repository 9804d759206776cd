#!/usr/bin/env bash
# The real program under a Wayland compositor at an output scale of 2: sway's headless backend, run
# with the game as a user of its own when the test runs as root (sway refuses root).
# - Which display: with a Wayland and an X display both there the window is on Wayland; on X when
#   the Wayland display is gone or SDL_VIDEODRIVER names x11.
# - The picture: each screen, floating at its own size (672 x 512 points) and in full screen, equal
#   to the headless PNG at scale 2 and sharp at device pixels (tests/window/sway_sharp.py).
# - Keys through one long-lived virtual keyboard (tests/window/sway_keyboard.cpp) with the Italian
#   layout: the menu, the players' count, a name with "ù", Alt+Enter into full screen and out.
# - Ten keyboards that each come with a key already down (the long-lived keyboard made anew): every
#   key reaches the name being typed.
# - Every way of ending: the compositor closing the window, SIGTERM, SIGINT, Esc in the main menu,
#   Ctrl+C in a line input and then a key; each with status 0 in a fraction of a second.
# - Start-up just after a short-lived keyboard went away (wtype), while the long-lived one stays:
#   the compositor then gives the window a keyboard without a keymap. 20 starts, each typed into and
#   ended with Esc, status 0.
# Usage: sway_window.sh PROGRAM SOURCE_DIR KEYBOARD_HELPER
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)  # the window tests' own helpers

missing=()
for tool in sway swaymsg grim wtype Xvfb xdotool convert "$python"; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (scripts/install-deps.sh --test installs them)" >&2
  exit 1
fi

work=$(mktemp -d)
sway_pid=""
keyboard_pid=""
xvfb_pid=""
stop_sway() {
  local pid
  exec 7>&-  # the keyboard ends with its input
  for pid in "$game_pid" "$xvfb_pid" "$keyboard_pid" "$sway_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_sway EXIT

# The programs run from a copy in $work, which their user can read wherever the build tree is.
mkdir "$work/bin" "$work/run"
cp "$1" "$(dirname "$1")"/zelto-race-*.so "$3" "$work/bin/"
program="$work/bin/$(basename "$1")"
keyboard="$work/bin/$(basename "$3")"
as_user=()
if ((EUID == 0)); then
  user=zr-wayland-test
  id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
    id -u "$user" >/dev/null
  chown -R "$user:" "$work"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
fi
chmod 700 "$work/run"
base_env=(env -i PATH=/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run")

cat >"$work/sway.config" <<'CONFIG'
output HEADLESS-1 mode 1920x1080 scale 2
xwayland disable
default_border none
default_floating_border none
for_window [app_id="zelto-race"] floating enable
CONFIG
"${as_user[@]}" "${base_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
wayland="" swaysock=""
for i in $(seq 100); do
  for socket in "$work"/run/wayland-*; do
    [[ -S $socket ]] && wayland=${socket##*/}
  done
  for socket in "$work"/run/sway-ipc.*.sock; do
    [[ -S $socket ]] && swaysock=$socket
  done
  [[ -n $wayland && -n $swaysock ]] && break
  sleep 0.05
done
[[ -n $wayland && -n $swaysock ]] || { echo "sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }
user_env=("${base_env[@]}" WAYLAND_DISPLAY="$wayland" SWAYSOCK="$swaysock")
# Nothing started here holds the keyboard's pipes open (it ends when its input closes).
as_sway_user() { "${as_user[@]}" "${user_env[@]}" "$@" 7>&- 8<&-; }
echo "sway $(sway --version | sed 's/.* //') on $wayland, output: $(as_sway_user swaymsg -t get_outputs -r |
  "$python" -c 'import json, sys; o = json.load(sys.stdin)[0]; print(o["current_mode"]["width"], "x",
  o["current_mode"]["height"], "at scale", o["scale"])')"

# The long-lived keyboard, answering each command once the compositor has handled it.
mkfifo "$work/keys.in" "$work/keys.out"
[[ ${#as_user[@]} -eq 0 ]] || chown "$user:" "$work/keys.in" "$work/keys.out"
"${as_user[@]}" "${user_env[@]}" "$keyboard" it <"$work/keys.in" >"$work/keys.out" 2>"$work/keys.err" &
keyboard_pid=$!
exec 7>"$work/keys.in" 8<"$work/keys.out"
read -r -t 10 answer <&8 && [[ $answer == ready ]] ||
  { echo "the virtual keyboard did not start" >&2; cat "$work/keys.err" >&2; exit 1; }
# keys COMMAND: one line to the keyboard (tap Alt_L+Return, type Lùca).
keys() {
  local answer
  echo "$*" >&7
  read -r -t 10 answer <&8 || { echo "the virtual keyboard stopped at: $*" >&2; exit 1; }
  [[ $answer == ok ]] || { echo "keys $*: $answer" >&2; return 1; }
}

references_to_start
break_reference
cat >"$work/ref/name.script" <<SCRIPT
until "Premi un tasto per iniziare."
key space
until "per le istruzioni"
key 2
until "Quanti giocatori"
type 1
key enter
until "COME TI CHIAMI"
png $work/ref/name.png
type xxxxxxxxxx
png $work/ref/keyboards.png
quit
SCRIPT
"$program" --headless --script "$work/ref/name.script" >/dev/null

# launch NAME [VARIABLE=VALUE...]: the game started as the compositor's user, without an X display
# and without naming a video driver unless told to; sets game_pid.
launch() {
  local name=$1
  shift
  "${as_user[@]}" "${user_env[@]}" SDL_AUDIODRIVER=dummy "$@" "$program" >"$work/$name.out" 2>"$work/$name.err" 7>&- 8<&- &
  game_pid=$!
  game_name=$name
}

# window: the game's window as sway has it, "X Y WIDTH HEIGHT FULLSCREEN" in points; nothing
# while there is none.
window() {
  as_sway_user swaymsg -t get_tree -r | "$python" -c '
import json, sys
def find(node):
    if node.get("app_id") == "zelto-race" and node.get("visible"):
        rect = node["rect"]
        print(rect["x"], rect["y"], rect["width"], rect["height"], node.get("fullscreen_mode", 0))
        sys.exit()
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        find(child)
find(json.load(sys.stdin))'
}

# gone WHAT: the game ended (a crash at start-up, say); its status and what it said are shown.
gone() {
  kill -0 "$game_pid" 2>/dev/null && return 1
  local status=0
  wait "$game_pid" || status=$?
  echo "$1: the program ended with status $status" >&2
  sed 's/^/  /' "$work/$game_name.err" >&2
  game_pid=""
  return 0
}

# shows REFERENCE WHAT [SIZE [EXCEPT]]: within 6 s the window, SIZE points (WIDTHxHEIGHT; full
# screen: the output's 960x540), shows the headless picture at scale 2, sharp (not looked at when
# $sharp is 0); EXCEPT a picture rectangle left out.
shows() {
  local reference=$1 what=$2 size=${3:-672x512} except=${4:-} i place x y w h full result=""
  for i in $(seq 30); do
    gone "$what" && return 1
    place=$(window)
    read -r x y w h full <<<"${place:-- - - - -}"
    if [[ ${w}x$h == "$size" ]]; then
      as_sway_user grim -g "$x,$y ${w}x$h" "$work/shot.png" 2>/dev/null || true
      if result=$("$python" "$driver/compare_screen.py" "$work/shot.png" "$reference" "$scale" 1 ${except:+"$except"}); then
        if [[ ${sharp:-1} == 1 ]] && ! result=$("$python" "$helpers/sway_sharp.py" "$work/shot.png" "$reference" 1); then
          echo "$what: not sharp: $result" >&2
          cp "$work/shot.png" "${TMPDIR:-/tmp}/sway-test-$(basename "$reference")"
          return 1
        fi
        echo "$what: ${w}x$h points, $(identify -format %wx%h "$work/shot.png") pixels, matches; $result"
        return 0
      fi
    else
      result="the window is ${place:-not there}"
    fi
    sleep 0.2
  done
  echo "$what: the window never showed $(basename "$reference"); last try: $result" >&2
  [[ -f $work/shot.png ]] && cp "$work/shot.png" "${TMPDIR:-/tmp}/sway-test-$(basename "$reference")" &&
    echo "  last screenshot kept in ${TMPDIR:-/tmp}/sway-test-$(basename "$reference")" >&2
  return 1
}

# ends WHAT FROM LIMIT_MS: the game ends with status 0 within LIMIT_MS of FROM (date +%s.%N); one
# still running 10 s later is killed.
ends() {
  local what=$1 from=$2 limit=$3 status=0 sleeper done_pid=""
  sleep 10 &
  sleeper=$!
  wait -n -p done_pid "$game_pid" "$sleeper" || status=$?
  local ended
  ended=$(date +%s.%N)
  if [[ $done_pid == "$sleeper" ]]; then
    kill -KILL "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
    echo "$what: the program did not end" >&2
    return 1
  fi
  kill "$sleeper" 2>/dev/null
  wait "$sleeper" 2>/dev/null || true
  game_pid=""
  finish_check "$what" "$status" "$from" "$ended" "$limit"
}

failed=0
limit=500  # ms

# Which display: an X server of the same user beside the compositor.
: >"$work/display"
"${as_user[@]}" "${base_env[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
  3>"$work/display" 2>"$work/xvfb.log" 7>&- 8<&- &
xvfb_pid=$!
for i in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
x_display=":$(cat "$work/display")"
# on DISPLAY_KIND WHAT VARIABLE=VALUE...: the game's window appears there within 10 s.
on() {
  local kind=$1 what=$2 found=""
  shift 2
  launch "display" DISPLAY="$x_display" "$@"
  for i in $(seq 50); do
    gone "$what" && break
    if [[ $kind == wayland ]]; then
      [[ -n $(window) ]] && found=wayland
    elif DISPLAY="$x_display" xdotool search --name '^Zelto Race$' >/dev/null 2>&1; then
      found=x11
    fi
    [[ -n $found ]] && break
    sleep 0.2
  done
  if [[ $found == "$kind" ]]; then
    echo "$what: the window is on $kind"
  else
    echo "$what: no window on $kind" >&2
    failed=1
  fi
  [[ -z $game_pid ]] || { kill -TERM "$game_pid"; ends "$what, SIGTERM" "$(date +%s.%N)" $limit || failed=1; }
}
on wayland "X and Wayland displays"
on x11 "X and a Wayland display that is gone" WAYLAND_DISPLAY=wayland-gone
on x11 "X and Wayland with SDL_VIDEODRIVER=x11" SDL_VIDEODRIVER=x11
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""

# A game typed through the long-lived keyboard, in and out of full screen.
launch game
shows "$work/ref/title.png" "title" || failed=1
keys tap space
shows "$work/ref/menu.png" "menu" || failed=1
keys tap 2
shows "$work/ref/players.png" "players" || failed=1
keys type 1
keys tap Return
keys type Lùca
keys tap Return
shows "$work/ref/horse.png" "a name with ù" || failed=1
keys tap Alt_L+Return
shows "$work/ref/horse.png" "Alt+Enter: full screen" 960x540 || failed=1
[[ $(window) == *" 1" ]] || { echo "Alt+Enter: sway does not have the window in full screen" >&2; failed=1; }
keys tap Alt_L+Return
shows "$work/ref/horse.png" "Alt+Enter again: the window" || failed=1
sent=$(date +%s.%N)
as_sway_user swaymsg -q '[app_id="zelto-race"]' kill
ends "closed by the compositor in a line input" "$sent" $limit || failed=1

# Keyboards that come with a key already down, as a virtual keyboard that types at once does: ten
# times the keyboard goes away and a new one comes with "x" pressed; each x reaches the name.
launch keyboards
shows "$work/ref/title.png" "title" >/dev/null || failed=1
keys tap space
keys tap 2
keys type 1
keys tap Return
shows "$work/ref/name.png" "the name's prompt" >/dev/null || failed=1
for i in $(seq 10); do
  keys anew x
done
shows "$work/ref/keyboards.png" "ten new keyboards, each with x down as it comes" || failed=1
sent=$(date +%s.%N)
kill -TERM "$game_pid"
ends "SIGTERM in a line input" "$sent" $limit || failed=1

# The other endings, each from a fresh start.
for ending in TERM INT Escape Ctrl+C; do
  launch "end-$ending"
  shows "$work/ref/title.png" "title" >/dev/null || { failed=1; continue; }
  case $ending in
    TERM | INT)
      sent=$(date +%s.%N)
      kill "-$ending" "$game_pid"
      ends "SIG$ending at the title" "$sent" $limit || failed=1
      ;;
    Escape)
      keys tap space
      shows "$work/ref/menu.png" "menu" >/dev/null || failed=1
      sent=$(date +%s.%N)
      keys tap Escape
      ends "Esc in the main menu" "$sent" $limit || failed=1
      ;;
    Ctrl+C)
      keys tap space
      keys tap 2
      shows "$work/ref/players.png" "players" >/dev/null || failed=1
      keys tap Control_L+c
      shows "$work/ref/break.png" "Ctrl+C in a line input" 672x512 "$cursor_cell" || failed=1
      sent=$(date +%s.%N)
      keys tap space
      ends "a key after Ctrl+C" "$sent" $limit || failed=1
      ;;
  esac
done

# Start-up right after a short-lived keyboard went away, the long-lived one still there.
clean=0
for run in $(seq 20); do
  as_sway_user wtype x
  launch "after-wtype-$run"
  if sharp=0 shows "$work/ref/title.png" "start $run after a keyboard went away" >/dev/null; then
    keys tap space
    keys tap Escape
    sent=$(date +%s.%N)
    ends "start $run after a keyboard went away, then space and Esc" "$sent" 2000 >/dev/null && clean=$((clean + 1))
  fi
  [[ -z $game_pid ]] || { kill -KILL "$game_pid"; wait "$game_pid" 2>/dev/null || true; game_pid=""; }
done
echo "started just after a keyboard went away: $clean of 20 ended cleanly"
((clean == 20)) || failed=1

exit "$failed"
