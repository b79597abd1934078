#!/usr/bin/env bash
# The global shortcut on KDE Plasma's Wayland session, through the desktop portal: a headless
# KWin with its own XWayland, on a session bus of its own where the portal (xdg-desktop-portal
# with its KDE back end) and KWin's global shortcuts run. The keys are typed into KWin through
# its fake input, and KWin takes them before any window has them; wl-copy and wl-paste are the
# other programs. Usage: portal_shortcut.sh ZUMARO KWIN_KEYS XDG_DESKTOP_PORTAL XDG_DESKTOP_PORTAL_KDE
set -u
zumaro=$1
kwin_keys=$2
xdg_desktop_portal=$3
xdg_desktop_portal_kde=$4
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
source "$here/wayland_session.sh"
source "$here/private_bus.sh"
load_facts "$zumaro"

# KWin keeps the keys it gives out (kglobalshortcutsrc) beside zumaro's PELMIRA.conf, under
# XDG_CONFIG_HOME; both are the test's own, as are HOME and the runtime folder KWin's session
# makes.
use_own_desktop
export HOME=$work/home XDG_CURRENT_DESKTOP=KDE
mkdir -p "$HOME"
unset DISPLAY
# Linux key codes.
readonly kLeftMeta=125 kLeftShift=42 kJ=36 kK=37

start_private_bus || exit 1
start_kwin_session --on-session-bus || exit 1

QT_QPA_PLATFORM=wayland "$xdg_desktop_portal_kde" >"$work/portal-kde.log" 2>&1 &
started_pids+=($!)
check "the portal's KDE back end starts" "(true,)" "$(await_output "(true,)" 20 has_owner org.freedesktop.impl.portal.desktop.kde)"
"$xdg_desktop_portal" >"$work/portal.log" 2>&1 &
started_pids+=($!)
check "the portal starts" "(true,)" "$(await_output "(true,)" 20 has_owner org.freedesktop.portal.Desktop)"

press() { "$kwin_keys" "$@"; }
# Whether KWin keeps the key $3 for zumaro's shortcut $1 (kill, kill-selection) asked as $2.
kwin_keeps() { grep -qs "^$1 $2=$3," "$XDG_CONFIG_HOME/kglobalshortcutsrc" && echo yes; }
# Presses Super+Shift+K until the clipboard holds $1, the portal's answer to zumaro arriving
# meanwhile; a press before that reaches no one.
press_until_converted() {
  local now
  for _ in $(seq 20); do
    press $kLeftMeta $kLeftShift $kK
    now=$(await_wayland_clipboard "$1" 1)
    [ "$now" == "$1" ] && break
  done
  printf '%s' "$now"
}

# Super+Shift+K by default: KWin takes the key before any window has it, and each press runs
# the window's command through the portal.
wl_copy "Élève à Noël"
start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
check "Super+Shift+K converts the Wayland clipboard" "Eleve a Noel" "$(press_until_converted "Eleve a Noel")"
check "KWin gives the key to zumaro" yes "$(await_output yes 5 kwin_keeps kill SHIFT+LOGO+k Meta+Shift+K)"
# KWin lets zumaro convert a selection in place through its fake input: the key for that comes too.
check "and the selection's key" yes "$(await_output yes 5 kwin_keeps kill-selection CTRL+LOGO+k Meta+Ctrl+K)"
press $kLeftMeta $kLeftShift $kK
check "pressed again, it restores" "Élève à Noël" "$(await_wayland_clipboard "Élève à Noël" 5)"
# Held down, the key comes again and again before its release: one conversion all the same.
"$kwin_keys" --hold 3 $kLeftMeta $kLeftShift $kK &
holding=$!
seen=$(while kill -0 $holding 2>/dev/null; do wl_paste; echo; sleep 0.05; done | uniq | tr '\n' '|')
check "held down, it converts once" "Eleve a Noel|" "${seen#Élève à Noël|}"
press $kLeftMeta $kLeftShift $kK
check "and restores at the next press" "Élève à Noël" "$(await_wayland_clipboard "Élève à Noël" 5)"
press $kLeftShift $kK
sleep 1
check "Shift+K alone converts nothing" "Élève à Noël" "$(wl_paste)"
check "no box" 0 "$(count_windows "$kApplicationTitle")"
close_zumaro

# An empty setting turns the shortcut off.
printf '[ZUMARO]\nSHORTCUT=\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
wl_copy "Noël sans raccourci"
start_zumaro
sleep 2
press $kLeftMeta $kLeftShift $kK
sleep 1
check "an empty SHORTCUT converts nothing at Super+Shift+K" "Noël sans raccourci" "$(wl_paste)"
check "with no box" 0 "$(count_windows "$kApplicationTitle")"
close_zumaro
rm "$XDG_CONFIG_HOME/PELMIRA.conf"

# A key another program holds through the portal is told once in a box; the rest goes on. Another
# key than above, which KWin still keeps for zumaro.
printf '[ZUMARO]\nSHORTCUT=Meta+Shift+J\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
/usr/bin/python3 "$here/portal_holder.py" SHIFT+LOGO+j >"$work/holder.log" 2>&1 &
holder_pid=$!
started_pids+=("$holder_pid")
check "another program holds Super+Shift+J" "bound Meta+Shift+J" "$(await_output "bound Meta+Shift+J" 10 head -n 1 "$work/holder.log")"
wl_copy "Noël malgré tout"
start_zumaro
box=$(await_window "$kApplicationTitle" 10)
check "a shortcut already taken is told in a box" yes "$([ -n "$box" ] && echo yes)"
sleep 1
check "once" 1 "$(count_windows "$kApplicationTitle")"
grep -q "shortcut Meta+Shift+J is not available" "$work/zumaro.log"
check "and on standard error" 0 "$?"
press $kLeftMeta $kLeftShift $kJ
check "the key reaches the program that holds it" pressed "$(await_output pressed 5 sed -n 2p "$work/holder.log")"
check "and converts nothing" "Noël malgré tout" "$(wl_paste)"
check "KWin gives zumaro no key" yes "$(kwin_keeps kill SHIFT+LOGO+j "")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
timeout 20 "$zumaro" --kill
check "--kill converts all the same" "Noel malgre tout" "$(await_wayland_clipboard "Noel malgre tout" 5)"
close_zumaro

checks_summary
