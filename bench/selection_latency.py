#!/usr/bin/python3
"""Times the selection's conversion in place on X11, ROUNDS times: a Qt text field (FIELD, the
tests' qt_text_field) shows a French line with a part selected, this program holds the
CLIPBOARD with a text of its own, presses Super+Ctrl+K through XTest with the field focused, and
times the field's change (its text printed on a pipe) and the clipboard given back (the second
change of owner after the press, watched through XFixes). Checks that the clipboard holds the
text again. Prints each round in ms, then the medians.
Usage: selection_latency.py FIELD ROUNDS"""
import os
import select
import statistics
import subprocess
import sys
import time

from Xlib import X, XK, Xatom, display
from Xlib.ext import xfixes, xtest
from Xlib.protocol import event

field_program, rounds = sys.argv[1], int(sys.argv[2])
screen = display.Display()
screen.xfixes_query_version()
root = screen.screen().root
window = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
clipboard = screen.intern_atom("CLIPBOARD")
targets = screen.intern_atom("TARGETS")
utf8 = screen.intern_atom("UTF8_STRING")
mine = "Presse-papiers d'avant".encode()
screen.xfixes_select_selection_input(root, clipboard, xfixes.XFixesSetSelectionOwnerNotifyMask)


def serve(request):
    if request.target == targets:
        request.requestor.change_property(request.property, Xatom.ATOM, 32, [targets, utf8])
        prop = request.property
    elif request.target == utf8:
        request.requestor.change_property(request.property, utf8, 8, mine)
        prop = request.property
    else:
        prop = X.NONE
    request.requestor.send_event(event.SelectionNotify(time=request.time, requestor=request.requestor,
                                                       selection=request.selection, target=request.target,
                                                       property=prop))
    screen.flush()


def pump(until, deadline, extra=()):
    """Serves requests and hands other events to `until` until it says done; False at the deadline."""
    while True:
        while screen.pending_events():
            got = screen.next_event()
            if got.type == X.SelectionRequest:
                serve(got)
            elif until(got):
                return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        ready, _, _ = select.select([screen.fileno(), *extra], [], [], left)
        for source in ready:
            if source in extra and until(source):
                return True


def is_owner_change(got):
    return type(got).__name__ == "SetSelectionOwnerNotify"


def key(name, down):
    xtest.fake_input(screen, X.KeyPress if down else X.KeyRelease, screen.keysym_to_keycode(XK.string_to_keysym(name)))


replaced, given_back = [], []
for round_ in range(rounds):
    field = subprocess.Popen([field_program, "Début — café à Noël — fin", "8", "12"], stdout=subprocess.PIPE)
    found = ""
    for _ in range(200):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Champ Qt$"], capture_output=True,
                               text=True).stdout.split()
        if found:
            break
        time.sleep(0.02)
    subprocess.run(["xdotool", "windowactivate", "--sync", found[0]], capture_output=True)
    time.sleep(0.3)
    window.set_selection_owner(clipboard, X.CurrentTime)
    screen.sync()
    pump(lambda got: is_owner_change(got) and getattr(got.owner, "id", got.owner) == window.id, time.monotonic() + 2)
    for name in ("Super_L", "Control_L", "k"):
        key(name, True)
    screen.flush()
    start = time.monotonic()
    for name in ("k", "Control_L", "Super_L"):
        key(name, False)
    screen.flush()
    text_at = back_at = None
    owners = 0
    line = b""

    def watch(got):
        global text_at, back_at, owners, line
        if got is field.stdout.fileno() or got == field.stdout.fileno():
            line += os.read(field.stdout.fileno(), 4096)
            if b"cafe a Noel" in line and text_at is None:
                text_at = time.monotonic()
        elif is_owner_change(got):
            owners += 1
            if owners == 2:
                back_at = time.monotonic()
        return text_at is not None and back_at is not None

    pump(watch, start + 10, extra=(field.stdout.fileno(),))
    field.kill()
    field.wait()
    held = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True).stdout
    if text_at is None or back_at is None or held != mine:
        print(f"round {round_}: text replaced {text_at is not None}, clipboard back {held == mine}")
        continue
    replaced.append((text_at - start) * 1000)
    given_back.append((back_at - start) * 1000)
    print(f"round {round_}: text replaced {replaced[-1]:.0f} ms, clipboard back {given_back[-1]:.0f} ms")
if replaced:
    print(f"{len(replaced)} of {rounds} rounds: text replaced median {statistics.median(replaced):.0f} ms "
          f"(fastest {min(replaced):.0f}, slowest {max(replaced):.0f}); clipboard back median "
          f"{statistics.median(given_back):.0f} ms (fastest {min(given_back):.0f}, slowest {max(given_back):.0f})")
