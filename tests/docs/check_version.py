#!/usr/bin/env python3
"""Checks that one version shows everywhere, and one history of releases.

The version is the project's (`project()` in CMakeLists.txt, read from the build's CMakeCache.txt).
It must be what `--version` prints, the manual page's header, the first release of the AppStream
metadata and the first entry of the package's changelog; CHANGELOG.md's headings must be well
formed, newest first, and the metadata and the package's changelog must list the same releases
with the same dates. No other file of the sources may write the version out.

Usage: check_version.py PROGRAM SOURCE_DIR   (PROGRAM in the top of its build tree)
"""
import datetime
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

HEADING = re.compile(r"^## \[(\d+)\.(\d+)\.(\d+)\] - (\S.*)$", re.M)
# The files that may hold the version: its one source, the history, and files of other projects.
MAY_HOLD_IT = {"CMakeLists.txt", "CHANGELOG.md", os.path.join("tests", "web", "package-lock.json")}
SKIPPED_FOLDERS = {".git", "build", "node_modules"}


def changelog_releases(source, faults):
    with open(os.path.join(source, "CHANGELOG.md"), encoding="utf-8") as page:
        text = page.read()
    releases = []
    for match in HEADING.finditer(text):
        version = tuple(int(n) for n in match.group(1, 2, 3))
        date = match.group(4)
        if date == "Unreleased":
            if releases:
                faults.append(f"CHANGELOG.md: {'.'.join(map(str, version))} is unreleased below a newer version")
        else:
            try:
                datetime.date.fromisoformat(date)
            except ValueError:
                faults.append(f"CHANGELOG.md: {'.'.join(map(str, version))} has the date {date!r}, not YYYY-MM-DD")
        if releases and not version < releases[-1][0]:
            faults.append(f"CHANGELOG.md: {'.'.join(map(str, version))} is not older than the entry above it")
        if releases and date != "Unreleased" and releases[-1][1] != "Unreleased" and date > releases[-1][1]:
            faults.append(f"CHANGELOG.md: {'.'.join(map(str, version))} is dated after the entry above it")
        releases.append((version, date))
    if not releases:
        faults.append("CHANGELOG.md holds no version heading '## [X.Y.Z] - YYYY-MM-DD'")
    return [(".".join(map(str, v)), d) for v, d in releases]


def hard_coded(source, version):
    pattern = re.compile(r"(?<![0-9.])" + re.escape(version) + r"(?![0-9])")
    for folder, folders, files in os.walk(source):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.relpath(path, source) in MAY_HOLD_IT:
                continue
            with open(path, "rb") as file:
                data = file.read()
            if b"\0" in data:
                continue  # not text: a recording or a picture may carry the version it was made with
            for number, line in enumerate(data.decode("utf-8", "replace").split("\n"), 1):
                if pattern.search(line):
                    yield f"{os.path.relpath(path, source)}:{number}"


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().split("\n")[-1], file=sys.stderr)
        return 64
    program, source = os.path.realpath(sys.argv[1]), os.path.realpath(sys.argv[2])
    build = os.path.dirname(program)
    faults = []
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.M).group(1)

    releases = changelog_releases(source, faults)
    if releases and releases[0][0] != version:
        faults.append(f"CHANGELOG.md's top entry is {releases[0][0]}, the project's version {version}")

    shown = subprocess.run([program, "--version"], capture_output=True, text=True).stdout.strip()
    if shown != f"zelto-race {version}":
        faults.append(f"--version prints {shown!r}, not 'zelto-race {version}'")

    with open(os.path.join(build, "packaging", "zelto-race.6"), encoding="utf-8") as page:
        header = next((line for line in page if line.startswith(".TH ")), "")
    if f'"zelto-race {version}"' not in header:
        faults.append(f"the manual page's header {header.strip()!r} does not name zelto-race {version}")

    metainfo_dir = os.path.join(build, "packaging")
    metainfo = next(f for f in os.listdir(metainfo_dir) if f.endswith(".metainfo.xml"))
    listed = [(r.get("version"), r.get("date"), r.get("type"))
              for r in ElementTree.parse(os.path.join(metainfo_dir, metainfo)).getroot().iter("release")]
    # A version in development is dated by the build, so only its type is known here.
    agrees = len(listed) == len(releases) and all(
        version == want_version and (kind == "development" if want_date == "Unreleased" else
                                     (kind, date) == ("stable", want_date))
        for (version, date, kind), (want_version, want_date) in zip(listed, releases))
    if not agrees:
        faults.append(f"the metadata's releases {listed} are not CHANGELOG.md's {releases}")

    with open(os.path.join(build, "packaging", "changelog"), encoding="utf-8") as debian:
        entries = re.findall(r"^zelto-race \(([^)]+)\) ([A-Za-z-]+);", debian.read(), re.M)
    if [v for v, _ in entries] != [v for v, _ in releases]:
        faults.append(f"the package's changelog has {entries}, CHANGELOG.md {releases}")

    for place in hard_coded(source, version):
        faults.append(f"{place} writes the version {version} out; take it from the project's version")

    for fault in faults:
        print("FAIL " + fault)
    print(f"version {version}: {len(releases)} releases, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
