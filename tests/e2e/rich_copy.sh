#!/usr/bin/env bash
# A rich copy, as a browser or a word processor makes one, through the real zumaro window: Kill
# puts the plain folded text alone on the clipboard, and Unkill gives back every format the copy
# had, byte for byte; a copy whose formats are too large to keep gives back its text, and says
# so once. Runs on X11 (Xvfb) or on sway through the data-control protocol.
# Usage: rich_copy.sh ZUMARO WL_OFFER x11|sway
set -u
zumaro=$1
wl_offer=$2
session=$3
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
source "$here/wayland_session.sh"
load_facts "$zumaro"
use_own_desktop
if [ "$session" = sway ]; then
  start_x11_session 1280x1024 || exit 1
  start_wayland_session || exit 1
  # Another program's copy, with each type's bytes from a file.
  offer() { "$wl_offer" --files "$@" >/dev/null 2>&1 & started_pids+=($!); sleep 0.3; }
  paste_type() { timeout 10 wl-paste --no-newline --type "$1" 2>/dev/null; }
  types() { timeout 5 wl-paste --list-types 2>/dev/null | sort | tr '\n' ' '; }
  text_type=text/plain
else
  start_x11_session 1280x1024 || exit 1
  offer() { /usr/bin/python3 "$here/x11_offer.py" --files --incr 65536 "$@" >/dev/null 2>&1 & started_pids+=($!); sleep 0.3; }
  paste_type() { timeout 10 xclip -o -selection clipboard -t "$1" 2>/dev/null; }
  types() { timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null | sort | tr '\n' ' '; }
  text_type=UTF8_STRING
fi
digest() { paste_type "$1" | sha256sum | cut -d' ' -f1; }

printf 'Élève à Noël' >"$work/text"
printf '<p><b>Élève</b> à <a href="https://example.invalid/">Noël</a></p>' >"$work/html"
/usr/bin/python3 -c 'import sys, zlib; sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + zlib.compress(bytes(range(256)) * 400))' >"$work/png"
offer UTF8_STRING "$work/text" text/html "$work/html" image/png "$work/png"

start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
paste_text() { paste_type "$text_type"; }

xdotool windowactivate --sync "$window" key alt+k
check "Kill puts the folded text on the clipboard" "Eleve a Noel" "$(await_output "Eleve a Noel" 5 paste_text)"
check "and nothing of the formatting" "" "$(types | tr ' ' '\n' | grep -E '^(text/html|image/png)$')"
xdotool windowactivate --sync "$window" key alt+k
check "Unkill gives the text back" "Élève à Noël" "$(await_output "Élève à Noël" 5 paste_text)"
check "and the HTML, byte for byte" "$(sha256sum <"$work/html" | cut -d' ' -f1)" "$(digest text/html)"
check "and the picture, byte for byte" "$(sha256sum <"$work/png" | cut -d' ' -f1)" "$(digest image/png)"

# Kill and Unkill again, from the tool's own clipboard this time.
xdotool windowactivate --sync "$window" key alt+k
await_output "Eleve a Noel" 5 paste_text >/dev/null
xdotool windowactivate --sync "$window" key alt+k
await_output "Élève à Noël" 5 paste_text >/dev/null
check "a second Kill and Unkill keep the picture too" "$(sha256sum <"$work/png" | cut -d' ' -f1)" "$(digest image/png)"

# Formatting beyond what is kept: the text comes back, and the box says so once.
printf 'Noël géant' >"$work/text"
head -c $((64 * 1024 * 1024 + 1)) /dev/zero | tr '\0' 'x' >"$work/huge"
offer UTF8_STRING "$work/text" text/html "$work/huge"
await_output "Noël géant" 10 paste_text >/dev/null
xdotool windowactivate --sync "$window" key alt+k
check "a copy with huge formatting is converted" "Noel geant" "$(await_output "Noel geant" 30 paste_text)"
xdotool windowactivate --sync "$window" key alt+k
check "and its text comes back" "Noël géant" "$(await_output "Noël géant" 5 paste_text)"
box=$(await_window "$kApplicationTitle" 5)
check "the box says the formatting could not be kept" yes "$([ -n "$box" ] && echo yes)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
sleep 1
check "said once" 0 "$(count_windows "$kApplicationTitle")"
checks_summary
