#!/usr/bin/python3
"""Owns the X11 clipboard with the given targets, as a password manager would, until another
program takes it: x11_offer.py TARGET VALUE [TARGET VALUE]..."""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

offers = dict(zip(sys.argv[1::2], sys.argv[2::2]))
screen = display.Display()
window = screen.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clipboard = screen.intern_atom("CLIPBOARD")
targets = screen.intern_atom("TARGETS")
values = {screen.intern_atom(name): value.encode() for name, value in offers.items()}
window.set_selection_owner(clipboard, X.CurrentTime)
screen.flush()
print("ready", flush=True)
while True:
    request = screen.next_event()
    if request.type == X.SelectionClear:
        break
    if request.type != X.SelectionRequest:
        continue
    property_ = request.property or request.target
    if request.target == targets:
        request.requestor.change_property(property_, Xatom.ATOM, 32, [targets] + list(values))
    elif request.target in values:
        request.requestor.change_property(property_, request.target, 8, values[request.target])
    else:
        property_ = X.NONE
    reply = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                  target=request.target, property=property_)
    request.requestor.send_event(reply)
    screen.flush()
