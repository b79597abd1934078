#!/usr/bin/python3
"""Copies a prefixed text to the X11 CLIPBOARD, ROUNDS times, as another program would, and
times each copy until the clipboard holds the converted text, watching the clipboard's changes
of owner itself (XFixes): no program is started inside the figure. Serves its own copy to
whoever asks, Zumaro included. Prints each time in ms, then the median.
Usage: x11_copy_latency.py ROUNDS"""
import select
import statistics
import sys
import time

from Xlib import X, Xatom, display
from Xlib.ext import xfixes
from Xlib.protocol import event

rounds = int(sys.argv[1])
screen = display.Display()
screen.xfixes_query_version()
root = screen.screen().root
window = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
clipboard = screen.intern_atom("CLIPBOARD")
targets = screen.intern_atom("TARGETS")
utf8 = screen.intern_atom("UTF8_STRING")
mime = screen.intern_atom("text/plain;charset=utf-8")
received = screen.intern_atom("ZUMARO_LATENCY")
screen.xfixes_select_selection_input(root, clipboard, xfixes.XFixesSetSelectionOwnerNotifyMask)
offered = b""


def serve(request):
    if request.target == targets:
        value, kind, size = [targets, utf8, mime], Xatom.ATOM, 32
    elif request.target in (utf8, mime):
        value, kind, size = offered, request.target, 8
    else:
        value = None
    prop = request.property if request.property != X.NONE else request.target
    if value is None:
        prop = X.NONE
    else:
        request.requestor.change_property(prop, kind, size, value)
    request.requestor.send_event(event.SelectionNotify(time=request.time, requestor=request.requestor,
                                                       selection=request.selection, target=request.target,
                                                       property=prop))
    screen.flush()


def next_event(deadline):
    """The next event, serving the requests for the copy meanwhile; None at the deadline."""
    while True:
        while screen.pending_events():
            got = screen.next_event()
            if got.type == X.SelectionRequest:
                serve(got)
            else:
                return got
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        select.select([screen.fileno()], [], [], left)


def paste(deadline):
    window.convert_selection(clipboard, utf8, received, X.CurrentTime)
    screen.flush()
    while (got := next_event(deadline)) is not None:
        if got.type == X.SelectionNotify and got.property == received:
            return window.get_full_property(received, X.AnyPropertyType).value.decode("utf-8", "replace")
        if got.type == X.SelectionNotify:
            return None
    return None


times = []
for round in range(1, rounds + 1):
    offered = f"@]}}Élève n°{round}".encode()
    expected = f"Eleve n°{round}"
    started = time.monotonic()
    window.set_selection_owner(clipboard, X.CurrentTime)
    screen.flush()
    deadline = started + 3
    taken = None
    while (got := next_event(deadline)) is not None:
        if type(got).__name__ == "SetSelectionOwnerNotify" and getattr(got.owner, "id", got.owner) != window.id:
            taken = time.monotonic()
            break
    now = paste(time.monotonic() + 3) if taken else None
    if now != expected:
        print(f"round {round}: not converted ({now!r})", file=sys.stderr)
    else:
        times.append((taken - started) * 1000)
        print(f"{times[-1]:.1f}")
    time.sleep(0.2)
if times:
    print(f"rounds: {len(times)}, median: {statistics.median(times):.1f} ms, fastest: {min(times):.1f} ms, "
          f"slowest: {max(times):.1f} ms")
sys.exit(0 if len(times) == rounds else 1)
