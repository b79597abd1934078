#!/usr/bin/env python3
"""Types keys into a headless mutter through its remote-desktop interface on the session bus.

A headless mutter's seat has no keyboard until a remote-desktop session has typed a key, and
Wayland programs cannot copy without one. This holds a session for as long as it runs: it prints "ready"
once the session has started, then reads lines "key super+shift+k" on standard input, presses the
keys in order and releases them in reverse, and prints "pressed super+shift+k"; "down KEYS" only
presses them, "up KEYS" only releases them (in reverse), printing "down KEYS" or "up KEYS". It ends at the end
of its input, or when mutter closes the session.
"""
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"

# X keysyms of the keys the tests press besides letters and digits, which are their own.
KEYSYMS = {
    "super": 0xFFEB,
    "shift": 0xFFE1,
    "ctrl": 0xFFE3,
    "alt": 0xFFE9,
    "return": 0xFF0D,
    "escape": 0xFF1B,
    "tab": 0xFF09,
    "space": 0x20,
    "f1": 0xFFBE,
}


def keysym(name):
    name = name.lower()
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and name.isascii() and name.isalnum():
        return ord(name)
    raise ValueError(f"no key named {name!r}")


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    remote = dbus.Interface(bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop"), SERVICE)
    session = dbus.Interface(bus.get_object(SERVICE, remote.CreateSession()), SESSION)
    loop = GLib.MainLoop()

    def closed():
        print("closed by mutter", file=sys.stderr, flush=True)
        loop.quit()

    session.connect_to_signal("Closed", closed)
    session.Start()
    # The seat gets its keyboard at the first key: a Shift, which types nothing.
    session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS["shift"]), True)
    session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS["shift"]), False)
    print("ready", flush=True)

    def type_keys(line):
        words = line.split()
        if len(words) != 2 or words[0] not in ("key", "down", "up"):
            print(f"not understood: {line!r}", file=sys.stderr, flush=True)
            return
        try:
            keys = [keysym(name) for name in words[1].split("+")]
        except ValueError as error:
            print(error, file=sys.stderr, flush=True)
            return
        if words[0] != "up":
            for key in keys:
                session.NotifyKeyboardKeysym(dbus.UInt32(key), True)
        if words[0] != "down":
            for key in reversed(keys):
                session.NotifyKeyboardKeysym(dbus.UInt32(key), False)
        print(f"{'pressed' if words[0] == 'key' else words[0]} {words[1]}", flush=True)

    def on_input(stream, condition):
        line = stream.readline()
        if not line:
            loop.quit()
            return False
        type_keys(line.strip())
        return True

    GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
    loop.run()
    try:
        session.Stop()
    except dbus.DBusException:
        pass  # mutter closed it already


if __name__ == "__main__":
    main()
