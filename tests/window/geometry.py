#!/usr/bin/python3
"""Prints where window ARGV[1] (an X window id) is: its own inside and the window manager's frame
around it, each as X Y WIDTH HEIGHT on the screen, on one line: CLIENT... FRAME..."""
import sys

from Xlib import display


def main():
    d = display.Display()
    root = d.screen().root
    window = d.create_resource_object("window", int(sys.argv[1]))
    geometry = window.get_geometry()
    inside = root.translate_coords(window, 0, 0)
    # The frame: the window's ancestor just below the root.
    frame = window
    while True:
        parent = frame.query_tree().parent
        if parent.id == root.id:
            break
        frame = parent
    frame_geometry = frame.get_geometry()
    print(inside.x, inside.y, geometry.width, geometry.height,
          frame_geometry.x, frame_geometry.y, frame_geometry.width, frame_geometry.height)
    return 0


if __name__ == "__main__":
    sys.exit(main())
