# Drives the window, for the window tests and the figure scripts: an X server of our own with a
# window manager, the game started in it, keys sent, screenshots compared with the headless PNGs,
# the CPU share read from /proc, and timed endings. Sourced with $program, $source and
# $work set, or followed by setup_window_test. Needs (scripts/install-deps.sh --test): xvfb,
# matchbox-window-manager, xdotool, imagemagick, python3-xlib.

driver=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)  # this folder, with its Python helpers
scale=2
python=/usr/bin/python3
game_pid=""
xvfb_pid=""
wm_pid=""

require_tools() {
  local tool missing=()
  for tool in Xvfb matchbox-window-manager xdotool import convert "$python"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  "$python" -c "import Xlib" 2>/dev/null || missing+=(python3-xlib)
  if ((${#missing[@]})); then
    echo "missing: ${missing[*]} (scripts/install-deps.sh --test installs them)" >&2
    exit 1
  fi
}

start_x() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local i
  for i in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.05
  done
  [[ -s "$work/display" ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  unset WAYLAND_DISPLAY
  start_wm framed
}

# start_wm MODE: (re)starts the window manager. `maximised`: matchbox as it comes, every window
# filling the screen below its title bar; `framed`: the game's window is placed and sized as it
# asks, with a title bar, and can be resized.
start_wm() {
  [[ -n "$wm_pid" ]] && { kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null || true; }
  local options=(-use_titlebar yes)
  [[ $1 == framed ]] && options+=(-use_dialog_mode free -force_dialogs "Zelto Race")
  matchbox-window-manager "${options[@]}" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  local i
  for i in $(seq 100); do
    "$python" "$driver/wm_running.py" && return 0
    sleep 0.05
  done
  echo "the window manager did not start" >&2
  cat "$work/wm.log" >&2
  exit 1
}

stop_all() {
  local pid
  # Each one whatever became of the others (a game that crashed cannot be killed).
  for pid in "$game_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# start_game NAME [options]: the game at --scale $scale with its audio recorded in $work/NAME.raw;
# sets game_pid, wid.
start_game() {
  local name=$1
  shift
  launch "$name" --scale "$scale" "$@"
}

# launch NAME [options]: the same with the given options alone.
launch() {
  local name=$1
  shift
  # From the folder $game_dir when it is set.
  (cd "${game_dir:-.}" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" exec "$program" "$@") \
    >"$work/$name.out" 2>"$work/$name.err" &
  game_pid=$!
  wid=$(timeout 10 xdotool search --sync --name '^Zelto Race$' | head -1) || true
  [[ -n "$wid" ]] || { echo "$name: no window appeared" >&2; cat "$work/$name.err" >&2; exit 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  xdotool mousemove --window "$wid" 10 10
}

# window_size: the client area's size as WIDTHxHEIGHT.
window_size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }

# press KEYS...: xdotool key names, typed one after another into the focused window.
press() { xdotool key --delay 60 "$@"; }
# type_text TEXT: typed as characters (xdotool's plain mode keeps accented letters).
type_text() { xdotool type --delay 60 "$1"; }

# screen_matches REFERENCE [ASPECT [X,Y,W,H]]: screenshots the window until it shows the reference
# picture, but for the rectangle of picture pixels given (up to 6 s: the screen may still be
# changing, and the cursor blinks).
screen_matches() {
  local reference=$1 aspect=${2:-1} i result=""
  local except=(${3:+"$3"})
  for i in $(seq 30); do
    # A window that closes while it is being read can leave import waiting for ever.
    timeout 5 import -window "$wid" "$work/shot.png" 2>/dev/null || true
    if result=$("$python" "$driver/compare_screen.py" "$work/shot.png" "$reference" "$scale" "$aspect" "${except[@]}"); then
      echo "$(basename "$reference"): matches ($result)"
      return 0
    fi
    sleep 0.2
  done
  echo "$(basename "$reference"): the window never showed it; last try: $result" >&2
  cp "$work/shot.png" "${TMPDIR:-/tmp}/window-test-$(basename "$reference")"
  echo "  last screenshot kept in ${TMPDIR:-/tmp}/window-test-$(basename "$reference")" >&2
  return 1
}

# title_becomes TITLE: the window's title is TITLE within 5 s.
title_becomes() {
  local i title=""
  for i in $(seq 100); do
    title=$(xdotool getwindowname "$wid") && [[ $title == "$1" ]] && { echo "the title is \"$1\""; return 0; }
    sleep 0.05
  done
  echo "the title is \"$title\", not \"$1\"" >&2
  return 1
}

# screen_changes SHOT: the window shows something else than the screenshot SHOT within 5 s.
screen_changes() {
  local i before
  before=$(convert "$1" ppm:- | md5sum)
  for i in $(seq 25); do
    timeout 5 import -window "$wid" "$work/changed.png" 2>/dev/null || true
    [[ $(convert "$work/changed.png" ppm:- 2>/dev/null | md5sum) != "$before" ]] && return 0
    sleep 0.2
  done
  return 1
}

# close_window LIMIT_MS: WM_DELETE_WINDOW; the game must end with status 0 within LIMIT_MS.
close_window() {
  local limit=$1 sent status ended
  sent=$("$python" "$driver/close_window.py" "Zelto Race")
  status=0
  wait "$game_pid" || status=$?
  ended=$(date +%s.%N)
  game_pid=""
  finish_check "closing the window" "$status" "$sent" "$ended" "$limit"
}

# ended_within FROM LIMIT_MS WHAT [AT_LEAST_MS]: the game ends with status 0 within LIMIT_MS of the
# wall-clock time FROM (seconds), and not before AT_LEAST_MS.
ended_within() {
  local from=$1 limit=$2 what=$3 least=${4:-0} status=0 ended ms
  wait "$game_pid" || status=$?
  ended=$(date +%s.%N)
  game_pid=""
  finish_check "$what" "$status" "$from" "$ended" "$limit" || return 1
  ms=$("$python" -c "print(round(($ended - $from) * 1000))")
  ((ms >= least)) || { echo "$what: ended after $ms ms, before $least" >&2; return 1; }
}

# end_by_signal SIGNAL LIMIT_MS
end_by_signal() {
  local signal=$1 limit=$2 sent status ended
  sent=$(date +%s.%N)
  kill "-$signal" "$game_pid"
  status=0
  wait "$game_pid" || status=$?
  ended=$(date +%s.%N)
  game_pid=""
  finish_check "SIG$signal" "$status" "$sent" "$ended" "$limit"
}

finish_check() {
  local what=$1 status=$2 sent=$3 ended=$4 limit=$5 ms
  ms=$("$python" -c "print(round(($ended - $sent) * 1000))")
  echo "$what: status $status after $ms ms"
  [[ "$status" == 0 ]] || { echo "$what: exit status $status, not 0" >&2; return 1; }
  ((ms <= limit)) || { echo "$what: took $ms ms, more than $limit" >&2; return 1; }
}

# cpu_share SECONDS: percent of one core that the game used over SECONDS.
cpu_share() {
  local seconds=$1 before after ticks
  read -r -a before <"/proc/$game_pid/stat"
  sleep "$seconds"
  read -r -a after <"/proc/$game_pid/stat"
  ticks=$(((after[13] + after[14]) - (before[13] + before[14])))
  "$python" -c "print(round(100 * $ticks / $(getconf CLK_TCK) / $seconds, 2))"
}

# references_to_start [LINE...]: one player's game (Lùca, 100 on horse 3) up to the start of the
# race, played headless, its title, menu, players, horse and start screens kept as PNGs in
# $work/ref/; the script's LINEs run after the start screen.
references_to_start() {
  mkdir -p "$work/ref"
  {
    cat <<SCRIPT
until "Premi un tasto per iniziare."
png $work/ref/title.png
key space
until "per le istruzioni"
png $work/ref/menu.png
key 2
until "Quanti giocatori"
png $work/ref/players.png
type 1
key enter
until "COME TI CHIAMI"
type Lùca
key enter
until "su che cavallo"
png $work/ref/horse.png
type 3
key enter
until "quanto punti"
type 100
key enter
until "Premi un tasto per farli partire"
png $work/ref/start.png
SCRIPT
    printf '%s\n' "$@" quit
  } >"$work/ref/game.script"
  "$program" --headless --script "$work/ref/game.script" >/dev/null
}

# break_reference: the players' prompt with "*Break*" typed into it, played headless, as
# $work/ref/break.png: the screen that Ctrl+C there leaves in view, but for the cursor, which the
# headless picture shows after the typed text; $cursor_cell is that cell, in picture pixels
# (X,Y,W,H) for screen_matches' rectangle left out.
break_reference() {
  mkdir -p "$work/ref"
  cat >"$work/ref/break.script" <<SCRIPT
until "Premi un tasto per iniziare."
key space
until "per le istruzioni"
key 2
until "Quanti giocatori"
type *Break*
png $work/ref/break.png
screen
quit
SCRIPT
  local cursor row column
  cursor=$("$program" --headless --script "$work/ref/break.script" | sed -n 's/.*cursor=\([0-9]*\),\([0-9]*\).*/\1 \2/p')
  read -r row column <<<"$cursor"
  cursor_cell="$(((column - 1) * 8)),$(((row - 1) * 16)),8,16"
}

# type_player_and_stake STAKE: at the players' prompt, one player "Lùca" who stakes STAKE on
# horse 3, typed into the window; status 1 when the horse list does not show.
type_player_and_stake() {
  local status=0
  press 1 Return
  sleep 0.3
  type_text "Lùca"
  press Return
  screen_matches "$work/ref/horse.png" || status=1
  press 3 Return
  sleep 0.3
  type_text "$1"
  press Return
  return "$status"
}

# type_to_start: from the main menu, the same game typed into the window, each screen compared
# with its reference; status 1 when one does not show.
type_to_start() {
  local status=0
  press 2
  screen_matches "$work/ref/players.png" || status=1
  type_player_and_stake 100 || status=1
  screen_matches "$work/ref/start.png" || status=1
  return "$status"
}

# setup_window_test PROGRAM SOURCE_DIR: the start of every tests/scripts/window_*.sh: sets $program,
# $source and a fresh $work, stops all it started (and removes $work) on exit, checks the tools.
setup_window_test() {
  program=$(realpath "$1")
  source=$(realpath "$2")
  work=$(mktemp -d)
  trap stop_all EXIT
  require_tools
}
