#!/usr/bin/env bash
# Zumaro from anywhere, on a headless X server of its own with a window manager: the global
# shortcut pressed while another program has the focus, one zumaro per display, and the
# commands a later start hands to the first (--kill, --show), with another program's clipboard
# (xclip) and keys (xdotool). Usage: x11_entries.sh ZUMARO
set -u
zumaro=$1
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
load_facts "$zumaro"
use_own_desktop
start_x11_session 1280x1024 || exit 1

# A program that grabs a key on the root window first; sets grabber_log to what it says.
grab_key() {  # grab_key MODIFIERS KEYSYM
  grabber_log=$work/grab-$1-$2.log
  /usr/bin/python3 "$here/x11_grab_key.py" "$1" "$2" >"$grabber_log" 2>&1 &
  grabber_pid=$!
  started_pids+=("$grabber_pid")
  await_output grabbed 5 head -n 1 "$grabber_log" >/dev/null 2>&1
}

focus_other() { xdotool windowactivate --sync "$other" 2>/dev/null; }
socket_path=$XDG_RUNTIME_DIR/zumaro-${DISPLAY//:/_}

xmessage -name autre -geometry 400x200+400+300 "Un autre programme" &
started_pids+=($!)
other=$(await_window autre 5)

# The shortcut, pressed while another program has the focus, converts and restores there.
copy "Élève à Noël"
start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
check "the socket is in the runtime folder" yes "$([ -S "$socket_path" ] && echo yes)"
focus_other
xdotool key super+shift+k
check "Super+Shift+K converts while another program has the focus" "Eleve a Noel" \
  "$(await_clipboard "Eleve a Noel" 3)"
check "and the focus stays there" "$other" "$(xdotool getactivewindow)"
xdotool key super+shift+k
check "pressed again, it restores" "Élève à Noël" "$(await_clipboard "Élève à Noël" 3)"

# A copy made after a conversion, without Unkill, is the one the key converts next.
copy "Premier message à Noël"
xdotool key super+shift+k
check "the first message converts" "Premier message a Noel" "$(await_clipboard "Premier message a Noel" 3)"
copy "Second message, déjà écrit"
sleep 0.3
xdotool key super+shift+k
check "a copy made since is converted, not replaced by the first" "Second message, deja ecrit" \
  "$(await_clipboard "Second message, deja ecrit" 3)"
xdotool key super+shift+k
check "and pressed again, it is restored" "Second message, déjà écrit" "$(await_clipboard "Second message, déjà écrit" 3)"

# Whatever lock is on.
for lock in Caps_Lock Num_Lock; do
  copy "Ça coûte 3 × 4 € ($lock)"
  sleep 0.3
  xdotool key "$lock"
  check "$lock is on" on "$(xset q | grep -o "${lock/_/ }: *[a-z]*" | awk '{print $NF}')"
  xdotool key super+shift+k
  check "with $lock on, the shortcut converts" "Ca coute 3 X 4 € ($lock)" \
    "$(await_clipboard "Ca coute 3 X 4 € ($lock)" 3)"
  xdotool key super+shift+k
  check "and restores" "Ça coûte 3 × 4 € ($lock)" "$(await_clipboard "Ça coûte 3 × 4 € ($lock)" 3)"
  xdotool key "$lock"
done

# A key held down repeats: one conversion all the same, one write on the clipboard.
copy "Noël tenu"
sleep 0.3
/usr/bin/python3 "$here/x11_clipboard_owners.py" >"$work/owners.log" 2>&1 &
owners_pid=$!
started_pids+=("$owners_pid")
await_output ready 5 cat "$work/owners.log" >/dev/null
xdotool keydown super+shift+k
sleep 1.5
xdotool keyup super+shift+k
check "a key held down converts once" "Noel tenu" "$(await_clipboard "Noel tenu" 3)"
sleep 0.5
check "with one write" 1 "$(grep -c taken "$work/owners.log")"
kill "$owners_pid" 2>/dev/null
xdotool key super+shift+k
check "pressed again, it restores" "Noël tenu" "$(await_clipboard "Noël tenu" 3)"

# While a box is open the shortcut is ignored, as Alt+K is.
copy "@]}"
box=$(await_window "$kNothingToConvertTitle" 3)
check "a refusal box is open" yes "$([ -n "$box" ] && echo yes)"
copy "Noël pendant la boîte"
sleep 0.5
xdotool key super+shift+k
sleep 1
check "the shortcut is ignored while a box is open" "Noël pendant la boîte" "$(paste)"
check "and brings no other box" 1 "$(count_windows "$kNothingToConvertTitle")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
focus_other

# A second start brings the window forward, ends with status 0 and leaves one window.
timeout 20 "$zumaro" >"$work/second.log" 2>&1
check "a second start ends with status 0" 0 "$?"
check "and leaves one window" 1 "$(count_windows "$kFormCaption")"
check "which has come forward" "$window" "$(await_output "$window" 3 xdotool getactivewindow)"
check "nothing said" "" "$(cat "$work/second.log")"
focus_other
timeout 20 "$zumaro" --show
check "--show ends with status 0" 0 "$?"
check "and brings the window forward" "$window" "$(await_output "$window" 3 xdotool getactivewindow)"
focus_other

# --kill runs the window's command as Alt+K does.
copy "Noël commandé"
sleep 0.3
timeout 20 "$zumaro" --kill
check "--kill ends with status 0" 0 "$?"
check "--kill converts" "Noel commande" "$(await_clipboard "Noel commande" 3)"
timeout 20 "$zumaro" --kill
check "--kill again restores" "Noël commandé" "$(await_clipboard "Noël commandé" 3)"
timeout 20 "$zumaro" --kill
await_clipboard "Noel commande" 3 >/dev/null
copy "Noël recopié"
timeout 20 "$zumaro" --kill
check "--kill right after another copy converts that copy" "Noel recopie" "$(await_clipboard "Noel recopie" 3)"
timeout 20 "$zumaro" --kill
check "and restores it" "Noël recopié" "$(await_clipboard "Noël recopié" 3)"
check "still one window" 1 "$(count_windows "$kFormCaption")"

# Another program on the socket: an unknown line is answered and ignored; a peer that sends
# without end is cut off. The window goes on.
peer() {  # peer BYTES: sends them, prints the answer
  /usr/bin/python3 - "$socket_path" "$1" <<'PEER'
import socket, sys
peer = socket.socket(socket.AF_UNIX)
peer.settimeout(10)
peer.connect(sys.argv[1])
try:
    peer.sendall(eval(sys.argv[2]))
except OSError:
    pass
answer = b""
while True:
    try:
        piece = peer.recv(64)
    except ConnectionResetError:
        break
    if not piece:
        break
    answer += piece
print(answer.decode() or "closed", end="")
PEER
}
check "an unknown line is answered as unknown" "unknown" "$(peer 'b"tuer\n"' | tr -d '\n')"
check "and does nothing" "Noël recopié" "$(paste)"
check "a peer that sends without end is cut off" closed "$(peer 'b"k" * 100000')"
check "a peer that sends nothing is cut off" closed "$(peer 'b""')"
check "the window goes on" yes "$(kill -0 "$zumaro_pid" 2>/dev/null && [ "$(count_windows "$kFormCaption")" = 1 ] && echo yes)"
close_zumaro
check "closing removes the socket" no "$([ -e "$socket_path" ] && echo yes || echo no)"

# A socket left by a Zumaro that crashed is taken over.
start_zumaro
kill -KILL "$zumaro_pid"
wait "$zumaro_pid" 2>/dev/null
check "a crash leaves the socket behind" yes "$([ -S "$socket_path" ] && echo yes)"
start_zumaro
check "the next start opens its window all the same" yes "$([ -n "$window" ] && echo yes)"
timeout 20 "$zumaro" --show
check "and serves the later starts" "0 1" "$? $(count_windows "$kFormCaption")"
close_zumaro

# With none running, --kill starts Zumaro and converts once the window has loaded.
copy "Noël au démarrage"
start_zumaro --kill
check "--kill with none running opens the window" yes "$([ -n "$window" ] && echo yes)"
check "and converts" "Noel au demarrage" "$(await_clipboard "Noel au demarrage" 3)"
close_zumaro

# Two starts at once end with one window, and both with status 0 once it is closed.
"$zumaro" >>"$work/zumaro.log" 2>&1 &
first=$!
"$zumaro" >>"$work/zumaro.log" 2>&1 &
second=$!
started_pids+=("$first" "$second")
window=$(await_window "$kFormCaption" 10)
sleep 2
check "two starts at once end with one window" 1 "$(count_windows "$kFormCaption")"
running=0
for pid in "$first" "$second"; do kill -0 "$pid" 2>/dev/null && running=$((running + 1)) && zumaro_pid=$pid; done
check "and one program" 1 "$running"
close_zumaro
statuses=$(for pid in "$first" "$second"; do wait "$pid"; echo -n "$? "; done)
check "both end with status 0" "0 0 " "$statuses"

# A shortcut another program holds is told once in a box; the rest goes on.
grab_key super+shift k
check "a test program holds Super+Shift+K" grabbed "$(head -n 1 "$grabber_log")"
copy "Noël malgré tout"
start_zumaro
box=$(await_window "$kApplicationTitle" 5)
check "a shortcut already taken is told in a box" yes "$([ -n "$box" ] && echo yes)"
sleep 1
check "once" 1 "$(count_windows "$kApplicationTitle")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
grep -q "shortcut Meta+Shift+K is not available" "$work/zumaro.log"
check "and on standard error" 0 "$?"
focus_other
xdotool key super+shift+k
check "the key reaches the program that holds it" 2 "$(await_output 2 3 sh -c "wc -l <'$grabber_log'")"
timeout 20 "$zumaro" --kill
check "--kill converts all the same" "Noel malgre tout" "$(await_clipboard "Noel malgre tout" 3)"
close_zumaro
kill "$grabber_pid"

# Ctrl+Alt+E is never grabbed, even when asked for: on AZERTY and QWERTZ keyboards it is AltGr+E.
printf '[ZUMARO]\nSHORTCUT=Ctrl+Alt+E\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
copy "Noël sans AltGr"
start_zumaro
box=$(await_window "$kApplicationTitle" 5)
check "Ctrl+Alt+E asked for is refused in a box" yes "$([ -n "$box" ] && echo yes)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
grab_key control+alt e
check "another program can grab Ctrl+Alt+E while zumaro runs" grabbed "$(head -n 1 "$grabber_log")"
focus_other
xdotool key ctrl+alt+e
check "Ctrl+Alt+E reaches it" 2 "$(await_output 2 3 sh -c "wc -l <'$grabber_log'")"
check "and converts nothing" "Noël sans AltGr" "$(paste)"
close_zumaro
kill "$grabber_pid"

# An empty setting turns the shortcut off.
printf '[ZUMARO]\nSHORTCUT=\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
start_zumaro
grab_key super+shift k
check "an empty SHORTCUT leaves Super+Shift+K to the others" grabbed "$(head -n 1 "$grabber_log")"
check "with no box" 0 "$(count_windows "$kApplicationTitle")"
close_zumaro
kill "$grabber_pid"

# The key is the layout's letter, found again when the layout changes (AZERTY: A where QWERTY
# has Q).
printf '[ZUMARO]\nSHORTCUT=Meta+Shift+A\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
copy "Noël en AZERTY"
start_zumaro
setxkbmap fr
sleep 0.5
focus_other
xdotool key super+shift+a
check "after a change to AZERTY, the shortcut is AZERTY's A" "Noel en AZERTY" "$(await_clipboard "Noel en AZERTY" 3)"
close_zumaro
setxkbmap us

# Mail-safe text: the setting read at start, the menu's item, and a later start's --ascii.
conf=$XDG_CONFIG_HOME/PELMIRA.conf
summer=$'l\u2019été «\u00a0chaud\u202f»'
printf '[ZUMARO]\nASCII=oui\n' >"$conf"
copy "@]}$summer"
start_zumaro
box=$(await_window "$kApplicationTitle" 5)
check "an ASCII setting neither 1 nor 0 is told in a box" yes "$([ -n "$box" ] && echo yes)"
sleep 1
check "once" 1 "$(count_windows "$kApplicationTitle")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
check "and a prefixed copy is converted without the option" $'l\u2019ete «\u00a0chaud\u202f»' \
  "$(await_clipboard $'l\u2019ete «\u00a0chaud\u202f»' 3)"
close_zumaro
printf '[ZUMARO]\nASCII=1\n' >"$conf"
copy "@]}$summer"
start_zumaro
check "with ASCII=1 a prefixed copy becomes plain ASCII" "l'ete \"chaud\"" "$(await_clipboard "l'ete \"chaud\"" 3)"
check "with no box" 0 "$(count_windows "$kApplicationTitle")"
xdotool windowactivate --sync "$window" key alt+o a 2>/dev/null
check "Options > Texte ASCII turns it off, and the setting follows" "ASCII=0" "$(await_output ASCII=0 3 grep ^ASCII= "$conf")"
copy "@]}Œuvre $summer"
check "then the accent table alone converts" $'Œuvre l\u2019ete «\u00a0chaud\u202f»' \
  "$(await_clipboard $'Œuvre l\u2019ete «\u00a0chaud\u202f»' 3)"
timeout 20 "$zumaro" --ascii on
check "--ascii on ends with status 0" 0 "$?"
check "and the setting follows" "ASCII=1" "$(await_output ASCII=1 3 grep ^ASCII= "$conf")"
copy "@]}Œuvre $summer"
check "and the running zumaro makes copies plain ASCII at once" "OEuvre l'ete \"chaud\"" \
  "$(await_clipboard "OEuvre l'ete \"chaud\"" 3)"
xdotool windowactivate --sync "$window" key alt+k 2>/dev/null
check "Unkill gives back the original" "Œuvre $summer" "$(await_clipboard "Œuvre $summer" 3)"
close_zumaro
rm -f "$conf"

# --autostart writes and removes the user's autostart entry, without a display.
entry=$XDG_CONFIG_HOME/autostart/zumaro.desktop
said=$(DISPLAY= "$zumaro" --autostart on)
check "--autostart on ends with status 0" 0 "$?"
check "and says what it wrote" yes "$(grep -qF "$entry" <<<"$said" && echo yes)"
check "an entry desktop-file-validate accepts" "" "$(desktop-file-validate "$entry" 2>&1)"
check "which starts this zumaro" "Exec=$zumaro" "$(grep '^Exec=' "$entry")"
mkdir -p "$work/mon dossier"
cp "$zumaro" "$work/mon dossier/zumaro"
"$work/mon dossier/zumaro" --autostart on >/dev/null
check "a path with a space is quoted" "Exec=\"$work/mon dossier/zumaro\"" "$(grep '^Exec=' "$entry")"
check "and still valid" "" "$(desktop-file-validate "$entry" 2>&1)"
said=$("$zumaro" --autostart off)
check "--autostart off ends with status 0 and removes it" "0 no" "$? $([ -e "$entry" ] && echo yes || echo no)"
check "and says so" yes "$(grep -qF "removed $entry" <<<"$said" && echo yes)"
"$zumaro" --autostart off >/dev/null
check "off again is no failure" 0 "$?"
"$zumaro" --autostart maybe >/dev/null 2>&1
check "--autostart takes on or off only" 2 "$?"
"$zumaro" --kill --show >/dev/null 2>&1
check "one command at a time" 2 "$?"
check "--help lists the commands" "yes" \
  "$("$zumaro" --help | grep -q -- '--kill' && "$zumaro" --help | grep -q -- '--show' && "$zumaro" --help | grep -q -- '--ascii on' && "$zumaro" --help | grep -q -- '--autostart on' && echo yes)"

checks_summary
