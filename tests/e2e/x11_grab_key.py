#!/usr/bin/env python3
"""Grabs a key on the root window as another program would, says whether it could ("grabbed"
or "refused") and prints "pressed" for each press it then receives.
Usage: x11_grab_key.py MODIFIERS KEYSYM, as in: x11_grab_key.py super+shift k"""
import sys

from Xlib import X, XK, display, error

MASKS = {"shift": X.ShiftMask, "control": X.ControlMask, "alt": X.Mod1Mask, "super": X.Mod4Mask}

modifiers = 0
for name in filter(None, sys.argv[1].split("+")):
    modifiers |= MASKS[name]
screen = display.Display()
root = screen.screen().root
keycode = screen.keysym_to_keycode(XK.string_to_keysym(sys.argv[2]))
refusal = error.CatchError(error.BadAccess)
root.grab_key(keycode, modifiers, False, X.GrabModeAsync, X.GrabModeAsync, onerror=refusal)
screen.sync()
print("refused" if refusal.get_error() else "grabbed", flush=True)
while True:
    event = screen.next_event()
    if event.type == X.KeyPress:
        print("pressed", flush=True)
