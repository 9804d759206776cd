#!/usr/bin/env python3
"""The processes connected to the X display DISPLAY names, one process id a line, as the X server
itself knows them (its X-Resource extension), whether or not they made a window.

Usage: x_clients.py
"""
from Xlib import display
from Xlib.ext import res

reply = display.Display().res_query_client_ids([{"client": 0, "mask": res.LocalClientPIDMask}])
for client in reply.ids:
    if client.spec.mask & res.LocalClientPIDMask:
        print(client.value[0])
