#!/usr/bin/env bash
# One version in --version, the manual page, the metadata's releases and the package's changelog,
# and one history of releases in CHANGELOG.md.
# Usage: version_check.sh PROGRAM SOURCE_DIR
exec python3 "$2/tests/docs/check_version.py" "$1" "$2"
