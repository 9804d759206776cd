#!/usr/bin/env bash
# The install target, checked as a user would meet it: `cmake --install` into a temporary prefix
# installs exactly the program, its window and PNG parts, its desktop entry, icons, metadata, manual page and licences; the
# desktop entry, the metadata and the manual page pass their validators; and the installed program
# plays the example scripts exactly as the build tree's does. (That the manual page gives the options
# and exit statuses of --help is checked by docs_check.sh, and the one version by version_check.sh.)
# Usage: install_tree.sh PROGRAM SOURCE_DIR   (PROGRAM in the top of its build tree)
set -uo pipefail
program=$(realpath "$1")
source=$(realpath "$2")
build=$(dirname "$program")
# shellcheck source=tests/package/checks.sh
. "$source/tests/package/checks.sh"

for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh --test installs it)" >&2; exit 1; }
done
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }

# Exactly these files, nothing the program does not use.
expected="bin/zelto-race
lib/zelto-race/zelto-race-png.so
lib/zelto-race/zelto-race-terminal.so
lib/zelto-race/zelto-race-window.so
share/applications/zelto-race.desktop
share/doc/zelto-race/copyright"
for size in 16 32 48 64 128 256; do expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/zelto-race.png"; done
expected+=$'\n'"share/man/man6/zelto-race.6.gz"
expected+=$'\n'"share/metainfo/example.zelto_race.game.metainfo.xml"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" == "$(LC_ALL=C sort <<<"$expected")" ]]; then pass "installed files"; else
  fail "installed files:"; diff <(LC_ALL=C sort <<<"$expected") <(echo "$installed") | sed 's/^/  /'
fi

# The validators.
if desktop-file-validate "$prefix/share/applications/zelto-race.desktop" >"$work/v.out" 2>&1 && [[ ! -s $work/v.out ]]; then
  pass "desktop-file-validate"; else fail "desktop-file-validate:"; cat "$work/v.out"; fi
if appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml >"$work/v.out" 2>&1; then
  pass "appstreamcli validate --no-net"; else fail "appstreamcli validate:"; cat "$work/v.out"; fi
page=$prefix/share/man/man6/zelto-race.6.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/v.out"
if [[ ! -s $work/v.out ]]; then pass "man --warnings"; else fail "man --warnings:"; cat "$work/v.out"; fi
grep -q '^Categories=Game;' "$prefix/share/applications/zelto-race.desktop" && \
  grep -qx 'StartupWMClass=zelto-race' "$prefix/share/applications/zelto-race.desktop" && \
  grep -qx 'Icon=zelto-race' "$prefix/share/applications/zelto-race.desktop" && pass "desktop entry: game, icon, window class" || \
  fail "desktop entry: Categories=Game, Icon=zelto-race and StartupWMClass=zelto-race wanted"

# The metadata's screenshots are the ones the build took, at the size it declares.
shots_ok=1
while read -r width height name; do
  shot=$build/packaging/$name
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$shot" 2>/dev/null)
  [[ "$size" == "$width $height" ]] || { fail "screenshot $name: ${size:-missing}, the metadata says $width x $height"; shots_ok=0; }
done < <(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\1 \2 \3|p' \
           "$prefix"/share/metainfo/*.metainfo.xml)
grep -q '<image type="source"' "$prefix"/share/metainfo/*.metainfo.xml || { fail "the metadata has no screenshot"; shots_ok=0; }
((shots_ok)) && pass "screenshots: $(grep -c '<image type="source"' "$prefix"/share/metainfo/*.metainfo.xml) taken by the build, at their declared size"

# The installed program plays as the build tree's does.
plays_as_built "$prefix/bin/zelto-race" installed

echo "install tree: $passed passed, $failures failed"
((failures == 0))
