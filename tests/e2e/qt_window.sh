#!/usr/bin/env bash
# Drives the real zumaro window on a headless X server of its own, with a window manager,
# another program's clipboard (xclip) and keys (xdotool). Leaves screenshots in ARTIFACTS.
set -u
zumaro=$1
artifacts=$2
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
load_facts "$zumaro"
mkdir -p "$artifacts"
use_own_desktop
start_x11_session 1280x1024 || exit 1

check "--version without a display" "zumaro $kVersion" "$(DISPLAY= "$zumaro" --version)"
DISPLAY= "$zumaro" --bogus >/dev/null 2>&1
check "an unknown argument is refused" 2 "$?"
for display in "" ":404"; do
  message=$(DISPLAY=$display "$zumaro" 2>&1 >/dev/null)
  status=$?
  check "no display ('$display') is said, exit 1" "1 yes" "$status $(grep -q '^zumaro: .*display' <<<"$message" && echo yes)"
done

# A prefixed text on the clipboard is converted as the tool starts.
copy "@]}Élève à Noël"
start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
check "a prefixed text is converted at start" "Eleve a Noel" "$(await_clipboard "Eleve a Noel" 3)"
check "first start opens at 100, 100 twips, 2500 x 2500 twips" "7 7 167 167" "$(await_frame_geometry "$window" "7 7 167 167" 5)"
states=$(xprop -id "$window" _NET_WM_STATE)
check "kept above other windows" yes "$(grep -q _NET_WM_STATE_ABOVE <<<"$states" && echo yes)"
check "no taskbar button" yes "$(grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states" && echo yes)"
import -window root "$artifacts/zumaro-linux.png"

# While another program has the focus, a prefixed copy is converted within moments.
xmessage -name autre -geometry 400x200+400+300 "Un autre programme" &
started_pids+=($!)
other=$(await_window autre 5)
xdotool windowactivate --sync "$other" 2>/dev/null
copy "@]}Ça coûte 3 × 4 €"
check "converted while another window has the focus" "Ca coute 3 X 4 €" "$(await_clipboard "Ca coute 3 X 4 €" 2)"
check "still above the focused window" yes "$(xprop -id "$window" _NET_WM_STATE | grep -q ABOVE && echo yes)"

# Alt+K puts the original back, and converts again.
xdotool windowactivate --sync "$window" key alt+k
check "Alt+K restores" "Ça coûte 3 × 4 €" "$(await_clipboard "Ça coûte 3 × 4 €" 2)"
xdotool windowactivate --sync "$window" key alt+k
check "Alt+K converts again" "Ca coute 3 X 4 €" "$(await_clipboard "Ca coute 3 X 4 €" 2)"

# A program that takes the clipboard over with the very time Zumaro took it with, as a clipboard
# manager may, gets no notice from Qt: the next tick sees the change all the same.
/usr/bin/python3 "$here/x11_offer.py" --at-owners-time UTF8_STRING "@]}À la même heure" >"$work/same-time.log" 2>&1 &
started_pids+=($!)
check "a copy taken at Zumaro's own time is converted" "A la meme heure" "$(await_clipboard "A la meme heure" 4)"
cat "$work/same-time.log"

# Nothing after the prefix: one refusal box, never stacked, never shown again for that text.
copy "@]}"
box=$(await_window "$kNothingToConvertTitle" 3)
check "the refusal box shows" yes "$([ -n "$box" ] && echo yes)"
import -window root "$artifacts/zumaro-linux-refusal.png"
sleep 2.5
check "boxes never stack" 1 "$(count_windows "$kNothingToConvertTitle")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
sleep 2.5
check "the refusal is not shown again for the same text" 0 "$(count_windows "$kNothingToConvertTitle")"
check "the clipboard keeps its text" "@]}" "$(paste)"

# F1 shows the manual, under the application's name.
xdotool windowactivate --sync "$window" key F1
manual=$(await_window "$kApplicationTitle" 3)
check "F1 shows the manual" yes "$([ -n "$manual" ] && echo yes)"
xdotool windowactivate --sync "$manual" key Return 2>/dev/null

# The placement is written on close and restored at the next start.
xdotool windowmove --sync "$window" 300 200
xdotool windowsize --sync "$window" 400 300
sleep 0.3
moved=$(frame_geometry "$window")
close_zumaro
check "closing ends the program" 0 "$?"
read -r left top width height <<<"$moved"
stored=$(grep -E '^(TOP|LEFT|WIDTH|HEIGHT)=' "$XDG_CONFIG_HOME/PELMIRA.conf" | sort | tr '\n' ' ')
check "placement saved in twips" "HEIGHT=$((height * 15)) LEFT=$((left * 15)) TOP=$((top * 15)) WIDTH=$((width * 15)) " "$stored"
copy "texte ordinaire"
start_zumaro
check "placement restored" "$moved" "$(await_frame_geometry "$window" "$moved" 5)"
close_zumaro

# A placement on a monitor that is gone comes back onto the screen.
sed -i 's/^LEFT=.*/LEFT=60000/' "$XDG_CONFIG_HOME/PELMIRA.conf"
start_zumaro
sleep 0.5
read -r left top width height <<<"$(frame_geometry "$window")"
check "a window off the screen comes back" yes "$([ $((left + width)) -le 1280 ] && [ "$left" -ge 0 ] && echo yes)"
close_zumaro

# About names the version and the date of the running executable, even renamed and touched.
cp "$zumaro" "$work/zumaro-renamed"
touch -d '2002-05-19 15:54:19' "$work/zumaro-renamed"
copy "texte ordinaire"
zumaro=$work/zumaro-renamed start_zumaro
xdotool windowactivate --sync "$window" key alt+question
sleep 0.3
xdotool key a
about=$(timeout 5 xdotool search --sync --onlyvisible --name "^$kAboutTitleStart" 2>/dev/null | head -n 1)
title=$(xprop -id "$about" WM_NAME 2>/dev/null | sed -e 's/^[^"]*"//' -e 's/"$//')
check "About shows the version and the executable's date" yes \
  "$([[ "$title" == "$kAboutTitleStart$kVersion$kAboutTitleDate"*2002*"15:54:19" ]] && echo yes || echo "$title")"
xdotool windowactivate --sync "$about" key Return 2>/dev/null
close_zumaro

# A store that cannot be written is told in a box, and the window still closes.
: >"$work/not-a-folder"
XDG_CONFIG_HOME=$work/not-a-folder start_zumaro
wmctrl -i -c "$window"
box=$(await_window "$kApplicationTitle" 5)
check "an unwritable store is told in a box" yes "$([ -n "$box" ] && echo yes)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
await_zumaro_end
check "and the window still closes" 0 "$?"

# A settings file of junk is written over, and no failure is told.
printf '\x00\xff[[[=\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
start_zumaro
close_zumaro
check "a store of junk is written over without a box" "yes 0" \
  "$(grep -q '^WIDTH=' "$XDG_CONFIG_HOME/PELMIRA.conf" && echo yes) $(count_windows "$kApplicationTitle")"

# A password manager's copy is not converted, and Kill leaves it alone.
copy "texte visible"
start_zumaro
/usr/bin/python3 "$here/x11_offer.py" UTF8_STRING "@]}motdepassé" x-kde-passwordManagerHint secret >"$work/offer.log" 2>&1 &
started_pids+=($!)
await_output ready 5 cat "$work/offer.log" >/dev/null
sleep 1.5
check "a secret with the prefix is not converted" "@]}motdepassé" "$(paste)"
xdotool windowactivate --sync "$window" key alt+k
box=$(await_window "$kNothingToConvertTitle" 3)
check "Kill refuses a secret" yes "$([ -n "$box" ] && echo yes)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
check "and leaves it on the clipboard" "@]}motdepassé" "$(paste)"

# Bytes that are not UTF-8 come back exactly: the conversion keeps them as they are, and
# Unkill gives back the very bytes copied.
clipboard_bytes() { timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
/usr/bin/python3 "$here/x11_offer.py" UTF8_STRING $'@]}A\xff\xc3\xa9\xc3' >/dev/null 2>&1 &
started_pids+=($!)
check "invalid UTF-8 is converted byte for byte" 41ff65c3 "$(await_output 41ff65c3 3 clipboard_bytes)"
xdotool windowactivate --sync "$window" key alt+k
check "and Unkill gives back the bytes copied" 41ffc3a9c3 "$(await_output 41ffc3a9c3 3 clipboard_bytes)"

# An owner that offers its text only as Latin-1 (STRING): each byte is its own letter.
/usr/bin/python3 "$here/x11_offer.py" STRING $'@]}No\xebl \xe0 l\xe9cole' >/dev/null 2>&1 &
started_pids+=($!)
check "a Latin-1 text is read letter for letter and converted" "Noel a lecole" "$(await_clipboard "Noel a lecole" 3)"
xdotool windowactivate --sync "$window" key alt+k
check "and Unkill gives it back" "Noël à lécole" "$(await_clipboard "Noël à lécole" 3)"

# Letters written decomposed, a letter then a combining mark, as some systems copy them: they
# are converted like the others, and Unkill gives back what was copied.
decomposed=$'E\xcc\x81le\xcc\x80ve a\xcc\x80 Noe\xcc\x88l'
copy "@]}$decomposed"
check "decomposed letters are converted" "Eleve a Noel" "$(await_clipboard "Eleve a Noel" 3)"
xdotool windowactivate --sync "$window" key alt+k
check "and Unkill gives them back decomposed" "$decomposed" "$(await_clipboard "$decomposed" 3)"

# A large text sent in pieces (INCR) is converted whole; an owner that dies in the middle is
# told once, and nothing is written.
strip=$(dirname "$zumaro")/zumaro-strip
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(b"@]}" + b"\xc3\xa9t\xc3\xa9 \xff \xc3\x87a " * 300000)' >"$work/big"
expected=$(tail -c +4 "$work/big" | "$strip" | md5sum)
/usr/bin/python3 "$here/x11_offer.py" --files --incr 65536 UTF8_STRING "$work/big" >/dev/null 2>&1 &
started_pids+=($!)
big_sum() { timeout 5 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null | md5sum; }
check "a text sent in pieces is converted whole" "$expected" "$(await_output "$expected" 10 big_sum)"
/usr/bin/python3 "$here/x11_offer.py" --files --incr 65536 --stall-after 3 UTF8_STRING "$work/big" >/dev/null 2>&1 &
stalled_pid=$!
started_pids+=("$stalled_pid")
box=$(await_window "$kCommandFailureTitle" 8)
check "an owner that stops in the middle of sending is told" yes "$([ -n "$box" ] && echo yes)"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
kill "$stalled_pid"
/usr/bin/python3 "$here/x11_offer.py" --files --incr 65536 --die-after 3 UTF8_STRING "$work/big" >/dev/null 2>&1 &
dying_pid=$!
started_pids+=("$dying_pid")
wait "$dying_pid"
sleep 0.5
check "an owner dying in the middle of sending leaves nothing written" "" "$(paste)"
copy "@]}Noël d'après"
check "and the next copy is converted" "Noel d'apres" "$(await_clipboard "Noel d'apres" 3)"

# An owner that drops requests while it serves another reader, as xclip does: asked again, it
# answers, and the copy is converted with no box (a test of its own here: a 10 MiB copy was left
# unconverted now and then while a clipboard manager read it).
/usr/bin/python3 "$here/x11_offer.py" --drop-first 1 UTF8_STRING "@]}Noël demandé deux fois" >/dev/null 2>&1 &
started_pids+=($!)
check "an owner that drops a request is asked again" "Noel demande deux fois" \
  "$(await_clipboard "Noel demande deux fois" 6)"
check "with no box" 0 "$(count_windows "$kCommandFailureTitle")"

# A program that takes the clipboard and never answers for it, then goes away: told once in a
# box, shown while it still holds the clipboard (the window is not stuck waiting for it), and
# the next prefixed copy is converted, with no runaway.
/usr/bin/python3 "$here/x11_silent_owner.py" 8 >/dev/null 2>&1 &
silent_pid=$!
started_pids+=("$silent_pid")
box=$(await_window "$kCommandFailureTitle" 6)
check "a silent owner is told while it holds the clipboard" yes \
  "$([ -n "$box" ] && kill -0 "$silent_pid" 2>/dev/null && echo yes)"
check "once" 1 "$(count_windows "$kCommandFailureTitle")"
xdotool windowactivate --sync "$box" key Return 2>/dev/null
wait "$silent_pid"
copy "@]}Noël après"
check "after a silent owner, a prefixed copy is converted" "Noel apres" "$(await_clipboard "Noel apres" 8)"
check "with no other box" 0 "$(count_windows "$kCommandFailureTitle")"

# With a clipboard manager that takes over what it sees, every prefixed copy ends converted:
# the clipboard is replaced in one step, never left empty.
parcellite -n >"$work/parcellite.log" 2>&1 &
manager_pid=$!
started_pids+=("$manager_pid")
sleep 1
converted=0
for i in $(seq 15); do
  copy "@]}Noël n°$i"
  [ "$(await_clipboard "Noel n°$i" 3)" == "Noel n°$i" ] && converted=$((converted + 1))
done
check "with a clipboard manager, every prefixed copy ends converted" 15 "$converted"
kill "$manager_pid" 2>/dev/null
close_zumaro

# HiDPI: twips are the same physical size at every scale, whether it comes from the X
# resources or from Qt's factor, whole or fractional; the frame's widths count in the screen's
# pixels. Within 2 px (30 twips), for the rounding of whole scaled pixels.
near() {  # near "a b ..." "e f ..." SLACK: yes when each pair is within SLACK
  local a=($1) b=($2) slack=$3 i
  for i in "${!b[@]}"; do
    [ -n "${a[i]:-}" ] && [ $((a[i] - b[i])) -le $slack ] && [ $((b[i] - a[i])) -le $slack ] || { echo "$1"; return; }
  done
  echo yes
}
for scale in "dpi 192" "factor 1.5"; do
  read -r how value <<<"$scale"
  if [ "$how" == dpi ]; then
    echo "Xft.dpi: $value" | xrdb -merge
  else
    export QT_SCALE_FACTOR=$value
  fi
  ratio=$(awk -v h="$how" -v v="$value" 'BEGIN {print h == "dpi" ? v / 96 : v}')
  px() { awk -v t="$1" -v r="$ratio" 'BEGIN {printf "%d", t / 15 * r + 0.5}'; }
  XDG_CONFIG_HOME=$work/config-$how
  copy "texte ordinaire"
  start_zumaro
  expected="$(px 100) $(px 100) $(px 2500) $(px 2500)"
  sleep 1
  check "at $scale, the first start is 2500 twips square at 100, 100" yes "$(near "$(frame_geometry "$window")" "$expected" 2)"
  import -window root "$artifacts/zumaro-linux-$how.png"
  xdotool windowsize --sync "$window" "$(px 4500)" "$(px 3000)"
  sleep 0.5
  read -r _ _ width height <<<"$(frame_geometry "$window")"
  close_zumaro
  twips() { awk -v p="$1" -v r="$ratio" 'BEGIN {printf "%d", p / r * 15 + 0.5}'; }
  stored=$(grep -E '^(WIDTH|HEIGHT)=' "$XDG_CONFIG_HOME/PELMIRA.conf" | sort | tr '\n' ' ' | sed -E 's/[A-Z]+=//g')
  check "at $scale, the outer size is saved in twips" yes "$(near "$stored" "$(twips "$height") $(twips "$width")" 30)"
  echo "Xft.dpi: 96" | xrdb -merge
  unset QT_SCALE_FACTOR
done
XDG_CONFIG_HOME=$work/config

# A screen that shrinks under the window (a laptop's monitor unplugged) brings it back.
copy "texte ordinaire"
start_zumaro
xdotool windowmove --sync "$window" 1000 700
sleep 0.3
xrandr --fb 800x600 >/dev/null 2>&1
sleep 1
read -r left top width height <<<"$(frame_geometry "$window")"
check "a screen that shrinks brings the window back onto it" yes \
  "$([ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le 800 ] && [ $((top + height)) -le 600 ] && echo yes ||
    echo "$left $top $width $height")"
close_zumaro
xrandr --fb 1280x1024 >/dev/null 2>&1

checks_summary
