#!/usr/bin/env bash
# The selection converted in place on X11, on a headless X server of its own with a window
# manager: a sentence selected in a text editor (mousepad) is replaced by its converted form when
# the key is pressed there, the rest of the document untouched, and the clipboard holds exactly
# what it held before (a text, a rich copy with a picture); the same on a French keyboard; and
# nothing is pasted when nothing is selected while a terminal (xterm) keeps its own selection.
# Usage: x11_selection.sh ZUMARO QT_TEXT_FIELD
set -u
zumaro=$1
qt_text_field=$2
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
load_facts "$zumaro"
use_own_desktop
export HOME=$work/home
mkdir -p "$HOME"
start_x11_session 1280x1024 || exit 1

document=$work/lettre.txt
# Opens $document in mousepad, waits for its window and gives it the focus; sets editor.
open_editor() {
  GSETTINGS_BACKEND=memory mousepad --disable-server "$document" >>"$work/mousepad.log" 2>&1 &
  editor_pid=$!
  started_pids+=("$editor_pid")
  editor=$(await_window ".*lettre\.txt - Mousepad" 10)
  xdotool windowactivate --sync "$editor" 2>/dev/null
  sleep 0.5
}
close_editor() {
  end_pid "$editor_pid"
}
# Selects the second line of the editor with the keyboard.
select_second_line() {
  xdotool key --clearmodifiers ctrl+Home Down Home shift+End
  sleep 0.3
}
save_editor() {
  xdotool key --clearmodifiers ctrl+s
  sleep 1
}
# A file's lines, joined by |.
lines() { tr '\n' '|' <"$1" | sed 's/|$//'; }
# Saves the editor until $document's lines are $1, for ten seconds at the most; prints them. The
# first save comes once the conversion has had its time: Ctrl+S typed during it would be keys
# held while Zumaro sends its own.
await_saved() {
  sleep 2.5
  for _ in $(seq 10); do
    save_editor
    [ "$(lines "$document")" = "$1" ] && break
  done
  lines "$document"
}
bytes_of() { timeout 5 xclip -o -selection clipboard -t "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n'; }

start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"

# A text on the clipboard, a sentence selected in the editor.
for layout in us fr; do
  setxkbmap "$layout"
  printf 'Début intact, à gauche\nLe café est prêt à Noël, où ça ?\nFin intacte, là\n' >"$document"
  copy "Presse-papiers d'avant, déjà là"
  open_editor
  select_second_line
  xdotool key --clearmodifiers super+ctrl+k
  converted="Début intact, à gauche|Le cafe est pret a Noel, ou ca ?|Fin intacte, là"
  check "($layout) the selected line is converted in place" "$converted" "$(await_saved "$converted")"
  check "($layout) the clipboard holds what it held before" "Presse-papiers d'avant, déjà là" \
    "$(await_clipboard "Presse-papiers d'avant, déjà là" 3)"
  check "($layout) the focus stays in the editor" "$editor" "$(xdotool getactivewindow)"
  close_editor
done
setxkbmap us

# A rich copy with a picture, made by another program: every format comes back, byte for byte.
convert -size 4x4 xc:red "$work/rouge.png"
printf '<b>gras</b> et <i>penché</i>' >"$work/copie.html"
printf 'gras et penché' >"$work/copie.txt"
/usr/bin/python3 "$here/x11_offer.py" --files text/html "$work/copie.html" image/png "$work/rouge.png" \
  UTF8_STRING "$work/copie.txt" >"$work/offer.log" 2>&1 &
started_pids+=($!)
await_output ready 5 cat "$work/offer.log" >/dev/null
printf 'Début\nUn été à la mer\nFin\n' >"$document"
open_editor
select_second_line
xdotool key --clearmodifiers super+ctrl+k
check "a rich clipboard: the line is converted" "Début|Un ete a la mer|Fin" "$(await_saved "Début|Un ete a la mer|Fin")"
check "the HTML comes back byte for byte" "$(od -An -tx1 "$work/copie.html" | tr -d ' \n')" "$(bytes_of text/html)"
check "the picture comes back byte for byte" "$(od -An -tx1 "$work/rouge.png" | tr -d ' \n')" "$(bytes_of image/png)"
check "the text comes back" "gras et penché" "$(paste)"
close_editor

# Nothing selected in the editor while a terminal keeps its selection (set through its own escape
# sequence): the terminal's text is never pasted, the clipboard stays as it was.
selected=$(printf 'Sélection du terminal' | base64)
xterm -title Terminal -xrm 'XTerm*allowWindowOps: true' -xrm 'XTerm*disallowedWindowOps: ' -geometry 40x5+700+500 \
  -e sh -c "printf '\\033]52;p;%s\\a' $selected; exec sleep 1000" >"$work/xterm.log" 2>&1 &
started_pids+=($!)
await_window Terminal 10 >/dev/null
check "the terminal holds PRIMARY" "Sélection du terminal" \
  "$(await_output "Sélection du terminal" 5 timeout 5 xclip -o -selection primary)"
copy "Rien à coller"
printf 'Début\nUn été à la mer\nFin\n' >"$document"
open_editor
xdotool key --clearmodifiers ctrl+End
xdotool key --clearmodifiers super+ctrl+k
sleep 2.5
save_editor
check "nothing selected: the document is untouched" "Début|Un été à la mer|Fin" "$(lines "$document")"
check "and the clipboard as it was" "Rien à coller" "$(paste)"
check "the user is told without a box" 0 "$(count_windows "$kApplicationTitle")"
check "and the terminal keeps its selection" "Sélection du terminal" \
  "$(timeout 5 xclip -o -selection primary 2>/dev/null)"
close_editor

# zumaro --kill-selection, with the editor focused.
printf 'Début\nUn été à la mer\nFin\n' >"$document"
open_editor
select_second_line
timeout 20 "$zumaro" --kill-selection
check "--kill-selection ends with status 0" 0 "$?"
check "--kill-selection converts the selection in place" "Début|Un ete a la mer|Fin" \
  "$(await_saved "Début|Un ete a la mer|Fin")"
check "and leaves the clipboard as it was" "Rien à coller" "$(paste)"
close_editor

# A Qt text field, whose selection is its own PRIMARY: converted in place, the rest untouched.
copy "Avant le champ Qt"
"$qt_text_field" "Début — café à Noël — fin" 8 12 >"$work/field.log" 2>&1 &
started_pids+=($!)
field=$(await_window "Champ Qt" 10)
xdotool windowactivate --sync "$field" 2>/dev/null
sleep 0.5
xdotool key --clearmodifiers super+ctrl+k
check "a Qt field's selection is converted in place" "Début — cafe a Noel — fin" \
  "$(await_output "Début — cafe a Noel — fin" 5 tail -n 1 "$work/field.log")"
check "and the clipboard holds what it held before" "Avant le champ Qt" "$(await_clipboard "Avant le champ Qt" 5)"
end_pid "${started_pids[-1]}"

# The key held down: one conversion, nothing typed by its repeats, no key left pressed.
printf 'Début\nUn été à la mer\nFin\n' >"$document"
open_editor
select_second_line
xdotool keydown super+ctrl+k
sleep 2
xdotool keyup k ctrl super
sleep 1.5
save_editor
check "held down, the key converts once and types nothing" "Début|Un ete a la mer|Fin" "$(lines "$document")"
check "and no key is left pressed" "" "$(xinput query-state 'Virtual core XTEST keyboard' 2>/dev/null | grep -o 'key\[[0-9]*\]=down' | tr '\n' ' ')"
close_editor

close_zumaro

# zumaro --kill-selection with none running: Zumaro starts without taking the focus, and converts.
copy "Copié avant le départ"
printf 'Début\nUn été à la mer\nFin\n' >"$document"
open_editor
select_second_line
start_zumaro --kill-selection
sleep 2.5
check "--kill-selection with none running leaves the focus in the editor" "$editor" "$(xdotool getactivewindow)"
check "and converts the selection in place" "Début|Un ete a la mer|Fin" "$(await_saved "Début|Un ete a la mer|Fin")"
check "and leaves the clipboard as it was" "Copié avant le départ" "$(await_clipboard "Copié avant le départ" 3)"
close_editor
close_zumaro
checks_summary
