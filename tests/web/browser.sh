#!/usr/bin/env bash
# The browser test's set-up and run: puppeteer-core as pinned in package-lock.json (no install
# scripts), then browser_test.mjs in Debian's Chromium and Firefox (tests/web/browsers.mjs).
# Usage: browser.sh BUILD_DIR NATIVE_PROGRAM SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(cd "$here" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
exec node "$here/browser_test.mjs" "$@"
