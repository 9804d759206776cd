#!/usr/bin/env bash
# The README's pictures, docs/images/*.png, drawn by the game's own headless `png` command from
# docs/images/pictures.zr. Without --check it writes them into docs/images/; with --check it only
# compares, and fails when the stored pictures are no longer what the game draws (the new ones are
# kept beside PROGRAM, in docs-images/, to look at).
# Usage: scripts/docs_images.sh [--check] [PROGRAM]   (default: build/default/zelto-race, built when missing)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [[ "${1:-}" == "--check" ]]; then check=1; shift; fi
case "${1:-}" in -*) echo "usage: scripts/docs_images.sh [--check] [PROGRAM]" >&2; exit 64 ;; esac
program=${1:-}
if [[ -z "$program" ]]; then
  program=$source/build/default/zelto-race
  if [[ ! -x "$program" ]]; then
    (cd "$source" && cmake --preset default >&2 && cmake --build --preset default --target zelto-race zelto-race-png >&2)
  fi
fi
program=$(realpath "$program")
images=$source/docs/images
drawn=$(dirname "$program")/docs-images
rm -rf "$drawn"
mkdir -p "$drawn"
(cd "$drawn" && "$program" --headless --script "$images/pictures.zr" >/dev/null)

if ((!check)); then
  rm -f "$images"/*.png
  cp "$drawn"/*.png "$images"/
  rm -rf "$drawn"
  echo "docs/images: $(cd "$images" && echo *.png)" >&2
  exit 0
fi
stale=0
for name in $( (cd "$drawn" && ls -- *.png; cd "$images" && ls -- *.png) | sort -u); do
  if ! cmp -s "$drawn/$name" "$images/$name"; then
    echo "docs/images/$name is not what the game draws now (the new pictures: $drawn)" >&2
    stale=1
  fi
done
if ((stale)); then
  echo "look at them, then run: bash scripts/docs_images.sh" >&2
  exit 1
fi
rm -rf "$drawn"
echo "docs/images: $(cd "$images" && echo *.png) as the game draws them"
