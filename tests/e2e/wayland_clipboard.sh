#!/usr/bin/env bash
# Drives the real zumaro window on a Wayland session as sway and KDE Plasma users run it: the
# window on X11, the clipboard through the compositor's data-control protocol, and wl-copy and
# wl-paste as the other programs, which never give an X11 window the focus. With sway (the
# default) an Xvfb display of its own stands in for XWayland; KWin brings its own XWayland.
# Usage: wayland_clipboard.sh ZUMARO WL_OFFER [sway|kwin]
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
  start_kwin_session || exit 1
else
  start_x11_session 1280x1024 || exit 1
  start_wayland_session || exit 1
fi

# Gives window $1 the keyboard and presses the keys after it there. The window manager is
# waited for: KWin takes a moment to hand over the focus, and xdotool does not always wait.
press_in() {
  local window=$1
  shift
  for _ in $(seq 60); do
    xdotool windowactivate "$window" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
    sleep 0.05
  done
  xdotool key "$@" 2>/dev/null
}

wl_copy "@]}Élève à Noël"
start_zumaro
check "the window opens" yes "$([ -n "$window" ] && echo yes)"
check "a prefixed text on the Wayland clipboard is converted at start" "Eleve a Noel" \
  "$(await_wayland_clipboard "Eleve a Noel" 3)"

wl_copy "@]}Ça coûte 3 × 4 €"
check "a prefixed copy from a Wayland program is converted" "Ca coute 3 X 4 €" \
  "$(await_wayland_clipboard "Ca coute 3 X 4 €" 3)"
press_in "$window" alt+k
check "Unkill puts the original back on the Wayland clipboard" "Ça coûte 3 × 4 €" \
  "$(await_wayland_clipboard "Ça coûte 3 × 4 €" 3)"
press_in "$window" alt+k
check "Kill converts it again" "Ca coute 3 X 4 €" "$(await_wayland_clipboard "Ca coute 3 X 4 €" 3)"

# The desktop's own shortcut runs `zumaro --kill`: the command, handed to the running window.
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
timeout 20 "$zumaro" >>"$work/second.log" 2>&1
check "a second start ends with status 0" 0 "$?"
check "and leaves one window" 1 "$(count_windows "$kFormCaption")"

wl_copy "Noël sans préfixe"
sleep 1.5
check "a plain copy is left alone" "Noël sans préfixe" "$(wl_paste)"

# Mail-safe text, asked for by a later start and turned off from the menu.
summer=$'l\u2019été «\u00a0chaud\u202f»'
timeout 20 "$zumaro" --ascii on
check "zumaro --ascii on ends with status 0" 0 "$?"
wl_copy "@]}$summer"
check "a prefixed copy from a Wayland program then becomes plain ASCII" "l'ete \"chaud\"" \
  "$(await_wayland_clipboard "l'ete \"chaud\"" 3)"
press_in "$window" alt+o a
check "Options > Texte ASCII turns it off" "ASCII=0" \
  "$(await_output ASCII=0 3 grep ^ASCII= "$XDG_CONFIG_HOME/PELMIRA.conf")"
wl_copy "@]}$summer"
check "and the accent table alone converts" $'l\u2019ete «\u00a0chaud\u202f»' \
  "$(await_wayland_clipboard $'l\u2019ete «\u00a0chaud\u202f»' 3)"

# Bytes that are not UTF-8 come back exactly.
printf '@]}d\xe9j\xc3\xa0 \xff' | wl-copy --foreground >/dev/null 2>&1 &
started_pids+=($!)
converted=$(printf 'd\xe9ja \xff' | od -An -tx1)
check "invalid bytes are kept by Kill" "$converted" "$(await_output "$converted" 3 sh -c 'timeout 5 wl-paste --no-newline | od -An -tx1')"
press_in "$window" alt+k
original=$(printf 'd\xe9j\xc3\xa0 \xff' | od -An -tx1)
check "and by Unkill" "$original" "$(await_output "$original" 3 sh -c 'timeout 5 wl-paste --no-newline | od -An -tx1')"

# A password manager's copy is not converted, and Kill leaves it alone.
wl_copy "texte visible"
sleep 1.5
"$wl_offer" "text/plain;charset=utf-8" "@]}motdepassé" x-kde-passwordManagerHint secret >"$work/offer.log" 2>&1 &
started_pids+=($!)
await_output ready 5 cat "$work/offer.log" >/dev/null
sleep 1.5
check "a secret with the prefix is not converted" "@]}motdepassé" "$(wl_paste)"
press_in "$window" alt+k
box=$(await_window "$kNothingToConvertTitle" 3)
check "Kill refuses a secret" yes "$([ -n "$box" ] && echo yes)"
press_in "$box" Return
check "and leaves it on the clipboard" "@]}motdepassé" "$(wl_paste)"

# A program that announces a text and never sends it: the window goes on meanwhile, and says so
# once.
offer_silently() {
  "$wl_offer" --silent "text/plain;charset=utf-8" "$1" >"$work/silent.log" 2>&1 &
  started_pids+=($!)
  await_output ready 5 cat "$work/silent.log" >/dev/null
}
offer_silently "@]}jamais envoyé"
box=$(await_window "$kCommandFailureTitle" 6)
check "a program that never sends its text is told" yes "$([ -n "$box" ] && echo yes)"
check "once" 1 "$(count_windows "$kCommandFailureTitle")"
press_in "$box" Return
offer_silently "@]}jamais envoyé non plus"
sleep 0.5
wl_copy "@]}Après le silence"
check "a copy made while another program stays silent is converted without waiting for it" "Apres le silence" \
  "$(await_wayland_clipboard "Apres le silence" 2)"
sleep 3
check "and the silent one is not told then" 0 "$(count_windows "$kCommandFailureTitle")"

# A reader that leaves before the end of a large text does not end the program.
{
  printf '@]}'
  yes 'Élève à Noël.' | head -n 200000
} | wl-copy --foreground >/dev/null 2>&1 &
started_pids+=($!)
expected=$(yes 'Eleve a Noel.' | head -n 200000 | md5sum)
check "a large copy is converted" "$expected" "$(await_output "$expected" 10 sh -c 'timeout 5 wl-paste --no-newline | md5sum')"
timeout 5 wl-paste --no-newline | head -c 10 >/dev/null
sleep 0.5
check "a reader leaving early leaves the program running" yes "$(kill -0 "$zumaro_pid" 2>/dev/null && echo yes)"
check "and serving its text whole" "$expected" "$(timeout 5 wl-paste --no-newline | md5sum)"

# The compositor goes away: the program says so and ends.
# (With KWin, XWayland goes with it, and the window with its display.)
if [ "$compositor" = kwin ]; then
  checks_summary
  exit
fi
kill "$compositor_pid"
box=$(await_window "$kApplicationTitle" 5)
check "a compositor that goes away is said in a box" yes "$([ -n "$box" ] && echo yes)"
press_in "$box" Return
await_zumaro_end
check "and the program ends with status 1" 1 "$?"
check "with the reason on standard error" yes "$(grep -q 'compositeur Wayland' "$work/zumaro.log" && echo yes)"

checks_summary
