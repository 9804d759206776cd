#!/usr/bin/env bash
# The sound under --record is the sound without it: the same race typed into the window twice,
# once plain and once recorded, with SDL's disk audio; the two recordings of the speaker hold the
# same tones in the same places: every hoof pair sounding without a gap, the fanfare's notes at the
# same distances, and every tone that starts after silence at the same sample of the device
# buffer (tests/window/compare_sound.py). Usage: window_sound_recorded.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
start_x
references_to_start

# race NAME [options]: the title, the menu, one player's bet and the race, to the fanfare's end.
race() {
  local name=$1 status=0 i
  shift
  start_game "$name" "$@"
  screen_matches "$work/ref/title.png" || status=1
  press space
  screen_matches "$work/ref/menu.png" || status=1
  type_to_start || status=1
  press space
  for i in $(seq 60); do
    "$python" "$helpers/analyse_audio.py" "$work/$name.raw" --tail 8 --fanfare >/dev/null && break
    sleep 1
  done
  close_window 500 || status=1
  return "$status"
}

failed=0
race plain || failed=1
race recorded --record "$work/recorded.zrr" || failed=1
"$python" "$helpers/compare_sound.py" "$work/plain.raw" "$work/recorded.raw" || failed=1
exit "$failed"
