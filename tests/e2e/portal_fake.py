#!/usr/bin/python3
# A desktop portal with global shortcuts as GNOME's, KDE Plasma 6's and the newer portals make
# them: CreateSession makes the session only (the shortcuts it is given are ignored),
# ListShortcuts tells the keys the desktop's settings hold for the program, and BindShortcuts
# gives keys to the shortcuts it does not know yet, or refuses.
#
# portal_fake.py LOG [--listed ID=DESCRIPTION]... [--refuse] [--session-answer CODE] [--version-error NAME]
#                  [--bound FILE]
#   LOG              each method called is written there, one a line
#   --bound          each shortcut id BindShortcuts is given is written to FILE, one a line
#   --listed         a shortcut the settings already hold, with its key's description (empty: none)
#   --refuse         BindShortcuts answers 2, as a portal that failed
#   --session-answer CreateSession answers CODE and makes no session: 1 as a user who cancels,
#                    2 as a back end that cannot serve this session (KDE's outside Plasma)
#   --version-error  the question for the interface's version fails with the D-Bus error NAME
#
# The test presses a key with Press(ID, RELEASE) on /fake, interface org.zumaro.FakePortal: the
# portal emits Activated for that shortcut of the latest session, then Deactivated if RELEASE;
# Hold(ID, SECONDS) holds it down.
import sys
import time

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.GlobalShortcuts"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "a(sa{sv})"

log_path = sys.argv[1]
listed = {}
refuse = False
session_answer = 0
version_error = None
bound_path = None
arguments = iter(sys.argv[2:])
for argument in arguments:
    if argument == "--listed":
        shortcut_id, _, description = next(arguments).partition("=")
        listed[shortcut_id] = description
    elif argument == "--refuse":
        refuse = True
    elif argument == "--session-answer":
        session_answer = int(next(arguments))
    elif argument == "--version-error":
        version_error = next(arguments)
    elif argument == "--bound":
        bound_path = next(arguments)
    else:
        sys.exit("portal_fake.py: unknown argument " + argument)

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()


def record(method):
    with open(log_path, "a") as log:
        log.write(method + "\n")


def caller_name(sender):
    return sender[1:].replace(".", "_")


def shortcut_list(ids):
    return dbus.Array([(i, {"trigger_description": listed[i]}) for i in ids if i in listed], signature="(sa{sv})")


def respond(sender, token, code, results):
    """Answers a request a moment after the method returned its handle, as the portal does."""
    path = "%s/request/%s/%s" % (PATH, caller_name(sender), token)

    def send():
        signal = dbus.lowlevel.SignalMessage(path, "org.freedesktop.portal.Request", "Response")
        signal.append(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"))
        bus.send_message(signal)
        return False

    GLib.timeout_add(50, send)
    return dbus.ObjectPath(path)


class Session(dbus.service.Object):
    def __init__(self, path):
        super().__init__(bus, path)
        self.path = path

    @dbus.service.method("org.freedesktop.portal.Session", in_signature="", out_signature="")
    def Close(self):
        record("Close")
        sessions.remove(self.path)
        self.remove_from_connection()


sessions = []


class Portal(dbus.service.Object):
    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if version_error is not None:
            raise dbus.exceptions.DBusException("the fake portal fails", name=version_error)
        if interface == PORTAL and name == "version":
            return dbus.UInt32(1, variant_level=1)
        raise dbus.exceptions.DBusException("no property " + name, name="org.freedesktop.DBus.Error.InvalidArgs")

    @dbus.service.method(PORTAL, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender):
        record("CreateSession")
        if session_answer != 0:
            return respond(sender, options["handle_token"], session_answer, {})
        path = "%s/session/%s/%s" % (PATH, caller_name(sender), options["session_handle_token"])
        Session(path)
        sessions.append(path)
        return respond(sender, options["handle_token"], 0, {"session_handle": dbus.String(path, variant_level=1)})

    @dbus.service.method(PORTAL, in_signature="oa{sv}", out_signature="o", sender_keyword="sender")
    def ListShortcuts(self, session, options, sender):
        record("ListShortcuts")
        return respond(sender, options["handle_token"], 0, {"shortcuts": shortcut_list(listed)})

    @dbus.service.method(PORTAL, in_signature="o" + SHORTCUTS + "sa{sv}", out_signature="o", sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
        record("BindShortcuts")
        if refuse:
            return respond(sender, options["handle_token"], 2, {})
        for shortcut_id, properties in shortcuts:
            if bound_path is not None:
                with open(bound_path, "a") as bound:
                    bound.write(str(shortcut_id) + "\n")
            listed.setdefault(str(shortcut_id), str(properties.get("preferred_trigger", "")))
        return respond(sender, options["handle_token"], 0,
                       {"shortcuts": shortcut_list([str(i) for i, _ in shortcuts])})

    @dbus.service.signal(PORTAL, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.signal(PORTAL, signature="osta{sv}")
    def Deactivated(self, session, shortcut_id, timestamp, options):
        pass


# On an object of its own, so that the portal's object offers only what a portal does.
class Keyboard(dbus.service.Object):
    @dbus.service.method("org.zumaro.FakePortal", in_signature="sb", out_signature="")
    def Press(self, shortcut_id, release):
        session = dbus.ObjectPath(sessions[-1])
        stamp = dbus.UInt64(int(time.monotonic() * 1000))
        portal.Activated(session, shortcut_id, stamp, dbus.Dictionary({}, signature="sv"))
        if release:
            portal.Deactivated(session, shortcut_id, stamp, dbus.Dictionary({}, signature="sv"))

    # The key held down for SECONDS, as a keyboard repeats it: again after half a second, then
    # every 40 ms; no release is told.
    @dbus.service.method("org.zumaro.FakePortal", in_signature="sd", out_signature="")
    def Hold(self, shortcut_id, seconds):
        end = time.monotonic() + seconds
        self.Press(shortcut_id, False)

        def repeat():
            self.Press(shortcut_id, False)
            return time.monotonic() < end

        def start_repeating():
            GLib.timeout_add(40, repeat)
            return False

        GLib.timeout_add(500, start_repeating)


portal = Portal(bus, PATH)
Keyboard(bus, "/fake")
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
GLib.MainLoop().run()
