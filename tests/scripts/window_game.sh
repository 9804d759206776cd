#!/usr/bin/env bash
# The real program in an X server of its own: typed through the title, the menu, the registration
# and the bets into a race with xdotool; each screen compared with the headless PNG of the same
# screen; the race paused with the Pause key for 3 s (it stands still on the screen and in the
# recorded sound, and the title says so; a key resumes it); the recorded
# audio checked for the hoof tones and the fanfare's length; the window closed at the end.
# Usage: window_game.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
start_x

# The same screens in the headless mode, as PNGs.
references_to_start 'key space' 'until "Pronti"' "png $work/ref/ready.png"

failed=0
start_game game
screen_matches "$work/ref/title.png" || failed=1
press space
screen_matches "$work/ref/menu.png" || failed=1
share=$(cpu_share 5)
echo "CPU in the main menu over 5 s: $share% of one core"
# Idle must block on events: about 2% of a core; well above it something polls without waiting.
"$python" -c "import sys; sys.exit(0 if $share <= 5 else 1)" || { echo "the main menu used $share% of a core" >&2; failed=1; }
type_to_start || failed=1
press space
screen_matches "$work/ref/ready.png" || failed=1

# Some frames into the race (the countdown lasts 4 s), the Pause key.
sleep 6
press Pause
paused_at=$(date +%s.%N)
sleep 0.5
title=$(xdotool getwindowname "$wid")
echo "paused: the title is \"$title\""
[[ $title == "Zelto Race (in pausa)" ]] || { echo "paused: wanted the title \"Zelto Race (in pausa)\"" >&2; failed=1; }
import -window "$wid" "$work/paused-1.png"
sleep 2
import -window "$wid" "$work/paused-2.png"
# Any key resumes.
press 7
resumed_at=$(date +%s.%N)
sleep 0.5
title=$(xdotool getwindowname "$wid")
[[ $title == "Zelto Race" ]] || { echo "resumed: the title is still \"$title\"" >&2; failed=1; }
if [[ $(convert "$work/paused-1.png" ppm:- | md5sum) != $(convert "$work/paused-2.png" ppm:- | md5sum) ]]; then
  echo "paused: the race moved on the screen during the pause" >&2
  failed=1
else
  echo "paused: the race stood still on the screen for 2 s"
fi
import -window "$wid" "$work/resumed.png"
if [[ $(convert "$work/paused-2.png" ppm:- | md5sum) == $(convert "$work/resumed.png" ppm:- | md5sum) ]]; then
  echo "resumed: the race did not go on" >&2
  failed=1
fi
pause=$("$python" -c "print($resumed_at - $paused_at)")

# The race and its fanfare: about 20 s; the recording shows when the fanfare has ended.
for i in $(seq 60); do
  "$python" "$helpers/analyse_audio.py" "$work/game.raw" --fanfare >/dev/null && break
  sleep 1
done
"$python" "$helpers/analyse_audio.py" "$work/game.raw" --hoof --fanfare --pause "$pause" || failed=1
close_window 500 || failed=1
exit "$failed"
