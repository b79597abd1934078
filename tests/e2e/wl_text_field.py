#!/usr/bin/python3
"""A text field of a native Wayland program (GTK 3), for the conversion of a selection in place.

Usage: wl_text_field.py TEXT START END OUT
Shows TEXT, selects the characters START to END once the field has the keyboard, then writes
"ready" to OUT.ready; writes the field's whole text to OUT each time it changes, and "focus in"
and "focus out" on standard output as the field gets and loses the keyboard.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

text, start, end, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]

window = Gtk.Window(title="Champ de texte")
window.set_default_size(600, 200)
view = Gtk.TextView()
buffer = view.get_buffer()
buffer.set_text(text)
window.add(view)


def save(*_):
    with open(out, "w", encoding="utf-8") as file:
        file.write(buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True))


def select():
    buffer.select_range(buffer.get_iter_at_offset(start), buffer.get_iter_at_offset(end))
    with open(out + ".ready", "w", encoding="utf-8") as file:
        file.write("ready\n")
    return False


# A selection made before the window has the keyboard is dropped at once under mutter (GTK offers
# it as the primary selection, which mutter refuses a window without the keyboard).
selected = False


def focused(*_):
    global selected
    print("focus in", flush=True)
    if not selected:
        selected = True
        GLib.idle_add(select)
    return False


def unfocused(*_):
    print("focus out", flush=True)
    return False


buffer.connect("changed", save)
view.connect("focus-in-event", focused)
view.connect("focus-out-event", unfocused)
window.connect("destroy", Gtk.main_quit)
save()
window.show_all()
view.grab_focus()
Gtk.main()
