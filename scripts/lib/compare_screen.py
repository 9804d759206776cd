#!/usr/bin/python3
"""Compares a screenshot of the window's client area with the headless PNG of the same screen.

usage: compare_screen.py SHOT REFERENCE SCALE ASPECT(0|1) [X,Y,W,H]

The window shows the 640 x 400 picture, 4:3-corrected when ASPECT is 1, at the largest whole
scale that fits its client area, centred; that scale must be SCALE. Each picture pixel is read at
the middle of the rows it covers (row y covers y x H / 400 up to (y + 1) x H / 400 of a picture
H rows high) and in every column it covers. Exit status 0 when every pixel
matches (those of the picture rectangle X,Y,W,H are left out when it is given); the count of
differing pixels and the first few go to standard output.
"""
import subprocess
import sys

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
    skip_x, skip_y, skip_w, skip_h = map(int, sys.argv[5].split(",")) if len(sys.argv) > 5 else (0, 0, 0, 0)
    width, height, shot = read_ppm(shot_path)
    ref_width, ref_height, reference = read_ppm(reference_path)
    if (ref_width, ref_height) != (640, 400):
        print(f"reference is {ref_width}x{ref_height}, not 640x400")
        return 2
    fits = min(width // 640, height // (480 if aspect else 400))
    if fits != scale:
        print(f"a {width}x{height} window shows scale {fits}, not {scale}")
        return 2
    picture_height = (480 if aspect else 400) * scale
    left = (width - 640 * scale) // 2
    top = (height - picture_height) // 2
    wrong = []
    for y in range(400):
        # The middle of the pixel rows that the window gives picture row y.
        row = top + (y * picture_height // 400 + (y + 1) * picture_height // 400 - 1) // 2
        for x in range(640):
            if skip_x <= x < skip_x + skip_w and skip_y <= y < skip_y + skip_h:
                continue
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
