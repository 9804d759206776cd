#!/usr/bin/env bash
# The page in real time against the virtual timeline: tests/realtime/game.json played in headless
# Chromium or Firefox by play.mjs (the screens read from the program once an animation frame, the
# page's own recording of the game), then the native headless run of the same keys, and every
# screen change within 150 ms of its virtual time. A failed run's files are kept in
# ${TMPDIR:-/tmp}/page-timeline-BROWSER/.
# Usage: page_timeline.sh BROWSER WEB_BUILD_DIR NATIVE_PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
browser=$1
build=$(realpath "$2")
program=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$here/../web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)

keep() {
  local kept="${TMPDIR:-/tmp}/page-timeline-$browser"
  rm -rf "$kept" && mkdir -p "$kept"
  cp "$work/$browser".* "$work"/*.zr "$work"/headless.* "$kept/" 2>/dev/null || true
  echo "the run's recording and traces are kept in $kept" >&2
  exit 1
}

node "$here/play.mjs" "$build" "$here/game.json" "$browser" "$work" || keep
python3 "$here/timeline.py" "$program" "$work/$browser.zrr" "$work/$browser.trace" "$work" --text-only \
  --clock-offset-from "$work/$browser.sent" || keep
