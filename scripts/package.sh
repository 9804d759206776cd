#!/usr/bin/env bash
# Builds the Debian package build/package/zelto-race_<version>_<arch>.deb: a Release build with
# Debian's hardening flags, installed under /usr with its manual page, icons, desktop entry and
# metadata, its dependencies computed from the binary by dpkg-shlibdeps. The fonts' glyphs are
# compiled into the program, so the package needs no font package.
# Usage: scripts/package.sh   (prints the package's path)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --package >&2
build=build/package-build  # the preset's
out=build/package
work=$build/deb
stage=$work/debian/zelto-race  # where dpkg-shlibdeps expects a package's files

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The files' times in the package: the last commit's, so that a rebuild gives the same package.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
# The `package` preset: Release under /usr with the program in /usr/games, where Debian keeps
# games, and neither tests nor benchmarks (their libraries are not needed).
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
jobs=$(nproc)
cmake --build --preset package -j "$((jobs < 6 ? jobs : 6))" --target zelto-race zelto-race-window zelto-race-png packaging_files >&2

rm -rf "$work"
DESTDIR=$(realpath -m "$stage") cmake --install "$build" >&2
# The program and any shared object it loads: stripped, and their libraries give the dependencies.
is_elf() { [[ "$(head -c 4 "$1" | tr -d '\0')" == $'\x7fELF' ]]; }
elves=()
while IFS= read -r -d '' file; do is_elf "$file" && elves+=("${file#"$work"/}"); done < <(find "$stage/usr" -type f -print0)
for file in "${elves[@]}"; do strip --remove-section=.comment --remove-section=.note --strip-unneeded "$work/$file"; done
doc=$stage/usr/share/doc/zelto-race
gzip -9nc "$build/packaging/changelog" >"$doc/changelog.gz"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
mkdir -p "$stage/DEBIAN"
printf 'Source: zelto-race\n\nPackage: zelto-race\nArchitecture: any\n' >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "${elves[@]/#/-e}" | sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/games/*
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  packaging/control.in >"$stage/DEBIAN/control"

mkdir -p "$out"
deb=$out/zelto-race_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >&2
echo "$deb"
