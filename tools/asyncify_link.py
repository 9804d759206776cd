#!/usr/bin/env python3
"""Runs the browser program's link and keeps binaryen's warnings about the ASYNCIFY_ONLY list short.

    asyncify_link.py COMMAND...

The list (tools/asyncify_only.py) names the functions of the program as the linker writes it, and
binaryen warns once for each of them that its optimisations inlined away before ASYNCIFY ran.
Those warnings are expected: they are counted on one line; everything else passes through.
"""
import re
import subprocess
import sys

EXPECTED = re.compile(r'^warning: Asyncify onlylist contained a non-(?:matching pattern|existing function name): ')


def main():
    result = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    inlined = 0
    for line in result.stdout.splitlines(keepends=True):
        if EXPECTED.match(line):
            inlined += 1
        else:
            sys.stdout.write(line)
    if inlined:
        print(f'asyncify: {inlined} listed functions were inlined away before ASYNCIFY ran')
    return result.returncode


if __name__ == '__main__':
    sys.exit(main())
