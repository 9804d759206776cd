#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Arguments go to the program, and file
# arguments (--script FILE) are read from where the script was started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Set-up and build messages go to standard error, so that the headless mode's dumps stay alone
# on standard output.
(
  cd "$root"
  scripts/install-deps.sh >&2
  cmake --preset default >/dev/null
  cmake --build --preset default --target zelto-race >&2
)
exec "$root/build/default/zelto-race" "$@"
