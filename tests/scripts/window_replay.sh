#!/usr/bin/env bash
# Replays in the real window, under Xvfb: a recording made headless plays in real time, shows the
# recorded screens, ignores the keys typed at it and ends by itself in the recorded state; Esc ends
# a replay at once; and a recording in the window ended by SIGTERM is finished and replays, headless
# and in the window.
# Usage: window_replay.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
start_x

# A headless run, recorded, with the pictures of its screens; it lasts about 19.5 s of its clock.
# The menu and the name prompt stay 8 s each, so that a screenshot that is slow to come (the
# X server busy) still finds them while the replay runs on in real time.
cat >"$work/game.zr" <<SCRIPT
until "Premi un tasto per iniziare."
wait 1
png $work/title.png
key space
until "per le istruzioni"
wait 8
png $work/menu.png
key 2
until "Quanti giocatori"
type 1
key enter
until "COME TI CHIAMI"
wait 8
png $work/name.png
type Ada
key enter
until "su che cavallo"
wait 2
SCRIPT
"$program" --headless --script "$work/game.zr" --record "$work/game.zrr" >/dev/null

failed=0
started=$(date +%s.%N)
start_game replay --replay "$work/game.zrr"
screen_matches "$work/menu.png" || failed=1
# Keys typed at a replay go nowhere: the game would go another way and the replay end with 14.
press 3 Return x Return
screen_matches "$work/name.png" || failed=1
status=0
wait "$game_pid" || status=$?
game_pid=""
ended=$(date +%s.%N)
seconds=$("$python" -c "print(round($ended - $started, 1))")
echo "the replay ended by itself with status $status after $seconds s"
[[ $status -eq 0 ]] || { echo "the replay ended with status $status" >&2; cat "$work/replay.err" >&2; failed=1; }
# Real time: about as long as the recorded run's clock (19.5 s), not the instant a headless run takes.
"$python" -c "import sys; sys.exit(0 if 18 <= $seconds <= 35 else 1)" || { echo "a replay of 19.5 s took $seconds s" >&2; failed=1; }

start_game escape --replay "$work/game.zrr"
screen_matches "$work/title.png" || failed=1
sent=$(date +%s.%N)
press Escape
status=0
wait "$game_pid" || status=$?
game_pid=""
finish_check "Esc in a replay" "$status" "$sent" "$(date +%s.%N)" 500 || failed=1

start_game recorded --record "$work/window.zrr"
screen_matches "$work/title.png" || failed=1
press space
screen_matches "$work/menu.png" || failed=1
sleep 2  # so that its replay in the window lasts long enough to be found by xdotool
end_by_signal TERM 500 || failed=1
status=0
"$program" --headless --replay "$work/window.zrr" --script <(printf 'wait 100000\npng %s\n' "$work/end.png") || status=$?
[[ $status -eq 0 ]] || { echo "the recording ended by SIGTERM replays with status $status" >&2; failed=1; }
cmp -s <(convert "$work/end.png" rgb:-) <(convert "$work/menu.png" rgb:-) || { echo "its replay does not end in the menu" >&2; failed=1; }
# The window's own recording, replayed in the window: it ends by itself where the signal ended
# the recorded run, in the recorded state (the replay checks it: status 0).
start_game rewatch --replay "$work/window.zrr"
status=0
wait "$game_pid" || status=$?
game_pid=""
echo "the window's recording replayed in the window: status $status"
[[ $status -eq 0 ]] || { echo "it ended with status $status" >&2; cat "$work/rewatch.err" >&2; failed=1; }
exit "$failed"
