#!/usr/bin/python3
"""Owns the X11 clipboard with the given targets, as another program would, until another
program takes it:
x11_offer.py [--files] [--drop-first N] [--at-owners-time] [--incr BYTES [--die-after|--stall-after PIECES]]
             TARGET VALUE...

A VALUE is sent as its bytes, invalid UTF-8 included; with --files, each VALUE names the file
whose content is sent. With
--incr, a value longer than BYTES goes in pieces of BYTES (the INCR protocol); with
--die-after, the owner exits after sending that many pieces, as a program that crashes does;
with --stall-after, it stops sending but stays, as a program that hangs does. With --drop-first,
the first N requests for its list of targets go unanswered, as with an owner that serves one
reader at a time and drops what comes meanwhile (xclip does). With --at-owners-time, it takes the
clipboard with the time the owner before it took it with, as its TIMESTAMP gives it, as a
clipboard manager that takes over with the time of the change it saw does."""
import os
import sys
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

arguments = sys.argv[1:]
piece_size = die_after = stall_after = None
drop_first = 0
from_files = False
at_owners_time = False
while arguments and arguments[0].startswith("--"):
    option = arguments.pop(0)
    if option == "--files":
        from_files = True
    elif option == "--incr":
        piece_size = int(arguments.pop(0))
    elif option == "--die-after":
        die_after = int(arguments.pop(0))
    elif option == "--stall-after":
        stall_after = int(arguments.pop(0))
    elif option == "--drop-first":
        drop_first = int(arguments.pop(0))
    elif option == "--at-owners-time":
        at_owners_time = True


def content(value):
    if from_files:
        with open(value, "rb") as file:
            return file.read()
    return os.fsencode(value)


screen = display.Display()
window = screen.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
clipboard = screen.intern_atom("CLIPBOARD")
targets = screen.intern_atom("TARGETS")
incr = screen.intern_atom("INCR")
values = {screen.intern_atom(name): content(value) for name, value in zip(arguments[0::2], arguments[1::2])}


def owners_time():
    timestamp = screen.intern_atom("TIMESTAMP")
    window.convert_selection(clipboard, timestamp, timestamp, X.CurrentTime)
    screen.flush()
    while True:
        answer = screen.next_event()
        if answer.type == X.SelectionNotify and answer.property != X.NONE:
            return window.get_full_property(timestamp, X.AnyPropertyType).value[0]
        if answer.type == X.SelectionNotify:
            sys.exit("the owner gave no TIMESTAMP")


window.set_selection_owner(clipboard, owners_time() if at_owners_time else X.CurrentTime)
screen.flush()
print("ready", flush=True)
transfers = {}  # (requestor id, property) -> [requestor, type, bytes left]; a view, so no piece copies the rest
pieces_sent = 0
while True:
    request = screen.next_event()
    if request.type == X.SelectionClear:
        break
    if request.type == X.PropertyNotify and request.state == X.PropertyDelete:
        key = (request.window.id, request.atom)
        if key not in transfers:
            continue
        requestor, type_, left = transfers[key]
        piece, left = left[:piece_size], left[piece_size:]
        requestor.change_property(request.atom, type_, 8, bytes(piece))
        screen.flush()
        if not piece:
            del transfers[key]
            continue
        transfers[key][2] = left
        pieces_sent += 1
        if die_after is not None and pieces_sent >= die_after:
            os._exit(0)
        if stall_after is not None and pieces_sent >= stall_after:
            time.sleep(3600)
        continue
    if request.type != X.SelectionRequest:
        continue
    if request.target == targets and drop_first > 0:
        drop_first -= 1
        continue
    property_ = request.property or request.target
    if request.target == targets:
        request.requestor.change_property(property_, Xatom.ATOM, 32, [targets] + list(values))
    elif request.target in values and piece_size is not None and len(values[request.target]) > piece_size:
        request.requestor.change_attributes(event_mask=X.PropertyChangeMask)
        request.requestor.change_property(property_, incr, 32, [len(values[request.target])])
        transfers[(request.requestor.id, property_)] = [request.requestor, request.target,
                                                        memoryview(values[request.target])]
    elif request.target in values:
        request.requestor.change_property(property_, request.target, 8, values[request.target])
    else:
        property_ = X.NONE
    reply = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                  target=request.target, property=property_)
    request.requestor.send_event(reply)
    screen.flush()
