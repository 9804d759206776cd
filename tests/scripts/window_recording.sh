#!/usr/bin/env bash
# A game typed into the real window with xdotool and recorded with --record: the registration,
# a bet and a whole race, then the window closed. The recording is replayed headless: its last
# picture must be the window's last screenshot, and its final state the one the recorded run
# stored at its end. Usage: window_recording.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
start_x

# The screens up to the race in the headless mode, to know when the window shows them.
references_to_start

failed=0
start_game game --record "$work/game.zrr"
screen_matches "$work/ref/title.png" || failed=1
press space
screen_matches "$work/ref/menu.png" || failed=1
type_to_start || failed=1
press space
# The race (about 12 s), the winner, the fanfare (5.1 s) and the payout; then the game asks the
# next bet and waits. Screenshots over the last second, both phases of the blinking cursor.
sleep 40
for i in $(seq 8); do
  import -window "$wid" "$work/last-$i.png"
  sleep 0.12
done
close_window 500 || failed=1
[[ -s $work/game.zrr ]] || { echo "no recording was saved" >&2; exit 1; }
ls -A "$work" | grep -q '\.tmp-' && { echo "a temporary file was left behind" >&2; failed=1; }
"$python" "$helpers/read_recording.py" "$work/game.zrr" --summary

# The replay, headless: the last picture and the state at the end.
cat >"$work/end.script" <<SCRIPT
wait 100000
png $work/replayed.png
state
SCRIPT
status=0
"$program" --headless --replay "$work/game.zrr" --script "$work/end.script" >"$work/replayed.out" || status=$?
[[ $status -eq 0 ]] || { echo "the replay ended with status $status" >&2; failed=1; }
matched=""
for i in $(seq 8); do
  if "$python" "$driver/compare_screen.py" "$work/last-$i.png" "$work/replayed.png" "$scale" 1 >/dev/null; then
    matched="$matched $i"
  fi
done
if [[ -n $matched ]]; then
  echo "the replay's last picture is the window's screenshot (shots$matched of 8)"
else
  echo "the replay's last picture is none of the window's last screenshots:" >&2
  "$python" "$driver/compare_screen.py" "$work/last-8.png" "$work/replayed.png" "$scale" 1 >&2 || true
  cp "$work/replayed.png" "$work/last-8.png" "${TMPDIR:-/tmp}/" 2>/dev/null || true
  failed=1
fi
"$python" "$helpers/read_recording.py" "$work/game.zrr" --state >"$work/recorded.state"
if cmp -s "$work/recorded.state" "$work/replayed.out"; then
  echo "the replay's final state is the recorded run's ($(wc -l <"$work/recorded.state") lines)"
else
  echo "the replay's final state differs from the recorded run's:" >&2
  diff "$work/recorded.state" "$work/replayed.out" >&2 || true
  failed=1
fi
grep -q '^playerCount=1$' "$work/replayed.out" || { echo "no game in the final state" >&2; failed=1; }
exit "$failed"
