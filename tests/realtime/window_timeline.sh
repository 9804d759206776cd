#!/usr/bin/env bash
# The window in real time against the virtual timeline: tests/realtime/game.json (title, menu,
# instructions, two players, two races with payout, 0 at a prompt, the final table and its key,
# a game played to ruin) typed into the window with xdotool under Xvfb and matchbox, SDL's disk
# audio, the run recorded and its shown screens traced by the program (ZR_FRAME_TRACE); then the
# headless run of the same keys, and every screen change within 150 ms of its virtual time.
# A failed run's recording and traces are kept in ${TMPDIR:-/tmp}/window-timeline/.
# Usage: window_timeline.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
start_x
realtime="$source/tests/realtime"

# shellcheck source=tests/realtime/keep_run.sh
. "$(dirname "${BASH_SOURCE[0]}")/keep_run.sh"
keep() { keep_run window-timeline; }

mkfifo "$work/trace.fifo"
"$python" "$realtime/play.py" "$realtime/game.json" "$work/trace.fifo" "$work/window.trace" &
player_pid=$!
ZR_FRAME_TRACE="$work/trace.fifo" start_game game --record "$work/window.zrr"
failed=0
wait "$player_pid" || failed=1
status=0
wait "$game_pid" || status=$?
game_pid=""
((status == 0)) || { echo "the game ended with status $status" >&2; cat "$work/game.err" >&2; failed=1; }
((failed == 0)) || keep
"$python" "$realtime/timeline.py" "$program" "$work/window.zrr" "$work/window.trace" "$work" || keep
