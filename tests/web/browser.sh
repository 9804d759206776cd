#!/usr/bin/env bash
# The browser test's set-up and run: puppeteer-core as pinned in package-lock.json (no install
# scripts, so no browser is downloaded), then browser_test.mjs against Debian's /usr/bin/chromium.
# Usage: browser.sh BUILD_DIR NATIVE_PROGRAM SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[[ -x /usr/bin/chromium ]] || { echo "browser test: /usr/bin/chromium is missing (scripts/install-deps.sh --test)" >&2; exit 1; }
(cd "$here" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
exec node "$here/browser_test.mjs" "$@"
