#!/usr/bin/env bash
# The global shortcut through a desktop portal that ignores the shortcuts given with the
# session, as GNOME's, KDE Plasma 6's and the newer portals do (portal_fake.py, on a bus of the
# test's own): a key the desktop's settings already hold is taken as listed, without
# BindShortcuts, which would open a settings page or a dialog at every start; a key they do not
# know is bound once. The session is sway's, with an Xvfb display for the window; wl-copy and
# wl-paste are the other programs. Usage: portal_fake.sh ZUMARO
set -u
zumaro=$1
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
source "$here/wayland_session.sh"
source "$here/private_bus.sh"
load_facts "$zumaro"
use_own_desktop
start_x11_session 1280x1024 || exit 1
start_wayland_session || exit 1
# The shortcuts' ids for the default keys, Super+Shift+K and, since sway lets zumaro convert the
# selection in place, Super+Ctrl+K.
readonly kId="kill SHIFT+LOGO+k" kSelectionId="kill-selection CTRL+LOGO+k"

# The portal on the bus is the fake, started here.
start_private_bus || exit 1

start_portal() {  # start_portal ARGUMENTS OF portal_fake.py...
  : >"$work/calls"
  : >"$work/bound"
  /usr/bin/python3 "$here/portal_fake.py" "$work/calls" --bound "$work/bound" "$@" >"$work/portal.log" 2>&1 &
  portal_pid=$!
  started_pids+=("$portal_pid")
  await_output "(true,)" 10 has_owner org.freedesktop.portal.Desktop >/dev/null
}
# The portal's methods zumaro called, in order.
calls() { tr '\n' ' ' <"$work/calls"; }
# Waits for zumaro's calls to be $1, then a second more for one too many.
await_calls() {
  await_output "$1" 10 calls >/dev/null
  sleep 1
  calls
}
# The key goes down, and comes up again if $1 is true.
press() {
  gdbus call --session -d org.freedesktop.portal.Desktop -o /fake -m org.zumaro.FakePortal.Press "$kId" "$1" \
    >/dev/null
}

# The desktop's settings already hold the keys: they are listed, and kept as they are.
start_portal --listed "$kId=Meta+Shift+K" --listed "$kSelectionId=Meta+Ctrl+K"
wl_copy "Élève à Noël"
start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
check "keys the settings hold are listed, not bound again" "CreateSession ListShortcuts " \
  "$(await_calls "CreateSession ListShortcuts ")"
press true
check "a press converts the Wayland clipboard" "Eleve a Noel" "$(await_wayland_clipboard "Eleve a Noel" 5)"
press true
check "the next press restores it" "Élève à Noël" "$(await_wayland_clipboard "Élève à Noël" 5)"
check "no box" 0 "$(count_windows "$kApplicationTitle")"
close_zumaro
end_pid "$portal_pid"

# The settings know no key for it: BindShortcuts once. This portal never tells of a release:
# a press a second after the last is a press all the same.
start_portal
wl_copy "Noël à l'école"
start_zumaro
check "keys the settings do not hold are bound once, together" "CreateSession ListShortcuts BindShortcuts " \
  "$(await_calls "CreateSession ListShortcuts BindShortcuts ")"
check "both of them" "$kId|$kSelectionId|" "$(tr '\n' '|' <"$work/bound")"
press false
check "a press converts" "Noel a l'ecole" "$(await_wayland_clipboard "Noel a l'ecole" 5)"
sleep 1
press false
check "without its release, a press a second later restores" "Noël à l'école" \
  "$(await_wayland_clipboard "Noël à l'école" 5)"
# Held down, the key comes again after the keyboard's delay, then at its rate: one press.
sleep 1
gdbus call --session -d org.freedesktop.portal.Desktop -o /fake -m org.zumaro.FakePortal.Hold "$kId" 2 >/dev/null
seen=$(for _ in $(seq 50); do wl_paste; echo; sleep 0.05; done | uniq | tr '\n' '|')
before="Noël à l'école|"
check "held down, it converts once" "Noel a l'ecole|" "${seen#"$before"}"
check "no box" 0 "$(count_windows "$kApplicationTitle")"
close_zumaro
end_pid "$portal_pid"

# What the portal answers that leaves zumaro without the key is told once in a box.
box_case() {  # box_case NAME WHAT_STANDARD_ERROR_SAYS ARGUMENTS OF portal_fake.py...
  local name=$1 said=$2 box
  shift 2
  start_portal "$@"
  : >"$work/zumaro.log"
  start_zumaro
  box=$(await_window "$kApplicationTitle" 10)
  check "$name: a box" yes "$([ -n "$box" ] && echo yes)"
  sleep 1
  check "$name: once" 1 "$(count_windows "$kApplicationTitle")"
  grep -qF "$said" "$work/zumaro.log"
  check "$name: and on standard error" 0 "$?"
  xdotool windowactivate --sync "$box" key Return 2>/dev/null
  close_zumaro
  end_pid "$portal_pid"
}
box_case "listed without a key" "the shortcut Meta+Shift+K is not available" --listed "$kId="
box_case "BindShortcuts refused" "the desktop portal refused the shortcut Meta+Shift+K: BindShortcuts: 2" --refuse
grep -qF "the desktop portal refused the shortcut Meta+Ctrl+K: BindShortcuts: 2" "$work/zumaro.log"
check "the selection's key too, on standard error" 0 "$?"
box_case "a session the user cancels" "the desktop portal refused the shortcut Meta+Shift+K: CreateSession: 1" \
  --session-answer 1
box_case "a portal failing to answer" "the desktop portal refused the shortcut Meta+Shift+K: version: the fake portal fails" \
  --version-error org.freedesktop.DBus.Error.NoReply

# A portal without global shortcuts leaves the key to the desktop's settings, said on standard
# error only: no box at every start.
start_portal --version-error org.freedesktop.DBus.Error.InvalidArgs
: >"$work/zumaro.log"
start_zumaro
sleep 2
check "a portal without global shortcuts: no box" 0 "$(count_windows "$kApplicationTitle")"
grep -qF "no desktop portal for global shortcuts" "$work/zumaro.log"
check "and standard error says how to bind the key" 0 "$?"
close_zumaro
end_pid "$portal_pid"

# A back end that cannot serve this session (KDE's, which Debian's portal picks on sway too, makes
# no session and answers 2 at once): no refusal box at every start, the binding on standard error.
start_portal --session-answer 2
: >"$work/zumaro.log"
start_zumaro
sleep 2
check "a back end that serves no session here: no box" 0 "$(count_windows "$kApplicationTitle")"
grep -qF "no desktop portal for global shortcuts (CreateSession: 2" "$work/zumaro.log"
check "and standard error says how to bind the key" 0 "$?"
grep -qF "bind Meta+Ctrl+K to 'zumaro --kill-selection'" "$work/zumaro.log"
check "and the selection's key" 0 "$?"
close_zumaro
end_pid "$portal_pid"

checks_summary
