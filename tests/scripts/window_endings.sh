#!/usr/bin/env bash
# Ending the real program in an X server: closing the window (WM_DELETE_WINDOW) at the title, in a
# line input and during the race, and SIGTERM and SIGINT, each end it with status 0 within a
# fraction of a second; without a display it says so in one line naming --headless, status 1.
# Usage: window_endings.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
. "$source/tests/window/lib.sh"
trap stop_all EXIT
require_tools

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

exit "$failed"
