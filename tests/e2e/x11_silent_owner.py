#!/usr/bin/python3
"""Takes the X11 clipboard and never answers for it, as a hung program does, for SECONDS, then
goes away: x11_silent_owner.py SECONDS"""
import sys
import time

from Xlib import X, display

screen = display.Display()
window = screen.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
window.set_selection_owner(screen.intern_atom("CLIPBOARD"), X.CurrentTime)
screen.sync()
print("ready", flush=True)
time.sleep(float(sys.argv[1]))
