#!/usr/bin/env python3
"""Prints "taken" each time a program takes the X11 CLIPBOARD, as XFixes tells it, after a
"ready" line once it listens. Usage: x11_clipboard_owners.py"""
from Xlib import display
from Xlib.ext import xfixes

screen = display.Display()
screen.xfixes_query_version()
clipboard = screen.intern_atom("CLIPBOARD")
screen.xfixes_select_selection_input(screen.screen().root, clipboard, xfixes.XFixesSetSelectionOwnerNotifyMask)
screen.sync()
print("ready", flush=True)
while True:
    event = screen.next_event()
    if type(event).__name__ == "SetSelectionOwnerNotify":
        print("taken", flush=True)
