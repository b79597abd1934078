#!/usr/bin/python3
"""Asks a window's program whether it answers (_NET_WM_PING) every 50 ms for SECONDS, and
prints the longest wait for an answer: x11_ping.py WINDOW_ID SECONDS"""
import select
import sys
import time

from Xlib import X, display
from Xlib.protocol import event

screen = display.Display()
root = screen.screen().root
window = screen.create_resource_object("window", int(sys.argv[1], 0))
protocols = screen.intern_atom("WM_PROTOCOLS")
ping = screen.intern_atom("_NET_WM_PING")
# The program sends its answer to the root window.
root.change_attributes(event_mask=X.StructureNotifyMask)
end = time.monotonic() + float(sys.argv[2])
longest = 0.0
unanswered = 0
stamp = 0
while time.monotonic() < end:
    stamp += 1
    asked = time.monotonic()
    window.send_event(event.ClientMessage(window=window, client_type=protocols, data=(32, [ping, stamp, window.id, 0, 0])))
    screen.flush()
    answered = False
    while not answered and time.monotonic() - asked < 5:
        while screen.pending_events():
            reply = screen.next_event()
            if reply.type == X.ClientMessage and reply.data[1][1] == stamp:
                answered = True
        if not answered:
            select.select([screen.fileno()], [], [], 0.01)
    if not answered:
        unanswered += 1
    longest = max(longest, time.monotonic() - asked)
    time.sleep(0.05)
print(f"longest wait for the window's answer: {longest * 1000:.0f} ms ({unanswered} pings unanswered after 5 s)")
