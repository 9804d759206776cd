#!/usr/bin/env bash
# Ending the real program in an X server: closing the window (WM_DELETE_WINDOW) at the title, in a
# line input and during the race, and SIGTERM and SIGINT, each end it with status 0 within a
# fraction of a second, and so does Esc in the main menu; Ctrl+C in a line input leaves its
# "*Break*" screen in view until a key, the close button or 3 s, then status 0; without a display it
# says so in one line naming --headless, status 1.
# Usage: window_endings.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"

failed=0
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err" || status=$?
lines=$(wc -l <"$work/nodisplay.err")
echo "no display: status $status, $(cat "$work/nodisplay.err")"
if [[ $status != 1 || $lines != 1 ]] || ! grep -q -- --headless "$work/nodisplay.err"; then
  echo "no display: wanted status 1 and one line naming --headless" >&2
  failed=1
fi

start_x
limit=500  # ms

# to_race: from the title through one player's bets into the running race.
to_race() {
  sleep 0.5
  press space
  sleep 0.3
  press 2
  sleep 0.3
  press 1 Return
  sleep 0.3
  type_text "Ada"
  press Return
  sleep 0.3
  press 2 Return
  sleep 0.3
  type_text "50"
  press Return
  sleep 0.5
  press space
  sleep 6  # the countdown and a few frames with hoof tones
}

start_game title
sleep 1
echo -n "at the title: "
close_window $limit || failed=1

start_game line-input
sleep 0.5
press space
sleep 0.3
press 2
sleep 0.5
echo -n "in a line input: "
close_window $limit || failed=1

start_game race
to_race
echo -n "during the race: "
close_window $limit || failed=1

start_game sigterm
to_race
echo -n "during the race: "
end_by_signal TERM $limit || failed=1

start_game sigint
sleep 1
echo -n "at the title: "
end_by_signal INT $limit || failed=1

start_game esc
sleep 0.5
press space
sleep 0.5
sent=$(date +%s.%N)
press Escape
echo -n "in the main menu: "
ended_within "$sent" $limit "Esc" || failed=1

# Ctrl+C at the players' prompt.
break_reference
to_prompt() {
  sleep 0.5
  press space
  sleep 0.3
  press 2
  sleep 0.5
}
for ending in time key close; do
  start_game "break-$ending"
  to_prompt
  sent=$(date +%s.%N)
  press ctrl+c
  sleep 1
  kill -0 "$game_pid" 2>/dev/null || { echo "Ctrl+C: the window did not stay" >&2; failed=1; }
  echo -n "after Ctrl+C: "
  screen_matches "$work/ref/break.png" 1 "$cursor_cell" || failed=1
  case $ending in
    time) echo -n "after Ctrl+C, left alone: "; ended_within "$sent" 4500 "3 s after Ctrl+C" 2900 || failed=1 ;;
    key) sent=$(date +%s.%N); press space; echo -n "after Ctrl+C, a key: "; ended_within "$sent" $limit "a key" || failed=1 ;;
    close) echo -n "after Ctrl+C, the close button: "; close_window $limit || failed=1 ;;
  esac
done

exit "$failed"
