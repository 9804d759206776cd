#!/usr/bin/env bash
# Measures the browser build's figures (sizes, first frame, idle CPU of Chromium, WebAssembly
# against native headless games) and prints each median with its spread and the command behind it.
# No figure is a test. Needs what scripts/install-deps.sh --test installs (chromium, npm).
#   bash scripts/web_figures.sh [--runs N] [--before COMMIT]
# --before also measures the idle CPU of COMMIT's page, run by run beside this one's (built in a
# temporary worktree).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
before=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --before) before=${2:?--before needs a commit}; shift 2 ;;
    *) echo "web_figures.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh --test >&2
export NODE_PATH=/usr/share/nodejs
cmake --preset default >/dev/null && cmake --build --preset default >/dev/null
cmake --preset web >/dev/null && cmake --build --preset web >/dev/null
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
before_dir=
if [[ -n "$before" ]]; then
  tree=$(mktemp -d)
  trap 'git worktree remove --force "$tree"' EXIT
  git worktree add --detach "$tree" "$before" >/dev/null 2>&1
  (cd "$tree" && cmake --preset web >/dev/null && cmake --build --preset web -j6 >/dev/null)
  before_dir="$tree/build/web"
fi
node tests/web/figures.mjs build/web build/default/zelto-race . "$runs" $before_dir
