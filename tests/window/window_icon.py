#!/usr/bin/python3
"""Checks the X window WID's class and icon: WM_CLASS must name the desktop entry (zelto-race) and
_NET_WM_ICON must hold the picture of ICON_PNG, pixel for pixel, fully opaque.

Usage: window_icon.py WID ICON_PNG"""
import os
import sys

from Xlib import Xatom, display

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "package"))
from png_pixels import read_png  # noqa: E402


def main(wid, icon_path):
    d = display.Display()
    window = d.create_resource_object("window", int(wid))
    failures = 0
    wm_class = window.get_wm_class()
    if wm_class and wm_class[1] == "zelto-race":
        print(f"WM_CLASS {wm_class}")
    else:
        print(f"FAIL WM_CLASS {wm_class}, wanted the class zelto-race")
        failures += 1

    prop = window.get_full_property(d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
    width, height, rows = read_png(icon_path)
    if prop is None or len(prop.value) < 2:
        print("FAIL _NET_WM_ICON: not set")
        return failures + 1
    values = list(prop.value)
    shown_width, shown_height = values[0], values[1]
    argb = values[2:2 + shown_width * shown_height]
    expected = [0xFF000000 | (r << 16) | (g << 8) | b for row in rows for r, g, b in row]
    if (shown_width, shown_height) == (width, height) and argb == expected:
        print(f"_NET_WM_ICON: {width} x {height}, the installed {os.path.basename(os.path.dirname(os.path.dirname(icon_path)))} icon")
    else:
        print(f"FAIL _NET_WM_ICON: {shown_width} x {shown_height}, not the picture of {icon_path}")
        failures += 1
    return failures


if __name__ == "__main__":
    sys.exit(1 if main(*sys.argv[1:]) else 0)
