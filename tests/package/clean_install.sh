#!/usr/bin/env bash
# Installs the package on a clean Debian 12 made with debootstrap, as a new user would: apt pulls
# in what it needs, the program runs from the desktop entry's command line (--version, a headless
# example with the same output as the build tree's program, and its window on SDL's offscreen
# driver), and `apt purge` with `apt autoremove --purge` leaves no file of the game behind.
# Needs root, debootstrap and Debian's package mirror; not part of CI (it downloads some 80
# packages).
# Usage: tests/package/clean_install.sh DEB PROGRAM SOURCE_DIR
set -euo pipefail
deb=$(realpath "$1")
program=$(realpath "$2")
source=$(realpath "$3")
root=$(mktemp -d /tmp/zelto-race-chroot.XXXXXX)
cleanup() { umount "$root/proc" 2>/dev/null || true; rm -rf "$root"; }
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root \
  DEBIAN_FRONTEND=noninteractive /bin/bash -c "$1"; }
# Every file but the ones apt and dpkg keep for themselves.
files() { in_root 'find / -xdev \( -path /proc -o -path /tmp -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print | sort'; }

echo "+ debootstrap --variant=minbase bookworm $root"
debootstrap --variant=minbase bookworm "$root" >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
cp "$deb" "$source/examples/title_menu_instructions.zr" "$root/tmp/"
files >"$root/tmp/before.txt"
failed=0

name=$(basename "$deb")
echo "+ apt-get update && apt install ./$name"
in_root "cd /tmp && apt-get update -qq && apt install -y ./$name" >"$root/tmp/install.log" 2>&1 || { cat "$root/tmp/install.log"; exit 1; }
grep -E 'newly installed' "$root/tmp/install.log"
echo "+ zelto-race --version"
in_root 'zelto-race --version'
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/zelto-race.desktop")
echo "+ $exec_line --headless --script title_menu_instructions.zr   (the desktop entry's Exec line)"
in_root "cd /tmp && $exec_line --headless --script title_menu_instructions.zr" >"$root/tmp/packaged.out"
"$program" --headless --script "$source/examples/title_menu_instructions.zr" >"$root/tmp/build.out"
if cmp -s "$root/tmp/packaged.out" "$root/tmp/build.out"; then
  echo "  $(wc -l <"$root/tmp/build.out") lines, the same as the build tree's program"
else echo "FAIL: the output differs from the build tree's program"; failed=1; fi

echo "+ SDL_VIDEODRIVER=offscreen $exec_line   (the window, on SDL's offscreen driver; SIGTERM after 1 s)"
status=$(in_root "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null $exec_line >/tmp/window.out 2>&1 &
  pid=\$!; sleep 1; if kill -0 \$pid 2>/dev/null; then kill -TERM \$pid; wait \$pid; echo \$?; else wait \$pid; echo ended \$?; fi")
if [[ "$status" == 0 ]]; then echo "  the window opened; status 0 after SIGTERM"; else
  echo "FAIL: the window: $status: $(grep -v CRITICAL "$root/tmp/window.out")"; failed=1; fi

echo "+ apt purge zelto-race && apt autoremove --purge"
in_root 'apt purge -y zelto-race && apt autoremove --purge -y' >"$root/tmp/purge.log" 2>&1 || { cat "$root/tmp/purge.log"; exit 1; }
grep -c '^Removing ' "$root/tmp/purge.log" | sed 's/^/  packages removed: /'
files >"$root/tmp/after.txt"
left=$(in_root 'find / -xdev -path /tmp -prune -o -iname "*zelto*" -print')
if [[ -n "$left" ]]; then echo "FAIL: left behind: $left"; failed=1; else echo "  no file named after the game is left"; fi
echo "  files that were not there before (left by the dependencies' own scripts):"
comm -13 "$root/tmp/before.txt" "$root/tmp/after.txt" | sed 's/^/    /'
exit "$failed"
