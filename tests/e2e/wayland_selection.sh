#!/usr/bin/env bash
# Converts the text selected in a native Wayland program in place through the real zumaro
# window, as a desktop shortcut bound to `zumaro --kill-selection` does: the keys go through the
# compositor (sway's virtual keyboard, KWin's fake input), and the clipboard is given back as it
# was, every type byte for byte. The program is a GTK text field (wl_text_field.py) that writes
# its text to a file each time it changes.
# Usage: wayland_selection.sh ZUMARO WL_OFFER [sway|kwin]
set -u
zumaro=$1
wl_offer=$2
compositor=${3:-sway}
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
source "$here/wayland_session.sh"
load_facts "$zumaro"
use_own_desktop
if [ "$compositor" = kwin ]; then
  source "$here/private_bus.sh"
  start_private_bus || exit 1
  start_kwin_session --on-session-bus || exit 1
  # KWin gives a new window the keys a while after GTK sees it active.
  settle=1.5
else
  settle=0.3
  start_x11_session 1280x1024 || exit 1
  start_wayland_session || exit 1
  # A desktop portal that gives zumaro the keys its settings hold (portal_fake.py): the
  # selection's key, as KDE Plasma gives it.
  source "$here/private_bus.sh"
  start_private_bus || exit 1
  readonly kSelectionId="kill-selection CTRL+LOGO+k"
  /usr/bin/python3 "$here/portal_fake.py" "$work/portal.calls" --listed "$kSelectionId=Meta+Ctrl+K" \
    --listed "kill SHIFT+LOGO+k=Meta+Shift+K" >"$work/portal.log" 2>&1 &
  started_pids+=($!)
  await_output "(true,)" 10 has_owner org.freedesktop.portal.Desktop >/dev/null
fi

# A new field with $1, the characters $2 to $3 selected, which the compositor gives the keyboard;
# the one before it goes.
field_pid=
open_field() {
  [ -n "$field_pid" ] && end_pid "$field_pid"
  rm -f "$work/field" "$work/field.ready"
  GDK_BACKEND=wayland /usr/bin/python3 "$here/wl_text_field.py" "$1" "$2" "$3" "$work/field" >>"$work/field.log" 2>&1 &
  field_pid=$!
  started_pids+=("$field_pid")
  await_output ready 10 cat "$work/field.ready" >/dev/null 2>&1
  # The selection is made once the field shows.
  sleep "$settle"
}
field_text() { cat "$work/field" 2>/dev/null; }
await_field() { await_output "$1" "$2" field_text; }

start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"

sentence="Avant. Il était une fois un élève à Noël, déjà. Après « ça »."
converted="Avant. Il etait une fois un eleve a Noel, deja. Après « ça »."
wl_copy "Ce que l'utilisateur avait copié, à garder."
before=$(clipboard_state)
open_field "$sentence" 7 48
timeout 20 "$zumaro" --kill-selection
check "zumaro --kill-selection ends with status 0" 0 "$?"
check "the selected text is replaced by its converted form, the rest untouched" "$converted" \
  "$(await_field "$converted" 5)"
check "and the clipboard holds what it held before" "$before" "$(await_clipboard_state "$before" 5)"

# A rich copy: every type comes back, byte for byte, and no other.
printf 'Élève à Noël' >"$work/text"
printf '<p><b>Élève</b> à <a href="https://example.invalid/">Noël</a></p>' >"$work/html"
/usr/bin/python3 -c 'import sys, zlib; sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n\0" + zlib.compress(bytes(range(256)) * 400))' >"$work/png"
"$wl_offer" --files "text/plain;charset=utf-8" "$work/text" text/html "$work/html" image/png "$work/png" \
  >"$work/offer.log" 2>&1 &
started_pids+=($!)
await_output ready 5 cat "$work/offer.log" >/dev/null
before=$(clipboard_state)
check "the rich copy is on the clipboard" 3 "$(wc -l <<<"$before")"
open_field "Deuxième : où est-ce ? Là." 0 26
timeout 20 "$zumaro" --kill-selection
check "a whole field is replaced" "Deuxieme : ou est-ce ? La." "$(await_field "Deuxieme : ou est-ce ? La." 5)"
check "and a rich copy is given back, every type byte for byte" "$before" "$(await_clipboard_state "$before" 5)"

# An empty clipboard is left empty.
wl-copy --clear
check "the clipboard is empty" empty "$(clipboard_state)"
open_field "Troisième, vidé." 0 9
timeout 20 "$zumaro" --kill-selection
check "with an empty clipboard the text is replaced" "Troisieme, vidé." "$(await_field "Troisieme, vidé." 5)"
sleep 0.5
check "and the clipboard is empty again" empty "$(clipboard_state)"

# The selection's key, as the desktop's portal gives it.
if [ "$compositor" = sway ]; then
  wl_copy "Gardé pendant la touche."
  before=$(clipboard_state)
  open_field "Par la touche : élève, où ?" 16 27
  gdbus call --session -d org.freedesktop.portal.Desktop -o /fake -m org.zumaro.FakePortal.Press "$kSelectionId" true \
    >/dev/null
  check "the portal's key converts the selection in place" "Par la touche : eleve, ou ?" \
    "$(await_field "Par la touche : eleve, ou ?" 5)"
  check "and the clipboard is given back" "$before" "$(await_clipboard_state "$before" 5)"
fi

# Nothing selected: nothing changes.
wl_copy "Rien à remplacer ici."
before=$(clipboard_state)
open_field "Sans sélection, élève." 5 5
timeout 20 "$zumaro" --kill-selection
sleep 2
check "with nothing selected the field is unchanged" "Sans sélection, élève." "$(field_text)"
check "and so is the clipboard" "$before" "$(clipboard_state)"
check "zumaro still runs" yes "$(kill -0 "$zumaro_pid" 2>/dev/null && echo yes)"

checks_summary
