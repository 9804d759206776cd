#!/usr/bin/env bash
# Builds the Windows program on Debian 12 with mingw-w64 and packs it as
# build/windows/zelto-race-VERSION-windows-x86_64.zip (the path is printed at the end).
# Usage: scripts/windows.sh [--test]
#   Installs the Debian packages that are missing, builds SDL2, libpng and googletest for mingw
#   from Debian's source packages into build/windows-deps/ (once), then the game with the `windows`
#   preset. --test also runs the suite under Wine and checks the zip against the Linux build
#   (tests/windows/check_zip.sh). Wine's prefix is build/wine; nothing is left outside build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
test=0
case "${1:-}" in
  "") ;;
  --test) test=1 ;;
  *) echo "usage: scripts/windows.sh [--test]" >&2; exit 64 ;;
esac
if ((test)); then scripts/install-deps.sh --windows-test; else scripts/install-deps.sh --windows; fi

# The libraries, from Debian 12's source packages at these versions (the sources of a newer
# security update are not always on the mirror yet); zlib is Debian's own mingw build of it.
sdl2_version=2.26.5+dfsg-1
libpng_version=1.6.39-2+deb12u5
googletest_version=1.12.1-0.2
deps=$root/build/windows-deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

# apt-get source with apt lists of our own under build/, from deb-src entries for the machine's own
# Debian mirrors and suites: the system's apt set-up is left as it is.
apt=$deps/apt
apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
             -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1)
prepare_apt() {
  [[ -f $apt/updated ]] && return
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list 2>/dev/null >"$apt/sources.list" || true
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/sources.list.d/debian.sources"
  fi
  apt-get "${apt_options[@]}" -qq update
  touch "$apt/updated"
}

# fetch_source PACKAGE VERSION: unpacks the source package and prints its folder.
fetch_source() {
  local package=$1 version=$2
  prepare_apt
  mkdir -p "$deps/src"
  (cd "$deps/src" && apt-get "${apt_options[@]}" -qq source --download-only "$package=$version") >/dev/null 2>&1 ||
    { echo "windows: the source of $package $version cannot be fetched" >&2; exit 1; }
  local dir=$deps/src/$package-$version
  rm -rf "$dir"
  # apt has checked the files against the signed index already.
  dpkg-source --no-check -x "$deps/src/${package}_${version#*:}.dsc" "$dir" >/dev/null
  echo "$dir"
}

# build_dep NAME PACKAGE VERSION [CMAKE OPTION...]: once per version.
build_dep() {
  local name=$1 package=$2 version=$3
  shift 3
  local stamp=$prefix/built-$name-$version
  [[ -f $stamp ]] && return
  echo "windows: building $name $version for mingw" >&2
  local source
  source=$(fetch_source "$package" "$version")
  cmake -S "$source" -B "$deps/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$deps/$name.log" 2>&1 &&
    cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >>"$deps/$name.log" 2>&1 ||
    { tail -20 "$deps/$name.log" >&2; echo "windows: $name did not build (see $deps/$name.log)" >&2; exit 1; }
  mkdir -p "$prefix/licences"
  case $name in
    sdl2) cp "$source/LICENSE.txt" "$prefix/licences/SDL2.txt" ;;
    libpng) cp "$source/LICENSE" "$prefix/licences/libpng.txt" ;;
  esac
  echo "$package $version" >"$stamp"
}

mkdir -p "$prefix"
build_dep sdl2 libsdl2 "$sdl2_version" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_dep libpng libpng1.6 "$libpng_version" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include
build_dep googletest googletest "$googletest_version" -DBUILD_GMOCK=OFF
sed -n '1,21p' /usr/x86_64-w64-mingw32/include/zlib.h >"$prefix/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$prefix/licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$prefix/licences/gcc-runtime.txt"
{
  echo "SDL2 $sdl2_version, libpng $libpng_version, googletest $googletest_version (Debian source packages)"
  dpkg-query -W -f='${Package} ${Version}\n' libz-mingw-w64-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
} >"$deps/VERSIONS"

# Wine runs the build's icon step and the tests, in a prefix of our own. Its server and services
# are started first, with none of our pipes, and kept to the end: a service started by a build
# step or a test would hold that step's output pipe open, and the build or ctest would wait on it.
# Wine's menu builder would write desktop entries and menus into the user's home: it is off. Its
# server keeps a folder of its own in $TMPDIR: build/ too.
export WINEPREFIX=$root/build/wine WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d TMPDIR=$root/build
wineboot </dev/null >/dev/null 2>&1
wineserver -p </dev/null >/dev/null 2>&1 || true  # one may be running already
# What Wine starts on the way (its desktop, once a program makes a window: every program does, a
# hidden one takes the session's end) keeps that program's output open: cmake/wine_run.sh, the
# build's emulator, passes each program's output on through files.
trap 'wineserver -k 2>/dev/null || true' EXIT  # and nothing of Wine's is left running

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
zip=build/windows/zelto-race-$version-windows-x86_64.zip
stage=build/windows/zip/zelto-race-$version
rm -rf build/windows/zip build/windows/zelto-race-*-windows-x86_64.zip
cmake --install build/windows --prefix "$stage" --strip >/dev/null
(cd build/windows/zip && zip -qr -X "$root/$zip" "zelto-race-$version")

if ((test)); then
  ctest --preset windows >&2
  # The session's end reaches the program through a hidden window, which Wine makes only on a
  # display: its test, which skips without one under ctest, runs again in an X server of its own,
  # with Wine started again there (a desktop the suite left has no display).
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  display_file=build/windows/xvfb.display
  : >"$display_file"
  Xvfb -displayfd 3 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.05; done
  status=0
  DISPLAY=":$(cat "$display_file")" wine build/windows/stop_requests_test.exe \
    --gtest_filter='StopRequests.TheSessionsEnd*' </dev/null >build/windows/stop_requests.log 2>&1 || status=$?
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true
  grep -q '^\[  PASSED  \] 1 test' build/windows/stop_requests.log && ((status == 0)) ||
    { cat build/windows/stop_requests.log >&2; echo "windows: the session's end test failed" >&2; exit 1; }
  echo "windows: the session's end asks the program to end (stop_requests_test in an X server)" >&2
  # Checked against the Linux build of the same tree.
  if [[ ! -x build/default/zelto-race ]]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" >&2
  fi
  bash tests/windows/check_zip.sh "$zip" build/default/zelto-race . >&2
fi
echo "$zip"
