#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
# Set-up and build messages go to standard error, so that the headless mode's dumps stay alone
# on standard output.
scripts/install-deps.sh >&2
cmake --preset default >/dev/null
cmake --build --preset default --target zelto-race >&2
exec build/default/zelto-race "$@"
