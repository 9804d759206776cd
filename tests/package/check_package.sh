#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: lintian finds no error and no warning;
# the package's desktop entry, metadata and manual page pass their validators; the control file
# has the dependencies dpkg-shlibdeps found and both descriptions, the copyright file is in the
# machine-readable format; and the packaged program, unpacked, opens its window and plays the
# example scripts exactly as the build tree's program does.
# Usage: check_package.sh DEB PROGRAM SOURCE_DIR
set -uo pipefail
deb=$(realpath "$1")
program=$(realpath "$2")
source=$(realpath "$3")
# shellcheck source=tests/package/checks.sh
. "$source/tests/package/checks.sh"

if lintian --fail-on error,warning --info --display-level '>=warning' "$deb" >"$work/lintian.out" 2>&1; then
  pass "lintian: no error, no warning"
else
  fail "lintian:"; grep -v 'running with root privileges' "$work/lintian.out"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -f "$deb" >"$work/control"
if grep -q '^Depends: .*libsdl2-2.0-0 (>= ' "$work/control" && grep -q '^Depends: .*libpng16-16' "$work/control" && \
   ! grep -qi '^Depends: .*fonts' "$work/control"; then
  pass "Depends: $(sed -n 's/^Depends: //p' "$work/control")"
else fail "Depends should name the shared libraries and no font package: $(grep '^Depends' "$work/control")"; fi
if grep -q '^Description: .\{10,80\}$' "$work/control" && [[ $(sed -n '/^Description/,$p' "$work/control" | grep -c '^ ') -ge 3 ]]; then
  pass "short and long description"; else fail "the control file needs a short and a long description"; fi
copyright=$root/usr/share/doc/zelto-race/copyright
licences() { local l; for l in Zelto-Race GPL-2 CC-BY-SA-4.0; do grep -qx "License: $l" "$copyright" || return 1; done; }
if head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' && licences; then
  pass "copyright: machine-readable, with the program's and the fonts' licences"
else fail "copyright: not machine-readable, or a licence is missing"; fi

desktop-file-validate "$root/usr/share/applications/zelto-race.desktop" >"$work/v.out" 2>&1 && [[ ! -s $work/v.out ]] && \
  pass "desktop-file-validate" || { fail "desktop-file-validate:"; cat "$work/v.out"; }
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >"$work/v.out" 2>&1 && \
  pass "appstreamcli validate --no-net" || { fail "appstreamcli validate:"; cat "$work/v.out"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man6/zelto-race.6.gz" >/dev/null 2>"$work/v.out"
[[ ! -s $work/v.out ]] && pass "man --warnings" || { fail "man --warnings:"; cat "$work/v.out"; }

packaged=$root/usr/games/zelto-race
version=$(dpkg-deb -f "$deb" Version)
[[ "$("$packaged" --version)" == "zelto-race $version" && "$(basename "$deb")" == "zelto-race_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ]] && \
  pass "--version: zelto-race $version, as the package's name and version" || fail "--version: $("$packaged" --version), package $version"
# The packaged program opens its window (SDL's offscreen video driver, sound to /dev/null) and is
# still running a second later; SIGTERM ends it with status 0.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$packaged" >"$work/window.out" 2>&1 &
pid=$!
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  ((status == 0)) && pass "the window opens, and SIGTERM ends it with status 0" || fail "the window: status $status after SIGTERM"
else
  status=0
  wait "$pid" || status=$?
  fail "the window: the program ended at once with status $status: $(grep -v CRITICAL "$work/window.out")"
fi
plays_as_built "$packaged" packaged

echo "package: $passed passed, $failures failed"
((failures == 0))
