#!/usr/bin/env bash
# Zumaro.exe from anywhere, under Wine on a headless X server of its own in a fresh Wine prefix:
# later starts, /kill and /show, requests from any program, the global hotkey pressed in another
# program, /ascii, /autostart and the command line's refusals (drive_entries.exe), a selection
# converted in place in another program's text box (drive_selection.exe), then the hotkey as
# keys pressed at the X display (xdotool), with the clipboard shared with X (xclip). Prints the
# time from Zumaro.exe /kill to the converted clipboard.
# Usage: wine_entries.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/wine_session.sh"
load_facts "$build"
start_wine_session || exit 1

echo "== Zumaro.exe's entries, driven by other programs"
(cd "$build" && "$wine" tests/drive_entries.exe 'src\Zumaro.exe') >"$work/drive.log" 2>&1
driven=$?
cat "$work/drive.log"
check "Zumaro.exe's entries under Wine" 0 "$driven"
"$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Zumaro >/dev/null 2>&1
check "wine reg finds no Run value left by /autostart off" 1 "$?"

echo "== a selection converted in place in another program's text box"
(cd "$build" && "$wine" tests/drive_selection.exe 'src\Zumaro.exe') >"$work/selection.log" 2>&1
selection=$?
cat "$work/selection.log"
check "the selection converted in place under Wine" 0 "$selection"

echo "== the hotkey pressed at the X display"
(cd "$build" && "$wine" src/Zumaro.exe) >"$work/zumaro.log" 2>&1 &
started_pids+=($!)
window=$(await_window "$kFormCaption" 30)
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
(cd "$build" && "$wine" tests/drive_entries.exe --window "autre programme") >/dev/null 2>&1 &
started_pids+=($!)
other=$(await_window "autre programme" 30)

# Wine sees the keys its own windows are given: with another Wine program's window focused,
# the hotkey reaches Zumaro.
copy "Élève à Noël"
sleep 1.5
xdotool windowfocus --sync "$other" 2>/dev/null
xdotool key super+shift+k
check "Super+Shift+K at the display, another Wine program focused, converts" "Eleve a Noel" \
  "$(await_clipboard "Eleve a Noel" 3)"
xdotool key super+shift+k
check "pressed again, it restores" "Élève à Noël" "$(await_clipboard "Élève à Noël" 3)"

# Wine grabs no key at the X server: what it does while a program outside Wine has the focus is
# told, not checked (on Windows the system delivers the hotkey whatever has the focus).
xmessage -name autre-x -geometry 300x100+50+50 "Un programme X" >/dev/null 2>&1 &
started_pids+=($!)
x_other=$(await_window autre-x 10)
xdotool windowfocus --sync "$x_other" 2>/dev/null
xdotool key super+shift+k
if [ "$(await_clipboard "Eleve a Noel" 3)" == "Eleve a Noel" ]; then
  echo "note: with a program outside Wine focused, Wine delivered Super+Shift+K"
else
  echo "note: with a program outside Wine focused, Wine did not deliver Super+Shift+K"
fi

checks_summary
