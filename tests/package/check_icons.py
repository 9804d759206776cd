"""The icons are the game's own horse: the 16-pixel icon holds exactly the figure that the race
draws at its start (from the program's `pixels` dump) in the colours of the program's `png`
picture, centred, and every larger icon is the 16-pixel one scaled by whole pixels.

Usage: check_icons.py PIXELS_DUMP RACE_PNG ICON_DIR
"""
import os
import sys

from png_pixels import read_png

LANE = 40  # the race course's lanes: horse k is drawn from row 40 k
RUNNER = 2  # the runners' colour number


def figure(points):
    """A set of points moved so that its bounding box starts at (0, 0), and the box's size."""
    left = min(x for x, _ in points)
    top = min(y for _, y in points)
    width = max(x for x, _ in points) - left + 1
    height = max(y for _, y in points) - top + 1
    return {(x - left, y - top) for x, y in points}, (left, top, width, height)


def main(dump_path, png_path, icon_dir):
    lines = [line.rstrip("\n") for line in open(dump_path, encoding="utf-8")]
    grid = [line for line in lines if len(line) == 320 and set(line) <= set("0123")]
    if len(grid) != 200:
        sys.exit(f"{dump_path}: {len(grid)} pixel rows, not 200")
    failures = 0

    # The five horses at the start: one figure, drawn by the game's turtle string.
    horses = []
    for k in range(5):
        points = {(x, y) for y in range(LANE * k, LANE * (k + 1)) for x in range(320) if grid[y][x] == str(RUNNER)}
        horses.append(figure(points))
    drawn = horses[0][0]
    if not drawn or any(shape != drawn for shape, _ in horses):
        sys.exit("the five horses at the start are not one figure")
    _, (left, top, _, _) = horses[1]
    _, _, picture = read_png(png_path)
    runner = picture[2 * top][2 * (left + min(x for x, y in drawn if y == 0))]
    background = picture[2 * (LANE + 20)][2 * 200]
    print(f"the horse: {len(drawn)} pixels in {horses[0][1][2]} x {horses[0][1][3]}, colour {runner} on {background}")

    icon_path = lambda size: os.path.join(icon_dir, "hicolor", f"{size}x{size}", "apps", "zelto-race.png")
    width, height, small = read_png(icon_path(16))
    colours = {pixel for row in small for pixel in row}
    if (width, height) != (16, 16) or not colours <= {runner, background}:
        print(f"FAIL 16x16: {width} x {height}, colours {sorted(colours)}")
        failures += 1
    shape, (ileft, itop, iwidth, iheight) = figure({(x, y) for y in range(16) for x in range(16) if small[y][x] == runner})
    margins = (ileft, 16 - ileft - iwidth, itop, 16 - itop - iheight)
    if shape != drawn:
        print("FAIL 16x16: the figure is not the horse the race draws")
        failures += 1
    elif abs(margins[0] - margins[1]) > 1 or abs(margins[2] - margins[3]) > 1:
        print(f"FAIL 16x16: the horse is not centred (margins left, right, top, bottom {margins})")
        failures += 1
    else:
        print(f"16x16: the race's horse, centred (margins {margins})")

    for size in (32, 48, 64, 128, 256):
        width, height, rows = read_png(icon_path(size))
        factor = size // 16
        scaled = (width, height) == (size, size) and all(
            rows[y][x] == small[y // factor][x // factor] for y in range(size) for x in range(size))
        print(f"{size}x{size}: {'the 16-pixel icon scaled by ' + str(factor) if scaled else 'FAIL: not the 16-pixel icon scaled'}")
        failures += not scaled
    return failures


if __name__ == "__main__":
    sys.exit(1 if main(*sys.argv[1:]) else 0)
