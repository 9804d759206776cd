#!/usr/bin/python3
"""Checks that a screenshot of the window at an output scale of 2 is sharp at device pixels.

usage: sway_sharp.py SHOT REFERENCE ASPECT(0|1)

Sharp means: only the colours of the headless picture REFERENCE and of the border band (the
screenshot's corner) appear, so nothing was blended; every run of one colour along a row starts at
an even column, as the picture's pixels are two device pixels wide; and the picture's rows are
spread over device pixel rows: with the 4:3 correction (ASPECT 1) some picture rows get three
device rows, which a picture drawn in points and doubled by the compositor could not show, and
without it every run of rows is even. Exit status 0 when sharp; what was found goes to standard
output.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from compare_screen import read_ppm  # noqa: E402


def main():
    shot_path, reference_path, aspect = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
    width, height, shot = read_ppm(shot_path)
    _, _, reference = read_ppm(reference_path)
    allowed = {reference[i:i + 3] for i in range(0, len(reference), 3)} | {shot[0:3]}
    stride = width * 3
    rows = [shot[y * stride:(y + 1) * stride] for y in range(height)]
    # Rows equal to the one above add nothing: only where the picture changes is looked at.
    changes = [y for y in range(height) if y == 0 or rows[y] != rows[y - 1]]
    blended = set()
    odd_columns = 0
    for y in changes:
        row = rows[y]
        for x in range(width):
            pixel = row[x * 3:x * 3 + 3]
            if pixel not in allowed:
                blended.add(pixel)
            elif x % 2 == 1 and pixel != row[x * 3 - 3:x * 3]:
                odd_columns += 1
    runs = [b - a for a, b in zip(changes, changes[1:] + [height])]
    odd_runs = sum(1 for run in runs if run % 2)
    print(f"{len(blended)} foreign colours, {odd_columns} colour changes at odd columns, "
          f"{odd_runs} of {len(runs)} runs of rows odd")
    spread = odd_runs > 0 if aspect else odd_runs == 0
    return 0 if not blended and odd_columns == 0 and spread else 1


if __name__ == "__main__":
    sys.exit(main())
