#!/usr/bin/env bash
# The documentation's links and anchors resolve, and --help, the manual page and docs/ give the
# same options and exit statuses.
# Usage: docs_check.sh PROGRAM SOURCE_DIR
exec python3 "$2/tests/docs/check_docs.py" "$1" "$2"
