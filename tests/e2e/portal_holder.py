#!/usr/bin/python3
# Holds a global shortcut through the desktop portal, as another program would, until ended:
# portal_holder.py TRIGGER (such as SHIFT+LOGO+k). Prints "bound TRIGGER_DESCRIPTION" once the
# portal has answered, then "pressed" at each press.
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = dbus.Interface(bus.get_object("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop"),
                        "org.freedesktop.portal.GlobalShortcuts")
sender = bus.get_unique_name()[1:].replace(".", "_")
loop = GLib.MainLoop()


def on_response(code, results):
    for shortcut_id, properties in results.get("shortcuts", []):
        if shortcut_id == "held":
            print("bound", properties.get("trigger_description", ""), flush=True)
            return
    print("refused", int(code), flush=True)
    loop.quit()


bus.add_signal_receiver(on_response, signal_name="Response", dbus_interface="org.freedesktop.portal.Request",
                        path="/org/freedesktop/portal/desktop/request/%s/holder" % sender)
bus.add_signal_receiver(lambda session, shortcut_id, timestamp, options: shortcut_id == "held" and print("pressed", flush=True),
                        signal_name="Activated", dbus_interface="org.freedesktop.portal.GlobalShortcuts")
shortcuts = dbus.Array([("held", {"description": "Held", "preferred_trigger": sys.argv[1]})], signature="(sa{sv})")
portal.CreateSession({"handle_token": "holder", "session_handle_token": "holder", "shortcuts": shortcuts})
loop.run()
