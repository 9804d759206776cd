#!/usr/bin/env bash
# Measures the browser build's figures (sizes, first frame, idle CPU of Chromium, WebAssembly
# against native headless games) and prints each median with its spread and the command behind it.
# No figure is a test. Needs what scripts/install-deps.sh --test installs (chromium, npm).
#   bash scripts/web_figures.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
if [[ "${1:-}" == "--runs" ]]; then runs=${2:?--runs needs a number}; fi
scripts/install-deps.sh --test >&2
export NODE_PATH=/usr/share/nodejs
cmake --preset default >/dev/null && cmake --build --preset default >/dev/null
cmake --preset web >/dev/null && cmake --build --preset web >/dev/null
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
node tests/web/figures.mjs build/web build/default/zelto-race . "$runs"
