#!/usr/bin/env bash
# Drives the real zumaro window on GNOME's Wayland session as its users run it: a headless
# mutter with the XWayland it starts, the window on X11 there, and the clipboard through
# XWayland, which mutter keeps in step with the Wayland one. The other programs are Wayland ones:
# wl-copy and wl-paste, and a GTK text field (zenity) in which the keys are typed, copying and
# pasting while it has the focus. Usage: gnome_clipboard.sh ZUMARO
set -u
zumaro=$1
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/gnome_session.sh"
load_facts "$zumaro"
use_own_gnome_desktop || exit 1
start_gnome_session || exit 1

# The X11 window that has the focus, as the window manager tells it: 0x0 while a Wayland
# window has it.
active_window() { xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null | sed 's/.*# //'; }

# Gives window $1 the focus and types the keys after it there, through mutter's keyboard.
press_in() {
  local window=$1 id
  id=$(printf '0x%x' "$window")
  shift
  for _ in $(seq 60); do
    xdotool windowactivate "$window" 2>/dev/null
    [ "$(active_window)" = "$id" ] && break
    sleep 0.05
  done
  local key
  for key in "$@"; do gnome_key "$key"; done
}

wl_copy "@]}Élève à Noël"
start_zumaro
check "the window opens on XWayland" yes "$([ -n "$window" ] && echo yes)"
check "a prefixed text on the Wayland clipboard is converted at start" "Eleve a Noel" \
  "$(await_wayland_clipboard "Eleve a Noel" 3)"

# GNOME 43 has no portal for global shortcuts: said on standard error alone, with the way out.
check "no portal for the global shortcut is said on standard error" yes \
  "$(await_output yes 5 sh -c "grep -q \"no desktop portal for global shortcuts .*: bind Meta+Shift+K to 'zumaro --kill'\" '$work/zumaro.log' && echo yes")"
check "and in no box" 0 "$(count_windows "$kApplicationTitle")"

# A message written in a Wayland program, which keeps the focus: copied with Ctrl+C there,
# converted by the window that does not have the focus, and pasted back with Ctrl+V. zenity
# prints what its field holds when Return is pressed.
GDK_BACKEND=wayland GSETTINGS_BACKEND=memory zenity --entry --title=Courrier --entry-text="@]}Ça coûte 3 × 4 €" \
  >"$work/zenity.out" 2>"$work/zenity.log" &
started_pids+=($!)
# mutter gives a new window the focus or not, depending on which window had it; Alt+Tab hands it
# from zumaro's (which keeps off the list) to zenity's. Until zenity's field is there, Ctrl+C
# copies nothing, so it is pressed again until the clipboard changes.
copy_in_zenity() {
  local now
  for _ in $(seq 20); do
    [ "$(active_window)" = 0x0 ] || gnome_key alt+tab
    gnome_key ctrl+a
    gnome_key ctrl+c
    now=$(await_wayland_clipboard "$1" 1)
    [ "$now" == "$1" ] && break
  done
  printf '%s' "$now"
}
check "a prefixed copy made with Ctrl+C in a Wayland program is converted" "Ca coute 3 X 4 €" \
  "$(copy_in_zenity "Ca coute 3 X 4 €")"
check "while zumaro's window does not have the focus" 0x0 "$(active_window)"
gnome_key ctrl+a
gnome_key ctrl+v
gnome_key return
check "and Ctrl+V pastes the converted text there" "Ca coute 3 X 4 €" "$(await_output "Ca coute 3 X 4 €" 5 cat "$work/zenity.out")"

# The key a user binds in GNOME's settings runs `zumaro --kill`: the command, handed to the
# running window.
timeout 20 "$zumaro" --kill
check "zumaro --kill ends with status 0" 0 "$?"
check "and runs Unkill on the Wayland clipboard" "Ça coûte 3 × 4 €" "$(await_wayland_clipboard "Ça coûte 3 × 4 €" 3)"
timeout 20 "$zumaro" --kill
check "and Kill" "Ca coute 3 X 4 €" "$(await_wayland_clipboard "Ca coute 3 X 4 €" 3)"
wl_copy "Second message, déjà écrit"
timeout 20 "$zumaro" --kill
check "a copy made after Kill is what --kill converts next" "Second message, deja ecrit" \
  "$(await_wayland_clipboard "Second message, deja ecrit" 3)"
timeout 20 "$zumaro" --kill
check "and restores" "Second message, déjà écrit" "$(await_wayland_clipboard "Second message, déjà écrit" 3)"

# Alt+K in the window, typed through mutter's keyboard into XWayland.
press_in "$window" alt+k
check "Alt+K converts once the window has the focus" "Second message, deja ecrit" \
  "$(await_wayland_clipboard "Second message, deja ecrit" 3)"

wl_copy "Noël sans préfixe"
sleep 1.5
check "a plain copy is left alone" "Noël sans préfixe" "$(wl_paste)"

checks_summary
