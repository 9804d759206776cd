#!/usr/bin/env bash
# The README's pictures are what the game draws now.
# Usage: docs_images.sh PROGRAM SOURCE_DIR
exec bash "$2/scripts/docs_images.sh" --check "$1"
