#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the native build's suite (the window's
# tests under Xvfb included), the browser build's tests in headless Chromium, and the Debian
# package built and checked.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake --preset default
cmake --build --preset default
ctest --preset default

# The WebAssembly build: the headless mode under node against the native program, and the page
# in a real headless Chromium.
cmake --preset web
cmake --build --preset web
ctest --preset web

# The Debian package, built and checked (lintian, the validators, the packaged program's runs).
deb=$(scripts/package.sh)
bash tests/package/check_package.sh "$deb" build/default/zelto-race .
