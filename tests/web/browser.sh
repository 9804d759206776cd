#!/usr/bin/env bash
# A browser test's set-up and run: puppeteer-core as pinned in package-lock.json (no install
# scripts), then the test, which drives Debian's Chromium or Firefox (tests/web/browsers.mjs).
# Usage: browser.sh TEST.mjs ARGUMENTS...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(cd "$here" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
test=$1
shift
exec node "$here/$test" "$@"
