#!/usr/bin/env bash
# Measures the browser build's figures (sizes, first frame and idle CPU in Chromium and Firefox
# against a bare canvas's, audio contexts, WebAssembly against native headless games) and prints
# each median with its spread and the command behind it. No figure is a test. Needs what
# scripts/install-deps.sh --test installs (chromium, firefox-esr, npm).
#   bash scripts/web_figures.sh [--runs N] [--before COMMIT] [--browsers chromium,firefox]
# --before also measures COMMIT's sizes and the idle CPU of its page, run by run beside this one's
# (built in its worktree, build/commits/COMMIT); --browsers names the browsers (both by default).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib/build_commit.sh
. scripts/lib/build_commit.sh
usage="usage: scripts/web_figures.sh [--runs N] [--before COMMIT] [--browsers chromium,firefox]"
runs=5
before=
browsers=chromium,firefox
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=${2:-}; shift $(($# > 1 ? 2 : 1)) ;;
    --before) before=${2:-}; [[ -n "$before" ]] || { echo "$usage" >&2; exit 64; }; shift 2 ;;
    --browsers) browsers=${2:-}; [[ "$browsers" =~ ^(chromium|firefox)(,(chromium|firefox))?$ ]] || { echo "$usage" >&2; exit 64; }
                shift 2 ;;
    *) echo "$usage" >&2; exit 64 ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "--runs takes a positive whole number" >&2; exit 64; }
scripts/install-deps.sh --test >&2
export NODE_PATH=/usr/share/nodejs
cmake --preset default >/dev/null && cmake --build --preset default >/dev/null
cmake --preset web >/dev/null && cmake --build --preset web >/dev/null
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
before_dir=
if [[ -n "$before" ]]; then
  before_dir=$(build_commit "$before" web all) || { echo "$usage" >&2; exit 64; }
fi
ZR_FIGURES_BROWSERS=$browsers node tests/web/figures.mjs build/web build/default/zelto-race . "$runs" $before_dir
