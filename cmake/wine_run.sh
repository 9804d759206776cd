#!/usr/bin/env bash
# Runs a Windows program under Wine for the build's steps and the tests, its output passed on
# through files: Wine's own processes that the program may start (its desktop, its services) keep
# the program's output open as long as they live, and a build step or ctest would wait on them.
# Usage: wine_run.sh WINE PROGRAM [ARGUMENT ...]
out=$(mktemp) err=$(mktemp)
"$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$status"
