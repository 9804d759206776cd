#!/usr/bin/env bash
# The real program's window in an X server carries the installed icon (the 64-pixel one, from the
# game's own horse) and the window class that names its desktop entry, whatever the program file
# is called (a copy under another name is started).
# Usage: window_icon.sh PROGRAM SOURCE_DIR
set -euo pipefail
# shellcheck source=scripts/lib/window_driver.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/window_driver.sh"
helpers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../window" && pwd)  # the window tests' own helpers
setup_window_test "$@"
icon=$(dirname "$program")/packaging/icons/hicolor/64x64/apps/zelto-race.png
cp "$program" "$work/renamed-game"
cp "$(dirname "$program")/zelto-race-window.so" "$work/"  # the window part goes with the program
program=$work/renamed-game
start_x
start_game icon
"$python" "$helpers/window_icon.py" "$wid" "$icon"
