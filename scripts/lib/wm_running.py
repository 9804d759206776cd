#!/usr/bin/python3
"""Exit status 0 when a window manager runs on the display: it alone may redirect the root
window's configure requests, so asking for that redirection fails while one runs."""
import sys

from Xlib import X, display, error


def main():
    d = display.Display()
    caught = error.CatchError(error.BadAccess)
    d.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask, onerror=caught)
    d.sync()
    return 0 if caught.get_error() else 1


if __name__ == "__main__":
    sys.exit(main())
