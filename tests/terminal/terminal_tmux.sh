#!/usr/bin/env bash
# The terminal front end end to end under tmux: a whole game with the race in block characters, a
# 60 x 20 terminal that then grows, the terminal given back after every way of ending (Esc, Ctrl+C's
# "*Break*", SIGTERM, SIGHUP, a crash, Ctrl+Z and fg), the game ended when its session is killed,
# and bad input (a pipe, --headless, a bad --terminal-graphics).
# Usage: terminal_tmux.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
socket="zr-test-$$"
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
passed=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; passed=$((passed + 1)); }

# The pane's text, or with -e its colours too.
screen() { tm capture-pane -p -t game "$@"; }
# Waits up to SECONDS (default 10) for TEXT on the screen (wait_for), or for a line that matches
# the extended regular expression PATTERN (wait_line); a short wait between looks.
wait_match() {
  local mode=$1 text=$2 limit=${3:-10} start=$SECONDS
  while ((SECONDS - start < limit)); do
    screen | grep -q "$mode" -- "$text" && return 0
    sleep 0.05
  done
  echo "  (waited ${limit}s for \"$text\"; the screen:)"; screen | sed 's/^/  | /'
  return 1
}
wait_for() { wait_match -F "$@"; }
wait_line() { wait_match -E "$@"; }
keys() { tm send-keys -t game "$@"; }
# A new session of COLUMNS x ROWS running an interactive shell with the terminal's modes saved.
start_shell() {
  tm kill-session -t game 2>/dev/null
  tm new-session -d -s game -x "$1" -y "$2" "env -i PATH=$PATH HOME=$work TERM=tmux-256color PS1='shell> ' bash --norc --noprofile"
  wait_for "shell>" 5 || return 1
  keys "stty -g > $work/before" Enter
}
# Runs the game from the shell; its pid goes to $work/pid, its status to $work/status.
# One job, so that Ctrl+Z stops it whole and fg goes on with it.
run_game() {
  rm -f "$work/status" "$work/pid"
  cat >"$work/run.sh" <<SCRIPT
sh -c 'echo \$\$ > $work/pid; exec "$program" --terminal $* 2>$work/err'
echo \$? > $work/status
stty -g > $work/after
echo game-over
SCRIPT
  keys "clear; ${run_env:-} bash $work/run.sh" Enter
}
game_pid() { local i; for i in $(seq 100); do [[ -s $work/pid ]] && { cat "$work/pid"; return; }; sleep 0.05; done; }
# After the game: its status, and the terminal as it was (modes, main screen, cursor shown, wrapping).
given_back() {
  local name=$1 expected=$2
  wait_for game-over 10 || { fail "$name: the game did not end"; return; }
  local status; status=$(cat "$work/status")
  [[ $status == "$expected" ]] || { fail "$name: status $status, expected $expected"; return; }
  cmp -s "$work/before" "$work/after" || { fail "$name: the terminal's modes were not given back"; return; }
  local flags; flags=$(tm display -p -t game '#{alternate_on} #{cursor_flag} #{wrap_flag}')
  [[ $flags == "0 1 1" ]] || { fail "$name: alternate screen, cursor, wrap: $flags, expected 0 1 1"; return; }
  screen | grep -q "shell>" || { fail "$name: the shell's screen did not come back"; return; }
  pass "$name: status $status, the terminal given back"
}

# Bad input: one line on standard error and a status, nothing taken.
check_cli() {
  local name=$1 expected=$2 pattern=$3
  shift 3
  printf '' | "$program" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [[ $status -eq $expected && $(wc -l <"$work/err") -eq 1 && ! -s $work/out ]] && grep -q -- "$pattern" "$work/err"; then
    pass "$name: $(cat "$work/err")"
  else
    fail "$name: status $status (expected $expected), stderr:"; sed 's/^/  /' "$work/err"
  fi
}
check_cli "a pipe" 1 "needs a terminal on standard input and output" --terminal
check_cli "with --headless" 64 "do not go together" --terminal --headless
check_cli "bad graphics" 64 'not one of auto, sixel, kitty, blocks' --terminal --terminal-graphics=pictures
check_cli "graphics without --terminal" 64 "needs --terminal" --terminal-graphics=blocks
check_cli "a window option" 64 "applies to the window, not to --terminal" --terminal --fullscreen

# A whole game: title, menu, one player, a race in block characters, the payout, 0 at a prompt,
# the final table, its key, Esc.
start_shell 80 25
run_game --terminal-graphics=blocks
if wait_for "Premi un tasto per iniziare."; then
  keys Space; wait_for "per giocare" && keys 2
  wait_for "Quanti giocatori" && keys 1 Enter
  wait_for "GIOC.  1" && keys Ada Enter
  wait_for "Ada,su che cavallo" && keys 1 Enter
  wait_for "Ada,quanto punti" && keys 100 Enter
  wait_for "per farli partire" && keys Space
  # The race: block characters over most of the screen, in colour.
  start=$SECONDS
  blocks=0
  while ((SECONDS - start < 10)); do
    blocks=$(screen | grep -o '[▀▄▌▐▖▗▘▝▚▞▙▛▜▟█]' | wc -l)
    ((blocks > 100)) && break
    sleep 0.1
  done
  if ((blocks > 100)) && screen -e | grep -q $'\e\\[38;'; then pass "the race in $blocks block characters, in colour"; else
    fail "the race: $blocks block characters"; screen | sed 's/^/  | /'; fi
  wait_for "Ada,su che cavallo" 40 && screen | grep -q 'Ada \$' && pass "the next bets after the payout"
  keys 0 Enter
  # The final table takes a key only once it has been shown for 3 seconds.
  wait_for "C A S H" 10 && wait_line '^Ada *$' 10
  for i in $(seq 30); do
    keys Space
    sleep 0.5
    screen | grep -q "per giocare" && break
  done
  wait_for "per giocare" && keys Escape
fi
given_back "Esc in the menu" 0

# A 60 x 20 terminal asks for 80 x 25 and holds the game; grown, the title comes.
start_shell 60 20
run_game
if wait_for "80 × 25" && screen | grep -q "60 × 20" && ! screen | grep -q "Premi"; then
  pass "60 x 20: $(screen | grep -m1 '80 × 25' | sed 's/^ *//')"
  tm resize-window -t game -x 100 -y 30
  if wait_for "Premi un tasto per iniziare."; then
    # Centred: the title's text starts 10 columns further right than in 80 columns.
    line=$(screen | grep -m1 "Premi un tasto")
    indent=${line%%P*}
    ((${#indent} == 26 + 10)) && pass "grown to 100 x 30: the title, centred" || fail "grown: indent ${#indent}"
  else
    fail "grown to 100 x 30: no title"
  fi
  keys Space; wait_for "per giocare" && keys Escape
fi
given_back "after growing" 0

# Ctrl+C in a line input: "*Break*" stays, a key ends the program.
start_shell 80 25
run_game
wait_for "Premi un tasto per iniziare." && keys Space
wait_for "per giocare" && keys 2
wait_for "Quanti giocatori" && keys C-c
wait_for "*Break*" && pass "Ctrl+C shows *Break*"
keys x
given_back "Ctrl+C" 0

# Ctrl+Z gives the terminal back; fg takes it again and redraws the screen.
start_shell 80 25
run_game
if wait_for "Premi un tasto per iniziare."; then
  keys C-z
  if wait_for "Stopped" 5 && [[ $(tm display -p -t game '#{alternate_on} #{cursor_flag}') == "0 1" ]]; then
    pass "Ctrl+Z: the shell's screen, the cursor shown"
  else
    fail "Ctrl+Z: $(tm display -p -t game '#{alternate_on} #{cursor_flag}')"
  fi
  keys "clear" Enter "fg" Enter
  wait_for "Premi un tasto per iniziare." && pass "fg: the title drawn again"
  keys Space; wait_for "per giocare" && keys Escape
fi
given_back "Ctrl+Z and fg" 0

# Signals that end the program, and a crash: the terminal is given back each time.
for ending in TERM:0 HUP:0 SEGV:139; do
  signal=${ending%%:*}
  start_shell 80 25
  run_game
  wait_for "Premi un tasto per iniziare." && kill -s "$signal" "$(game_pid)"
  given_back "SIG$signal" "${ending##*:}"
done

# Sound: through the window part's audio device (SDL's disk driver here) without a window: with an
# X display there to connect to, the program holds no connection to it at any moment of a race
# (the X server's own list of its clients' processes, which the window, started the same way, is
# in: the check's negative control); without a device, one line says the bell stands in. A
# recorded race is replayed so that its hoof beats come at known times.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
for i in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
display=":$(cat "$work/display")"
x_clients() { DISPLAY=$display /usr/bin/python3 "$source/tests/terminal/x_clients.py"; }
SDL_AUDIODRIVER=dummy DISPLAY=$display "$program" --scale 1 2>/dev/null &
window_pid=$!
for i in $(seq 100); do x_clients | grep -x "$window_pid" >/dev/null && break; sleep 0.1; done
x_clients | grep -x "$window_pid" >/dev/null && pass "the window's process is among the display's clients" ||
  fail "the window's process $window_pid never showed among the display's clients: $(x_clients | xargs)"
kill "$window_pid"; wait "$window_pid" 2>/dev/null
{ cat "$source/tests/terminal/to_the_countdown.zr"; printf 'wait 6\nquit\n'; } >"$work/race.zr"
"$program" --headless --script "$work/race.zr" --record "$work/race.rec" >/dev/null
start_shell 80 25
rm -f "$work/sound.raw"
run_env="DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound.raw" run_game --replay "$work/race.rec"
pid=$(game_pid)
looks=0
connected=""
while kill -0 "$pid" 2>/dev/null; do
  grep -q libSDL2 "/proc/$pid/maps" 2>/dev/null && sdl=1
  x_clients | grep -x "$pid" >/dev/null && connected=1
  looks=$((looks + 1))
  sleep 0.2
done
[[ -n ${sdl:-} && -z $connected ]] &&
  pass "sound: SDL's audio loaded, no connection to the display in $looks looks" ||
  fail "sound: SDL loaded: ${sdl:-no}; connected to the display: ${connected:-no}"
wait_for game-over 20
sounding=$(python3 -c "import array,sys; a=array.array('h'); a.frombytes(open(sys.argv[1],'rb').read()); print(sum(1 for x in a if x))" "$work/sound.raw" 2>/dev/null)
((${sounding:-0} > 4800)) && pass "sound: the race's hoof beats played ($((sounding / 48)) ms of sound)" ||
  fail "sound: ${sounding:-no} samples of sound"
start_shell 80 25
# No sound device: ALSA with a configuration that names no device, which ALSA itself complains of
# on standard error unless it is kept quiet; the program's one line is all there is.
# The speaker is looked for while the game plays, and its line comes once the look has ended
# (some 150 ms with ALSA): the game ends only after that.
run_env="SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/dev/null" run_game
wait_for "Premi un tasto per iniziare." && keys Space
wait_for "per giocare"
for i in $(seq 200); do [[ -s $work/err ]] && break; sleep 0.05; done
keys Escape
wait_for game-over
[[ $(cat "$work/err") == "zelto-race: no sound device: the terminal's bell rings for beeps, and tunes are silent" ]] &&
  pass "no sound device: $(head -1 "$work/err")" || fail "no sound device: $(cat "$work/err")"

# The tmux session killed: the program ends by itself.
start_shell 80 25
run_game
if wait_for "Premi un tasto per iniziare."; then
  pid=$(game_pid)
  tm kill-session -t game
  for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then fail "the session killed: the game still runs"; kill -KILL "$pid"; else
    pass "the session killed: the game ended"; fi
fi

echo "$passed passed, $failures failed"
[[ $failures -eq 0 ]]
