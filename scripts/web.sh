#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the page and serves build/web/site/, the
# folder to publish, on http://127.0.0.1:8000/ (loopback only). --build-only just builds.
#   bash scripts/web.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
case "${1:-}" in
  "") ;;
  --build-only) build_only=1 ;;
  *) echo "usage: scripts/web.sh [--build-only]" >&2; exit 64 ;;
esac
scripts/install-deps.sh --web >&2
export NODE_PATH=/usr/share/nodejs
cmake --preset web >&2
cmake --build --preset web >&2
echo "Built: build/web/site/ (the site to publish) and build/web/zelto-race.html (one file, opens from disk)" >&2
((build_only)) && exit 0
exec node scripts/web_serve.mjs build/web/site 8000
