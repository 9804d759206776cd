#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; skips what is already there.
# Usage: scripts/install-deps.sh [--test|--web|--package|--windows|--windows-test]
#   --test adds the X server with a window manager, a Wayland compositor with its screenshot and
#   typing tools, audio and fuzzing tools, the browser build with its browser test, and the
#   package's tools with the checkers of the install tree and the package;
#   --web only the browser build (emscripten) and node; --package what scripts/package.sh needs;
#   --windows the mingw-w64 cross build with Wine (scripts/windows.sh), --windows-test also what
#   checks its zip under Wine (an X server with a window manager, the audio and picture tools).
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config zlib1g-dev libpng-dev libfreetype-dev
          libsdl2-dev libxkbcommon-dev libwayland-dev libtermkey-dev libchafa-dev libvterm-dev console-data
          fonts-pc libgtest-dev libbenchmark-dev)
web=(emscripten binaryen node-acorn nodejs python3 brotli)
if [[ "${1:-}" == "--test" || "${1:-}" == "--package" ]]; then
  packages+=(dpkg-dev)
fi
if [[ "${1:-}" == "--test" ]]; then
  packages+=(lintian desktop-file-utils appstream man-db)
  packages+=(clang-14 libfuzzer-14-dev libclang-rt-14-dev xvfb matchbox-window-manager xdotool imagemagick python3 python3-xlib)
  packages+=(sway grim wtype tmux xterm)
  packages+=("${web[@]}" chromium firefox-esr)
elif [[ "${1:-}" == "--web" ]]; then
  packages+=("${web[@]}")
fi
if [[ "${1:-}" == --windows* ]]; then
  packages+=(mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev zip)
fi
if [[ "${1:-}" == "--windows-test" ]]; then
  packages+=(xvfb matchbox-window-manager xdotool imagemagick python3 python3-xlib unzip)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some builds of nodejs and as a package of its own with Debian's.
if [[ "${1:-}" == "--test" ]] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  log=$(mktemp)
  # apt's own progress goes to a log that is shown only when something fails.
  if ! { $sudo apt-get update -qq && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "install-deps: the packages above could not be installed" >&2
    exit 1
  fi
  rm -f "$log"
fi
