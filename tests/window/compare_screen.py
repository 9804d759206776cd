#!/usr/bin/python3
"""Compares a screenshot of the window's client area with the headless PNG of the same screen.

usage: compare_screen.py SHOT REFERENCE SCALE ASPECT(0|1)

The window shows the 640 x 400 picture at SCALE, 4:3-corrected when ASPECT is 1, inside a border
band of 16 pixels per unit of scale. Each picture pixel is read at the middle of the rows it covers
and in every column it covers. Exit status 0 when every pixel matches; the count of differing
pixels and the first few go to standard output.
"""
import subprocess
import sys

BAND = 16


def read_ppm(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6 header: magic, width, height, maxval, each followed by whitespace.
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    assert fields[0] == b"P6", fields[0]
    return int(fields[1]), int(fields[2]), data[pos:]


def main():
    shot_path, reference_path, scale, aspect = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1"
    width, height, shot = read_ppm(shot_path)
    ref_width, ref_height, reference = read_ppm(reference_path)
    if (ref_width, ref_height) != (640, 400):
        print(f"reference is {ref_width}x{ref_height}, not 640x400")
        return 2
    picture_height = (480 if aspect else 400) * scale
    if (width, height) != (scale * (640 + 2 * BAND), picture_height + 2 * BAND * scale):
        print(f"screenshot is {width}x{height}, not the window's size")
        return 2
    left = top = BAND * scale
    wrong = []
    for y in range(400):
        row = top + (2 * y + 1) * picture_height // 800
        for x in range(640):
            want = reference[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]
            for dx in range(scale):
                offset = (row * width + left + x * scale + dx) * 3
                if shot[offset:offset + 3] != want:
                    wrong.append((x, y))
                    break
    print(f"{len(wrong)} picture pixels differ" + (f", first at {wrong[:5]}" if wrong else ""))
    return 0 if not wrong else 1


if __name__ == "__main__":
    sys.exit(main())
