#!/usr/bin/env bash
# The window's cost at each screen where it waits: the share of one core that the whole process
# uses at the title, the main menu, a line input, the race and the final table, and the main
# thread's wake-ups a second at the menu. Each program given is measured run by run beside the
# others in one X server (Xvfb with matchbox), at --scale 1, with SDL's disk audio driver.
#
#   scripts/window_figures.sh [--runs N] PROGRAM [PROGRAM...]
#
# CPU share: utime+stime from /proc/PID/stat over 10 s (cpu_share in scripts/lib/window_driver.sh), at the
# title, the menu and the line input ("Quanti giocatori") from 1 s after the screen showed; in the
# race from 5 s after the start key (the countdown's end) to 15 s; at the final table (left at the
# first stake with 0) over 5 s once its last amount has come down, all it lasts. Wake-ups: the main
# thread's voluntary and involuntary context switches over the menu's 10 s. Needs
# scripts/install-deps.sh --test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=3
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --*) echo "usage: scripts/window_figures.sh [--runs N] PROGRAM [PROGRAM...]" >&2; exit 64 ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: scripts/window_figures.sh [--runs N] PROGRAM [PROGRAM...]" >&2; exit 64; }
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done

# shellcheck source=scripts/lib/window_driver.sh
. "$root/scripts/lib/window_driver.sh"
program=${programs[0]}
source=$root
work=$(mktemp -d)
trap stop_all EXIT
require_tools
scale=${ZR_FIGURES_SCALE:-1}
start_x

# The reference screens, headless: title, menu, players (a line input), horse and start screens,
# and the final table of a game left at its first stake.
references_to_start
cat >"$work/ref/final.script" <<SCRIPT
until "Premi un tasto per iniziare."
key space
until "per le istruzioni"
key 2
until "Quanti giocatori"
type 1
key enter
until "COME TI CHIAMI"
type Lùca
key enter
until "su che cavallo"
type 3
key enter
until "quanto punti"
type 0
key enter
until "C A S H"
wait 2
png $work/ref/final.png
quit
SCRIPT
"$program" --headless --script "$work/ref/final.script" >/dev/null

# wakeups: the main thread's context switches so far.
wakeups() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {n += $2} END {print n}' "/proc/$game_pid/task/$game_pid/status"
}

results=$work/results
: >"$results"
# record PROGRAM_INDEX FIGURE VALUE
record() { echo "$1 $2 $3" >>"$results"; echo "  ${programs[$1]#"$root"/}: $2 $3"; }

for run in $(seq "$runs"); do
  for index in "${!programs[@]}"; do
    program=${programs[$index]}
    echo "== run $run: $program"
    start_game "r$run-p$index"
    screen_matches "$work/ref/title.png" >/dev/null || exit 1
    sleep 1
    record "$index" title "$(cpu_share 10)"
    press space
    screen_matches "$work/ref/menu.png" >/dev/null || exit 1
    sleep 1
    before=$(wakeups)
    record "$index" menu "$(cpu_share 10)"
    record "$index" menu-wakeups "$((($(wakeups) - before) / 10))"
    press 2
    screen_matches "$work/ref/players.png" >/dev/null || exit 1
    sleep 1
    record "$index" line-input "$(cpu_share 10)"
    type_player_and_stake 100 >/dev/null || exit 1
    screen_matches "$work/ref/start.png" >/dev/null || exit 1
    press space
    sleep 5
    record "$index" race "$(cpu_share 10)"
    [[ -n "${ZR_FIGURES_SHOTS:-}" ]] && import -window "$wid" "$ZR_FIGURES_SHOTS/race-$run-$index.png"
    close_window 2000 >/dev/null

    start_game "f$run-p$index"
    screen_matches "$work/ref/title.png" >/dev/null || exit 1
    press space
    screen_matches "$work/ref/menu.png" >/dev/null || exit 1
    press 2
    screen_matches "$work/ref/players.png" >/dev/null || exit 1
    type_player_and_stake 0 >/dev/null || exit 1
    screen_matches "$work/ref/final.png" >/dev/null || exit 1
    record "$index" final-table "$(cpu_share 5)"
    [[ -n "${ZR_FIGURES_SHOTS:-}" ]] && import -window "$wid" "$ZR_FIGURES_SHOTS/final-$run-$index.png"
    close_window 2000 >/dev/null
  done
done

echo
echo "| screen | $(for p in "${programs[@]}"; do printf '%s median (min..max) | ' "${p#"$root"/}"; done)"
for figure in title menu menu-wakeups line-input race final-table; do
  line="| $figure |"
  for index in "${!programs[@]}"; do
    # shellcheck disable=SC2046  # one value a word
    IFS=$'\t' read -r median range < <("$root/scripts/lib/stats.py" \
      $(awk -v i="$index" -v f="$figure" '$1 == i && $2 == f {print $3}' "$results"))
    line+=" $median ($range) |"
  done
  echo "$line"
done
