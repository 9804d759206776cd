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

# Some frames into the race (the countdown lasts 4 s), the Pause key. The pause is timed on the
# audio device's own clock, the samples it wrote meanwhile: under load the device's thread keeps
# its pace no better than the rest.
sleep 6
press Pause
title_becomes "Zelto Race (in pausa)" || failed=1
paused_at=$(stat -c %s "$work/game.raw")
import -window "$wid" "$work/paused-1.png"
sleep 2
import -window "$wid" "$work/paused-2.png"
# Any key resumes.
press 7
title_becomes "Zelto Race" || failed=1
resumed_at=$(stat -c %s "$work/game.raw")
if [[ $(convert "$work/paused-1.png" ppm:- | md5sum) != $(convert "$work/paused-2.png" ppm:- | md5sum) ]]; then
  echo "paused: the race moved on the screen during the pause" >&2
  failed=1
else
  echo "paused: the race stood still on the screen for 2 s"
fi
screen_changes "$work/paused-2.png" || { echo "resumed: the race did not go on" >&2; failed=1; }
pause=$("$python" -c "print(($resumed_at - $paused_at) / 2 / 48000)")

# The race and its fanfare: about 20 s; the recording shows when the fanfare has ended. Only its
# last seconds are read while it grows, so that the look costs the game no time on the CPU.
for i in $(seq 60); do
  "$python" "$helpers/analyse_audio.py" "$work/game.raw" --tail 8 --fanfare >/dev/null && break
  sleep 1
done
if ! "$python" "$helpers/analyse_audio.py" "$work/game.raw" --hoof --fanfare --pause "$pause"; then
  cp "$work/game.raw" "${TMPDIR:-/tmp}/window-test-game.raw"
  echo "  the recorded audio kept in ${TMPDIR:-/tmp}/window-test-game.raw" >&2
  failed=1
fi
close_window 500 || failed=1
exit "$failed"
