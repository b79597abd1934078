#!/usr/bin/env bash
# Converts the text selected in a native Wayland program in place on GNOME's Wayland session, as
# a key bound to `zumaro --kill-selection` there does. The window runs on XWayland; GNOME lends
# its keyboard for Wayland windows only through the desktop portal's remote desktop, once the
# user agrees in its "Remote desktop" dialog, which a running zumaro has asked at its first
# conversion. A headless mutter, and the portal (xdg-desktop-portal with its GNOME back end) on
# the test's own bus; the user's answers to the dialog are typed through mutter's own remote
# desktop. The program is a GTK text field (wl_text_field.py).
# Usage: gnome_selection.sh ZUMARO XDG_DESKTOP_PORTAL XDG_DESKTOP_PORTAL_GNOME
set -u
zumaro=$1
xdg_desktop_portal=$2
xdg_desktop_portal_gnome=$3
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/gnome_session.sh"
load_facts "$zumaro"
use_own_gnome_desktop || exit 1
start_gnome_session || exit 1

GDK_BACKEND=wayland GSETTINGS_BACKEND=memory "$xdg_desktop_portal_gnome" --replace >"$work/portal-gnome.log" 2>&1 &
started_pids+=($!)
check "the portal's GNOME back end starts" "(true,)" \
  "$(await_output "(true,)" 20 has_owner org.freedesktop.impl.portal.desktop.gnome)"
"$xdg_desktop_portal" --replace >"$work/portal.log" 2>&1 &
started_pids+=($!)
check "the portal starts" "(true,)" "$(await_output "(true,)" 20 has_owner org.freedesktop.portal.Desktop)"
# Each remote-desktop session the portal starts with its back end is a dialog put to the user.
dbus-monitor --session "type='method_call',interface='org.freedesktop.impl.portal.RemoteDesktop',member='Start'" \
  >"$work/portal.calls" 2>&1 &
started_pids+=($!)
await_output yes 5 sh -c "grep -q NameLost '$work/portal.calls' && echo yes" >/dev/null
dialogs() { grep -c 'member=Start' "$work/portal.calls"; }

# A new field with $1, the characters $2 to $3 selected once it has the keyboard; the one before
# it goes. mutter gives a new window the focus or not, depending on which window had it; Alt+Tab
# hands it from zumaro's (which keeps off the list).
field_pid=
open_field() {
  [ -n "$field_pid" ] && end_pid "$field_pid"
  rm -f "$work/field" "$work/field.ready"
  GDK_BACKEND=wayland /usr/bin/python3 "$here/wl_text_field.py" "$1" "$2" "$3" "$work/field" >"$work/field.log" 2>&1 &
  field_pid=$!
  started_pids+=("$field_pid")
  for _ in $(seq 10); do
    [ "$(await_output ready 1 cat "$work/field.ready" 2>/dev/null)" = ready ] && return 0
    gnome_key alt+tab
  done
  echo "the field did not get the keyboard" >&2
}
field_text() { cat "$work/field" 2>/dev/null; }
await_field() { await_output "$1" "$2" field_text; }
# How many times the field got ("in") or lost ("out") the keyboard.
field_focus() { grep -c "^focus $1\$" "$work/field.log"; }

# Zumaro's tips by the pointer: Qt's tooltip windows, which take no focus.
count_tips() {
  local id count=0
  for id in $(xdotool search --onlyvisible --class '^zumaro$' 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP && count=$((count + 1))
  done
  echo "$count"
}

# The dialog the portal shows, once it has the keyboard, gives it back to the field when answered.
# mutter gives it the keyboard or not, as it does any new window, depending on which window has it
# and since when: if not, Alt+Tab hands it over, as a user does.
# accept: Tab and Space turn on "Allow remote interaction", Alt+S presses _Share; cancel: Escape.
# The keys go as a user's, a moment apart; a dialog still open after them is answered again
# (_Share alone, in case the switch is on already), a few times. Prints "answered" once the
# field has the keyboard back.
answer_dialog() {  # answer_dialog accept|cancel DIALOGS_BEFORE FOCUS_LOST_BEFORE FOCUS_GOT_BEFORE
  local tries keys key
  [ "$(await_output $(($2 + 1)) 10 dialogs)" = $(($2 + 1)) ] || { echo "no dialog"; return; }
  for _ in 1 2 3; do
    [ "$(await_output $(($3 + 1)) 1 field_focus out)" = $(($3 + 1)) ] && break
    gnome_key alt+tab
  done
  [ "$(field_focus out)" = $(($3 + 1)) ] || { echo "the field kept the keyboard"; return; }
  if [ "$1" = accept ]; then tries=("tab space alt+s" "alt+s" "space alt+s"); else tries=(escape escape); fi
  for keys in "${tries[@]}"; do
    for key in $keys; do
      sleep 0.3
      gnome_key "$key"
    done
    [ "$(await_output $(($4 + 1)) 3 field_focus in)" = $(($4 + 1)) ] && echo answered && return
  done
  echo "the dialog stays open"
}

# `zumaro --kill-selection` as the desktop's key runs it, and the dialog answered as $1 says
# (accept, cancel), or left alone (none). Sets asked_status to its status, and answer to what
# answer_dialog printed.
kill_selection() {  # kill_selection accept|cancel|none
  local dialogs_before lost_before got_before asker
  dialogs_before=$(dialogs)
  lost_before=$(field_focus out)
  got_before=$(field_focus in)
  timeout 20 "$zumaro" --kill-selection &
  asker=$!
  started_pids+=("$asker")
  answer=
  [ "$1" != none ] && answer=$(answer_dialog "$1" "$dialogs_before" "$lost_before" "$got_before")
  wait "$asker"
  asked_status=$?
}

# The clipboard as Wayland programs read it, every type with a digest of its bytes. An X11
# owner's clipboard comes through mutter with the selection protocol's own targets listed as types
# (TARGETS, TIMESTAMP, MULTIPLE, SAVE_TARGETS), which hold nothing of the user's: left out. The
# clipboard given back is served by Qt, which writes STRING and TEXT in Latin-1 as X11 defines
# them, and mutter hands a Wayland program text/plain from STRING: those three are compared as
# the text they carry, read from Latin-1 when their bytes are not UTF-8.
user_clipboard() {
  local types type
  types=$(timeout 5 wl-paste --list-types 2>/dev/null | sort | grep -v -E '^(TARGETS|TIMESTAMP|MULTIPLE|SAVE_TARGETS)$')
  [ -z "$types" ] && echo empty && return
  while IFS= read -r type; do
    timeout 5 wl-paste --no-newline --type "$type" 2>/dev/null >"$work/type.bytes"
    case $type in
      STRING | TEXT | text/plain)
        if ! iconv -f utf-8 -t utf-8 "$work/type.bytes" >/dev/null 2>&1; then
          iconv -f latin1 -t utf-8 "$work/type.bytes" >"$work/type.text"
          mv "$work/type.text" "$work/type.bytes"
        fi
        ;;
    esac
    printf '%s %s\n' "$type" "$(sha256sum <"$work/type.bytes" | cut -d' ' -f1)"
  done <<<"$types"
}
await_user_clipboard() { await_output "$1" "$2" user_clipboard; }

start_zumaro
check "the window opens on XWayland" yes "$([ -n "$window" ] && echo yes)"

# The first conversion asks: the dialog, accepted, lends the keyboard for the rest of the run.
wl_copy "Ce que l'utilisateur avait copié."
before=$(user_clipboard)
open_field "Avant. Il était une fois un élève à Noël. Après." 7 40
kill_selection accept
check "zumaro --kill-selection ends with status 0" 0 "$asked_status"
check "the first conversion asks the user through the portal's dialog, accepted" answered "$answer"
check "the selected text is replaced by its converted form, the rest untouched" \
  "Avant. Il etait une fois un eleve a Noel. Après." "$(await_field "Avant. Il etait une fois un eleve a Noel. Après." 5)"
check "and the clipboard holds what it held before" "$before" "$(await_user_clipboard "$before" 5)"

# The same zumaro asks nothing again.
wl_copy "Deuxième copie, à garder."
before=$(user_clipboard)
open_field "Deuxième : où est-ce ? Là." 11 22
lost_before=$(field_focus out)
kill_selection none
check "a second conversion in the same zumaro is done in place" "Deuxième : ou est-ce ? Là." \
  "$(await_field "Deuxième : ou est-ce ? Là." 5)"
check "without a dialog: the portal was asked once in all" 1 "$(dialogs)"
check "and the field kept the keyboard" "$lost_before" "$(field_focus out)"
check "the clipboard is given back" "$before" "$(await_user_clipboard "$before" 5)"

# The shortcut's keys still held when zumaro sends its own, as a key bound in GNOME's settings
# runs `zumaro --kill-selection` while Super and Ctrl are down: nothing shows zumaro they are, and
# the copy key read with them copies nothing until they are let go.
wl_copy "Gardée pendant la touche."
before=$(user_clipboard)
open_field "Tenu : élève, où ?" 7 18
dbus-monitor --session "type='method_call',interface='org.freedesktop.portal.RemoteDesktop',member='NotifyKeyboardKeysym'" \
  >"$work/keys.sent" 2>&1 &
started_pids+=($!)
await_output yes 5 sh -c "grep -q NameLost '$work/keys.sent' && echo yes" >/dev/null
gnome_key super+ctrl down
timeout 20 "$zumaro" --kill-selection &
asker=$!
# Still held while zumaro sends Ctrl+Insert (0xff63 is Insert), and a moment after.
await_output yes 5 sh -c "grep -q 'int32 65379' '$work/keys.sent' && echo yes" >/dev/null
sleep 0.3
gnome_key super+ctrl up
wait "$asker"
check "with the shortcut's keys still held when zumaro copies, the selection is converted" "Tenu : eleve, ou ?" \
  "$(await_field "Tenu : eleve, ou ?" 5)"
check "and the clipboard given back" "$before" "$(await_user_clipboard "$before" 5)"

# A new zumaro asks again; the user cancels: nothing changes, and a tip by the pointer says so.
close_zumaro
start_zumaro
check "a new zumaro's window opens" yes "$([ -n "$window" ] && echo yes)"
wl_copy "Copie gardée malgré le refus."
before=$(user_clipboard)
open_field "Refusé : élève à Noël." 9 21
kill_selection cancel
check "a new zumaro asks again, and the user cancels" "2 answered" "$(dialogs) $answer"
check "a tip by the pointer tells the refusal" 1 "$(await_output 1 5 count_tips)"
check "the field is unchanged" "Refusé : élève à Noël." "$(field_text)"
check "no box" 0 "$(count_windows "$kApplicationTitle")"
check "the clipboard is unchanged" "$before" "$(user_clipboard)"
check "zumaro still runs" yes "$(kill -0 "$zumaro_pid" 2>/dev/null && echo yes)"

# After a refusal, the next conversion asks again.
open_field "Refusé puis accepté : élève à Noël." 22 34
kill_selection accept
check "after a refusal the next conversion asks again, accepted" "3 answered" "$(dialogs) $answer"
check "and converts in place" "Refusé puis accepté : eleve a Noel." \
  "$(await_field "Refusé puis accepté : eleve a Noel." 5)"
check "the clipboard is still the user's" "$before" "$(await_user_clipboard "$before" 5)"

checks_summary
