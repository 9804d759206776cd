#!/usr/bin/env bash
# The terminal in real time against the virtual timeline: tests/realtime/game.json typed into
# `zelto-race --terminal` under tmux (80 x 25, the race in blocks as tmux shows it) with tmux
# send-keys, SDL's disk audio, the run recorded and its shown screens traced by the program
# (ZR_FRAME_TRACE); then the headless run of the same keys, and every screen change within 150 ms
# of its virtual time. A failed run's recording and traces are kept in
# ${TMPDIR:-/tmp}/terminal-timeline/.
# Usage: terminal_timeline.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$(realpath "$1")
realtime="$(realpath "$2")/tests/realtime"
work=$(mktemp -d)
socket="zr-timeline-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh --test)" >&2; exit 1; }

# shellcheck source=tests/realtime/keep_run.sh
. "$(dirname "${BASH_SOURCE[0]}")/keep_run.sh"
keep() { keep_run terminal-timeline; }

mkfifo "$work/trace.fifo"
tmux -L "$socket" new-session -d -s game -x 80 -y 25 \
  "env ZR_FRAME_TRACE='$work/trace.fifo' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$work/game.raw' \
   '$program' --terminal --record '$work/terminal.zrr' 2>'$work/game.err'; echo \$? >'$work/status'; tmux -L '$socket' wait-for -S ended"
failed=0
python3 "$realtime/play.py" "$realtime/game.json" "$work/trace.fifo" "$work/terminal.trace" --tmux "$socket" game ||
  failed=1
# The program has closed its trace: it is ending, and its session says so (or is gone already).
timeout 10 tmux -L "$socket" wait-for ended 2>/dev/null || true
status=$(cat "$work/status" 2>/dev/null || echo "none")
[[ $status == 0 ]] || { echo "the game ended with status $status" >&2; cat "$work/game.err" >&2; failed=1; }
((failed == 0)) || keep
python3 "$realtime/timeline.py" "$program" "$work/terminal.zrr" "$work/terminal.trace" "$work" || keep
