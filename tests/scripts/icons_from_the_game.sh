#!/usr/bin/env bash
# The installed icons come from the game's own drawing: the program is run to the start of a race,
# and its pixel dump and picture are compared with the icons the build drew (check_icons.py).
# Usage: icons_from_the_game.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$(realpath "$1")
source=$(realpath "$2")
icons=$(dirname "$program")/packaging/icons
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/start.zr" <<'SCRIPT'
until "Premi un tasto per iniziare."
key space
until "per giocare"
key 2
until "Quanti giocatori"
type 1
key enter
until "GIOC.  1"
type Ada
key enter
until "Ada,su che cavallo"
type 2
key enter
until "Ada,quanto punti"
type 10
key enter
until "per farli partire"
key space
until "Pronti"
pixels
png start.png
quit
SCRIPT
(cd "$work" && "$program" --headless --script start.zr >pixels.txt)
python3 "$source/tests/package/check_icons.py" "$work/pixels.txt" "$work/start.png" "$icons"
