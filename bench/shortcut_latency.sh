#!/usr/bin/env bash
# Measures, on a headless X server of its own, how long the zumaro window takes from a key
# press to the converted text on the clipboard: Super+Shift+K, the global shortcut, pressed
# while another program has the focus, beside Alt+K, the menu's key, pressed in the window.
# Usage: bench/shortcut_latency.sh PATH_TO_ZUMARO [ROUNDS]
# The times include starting xdotool, which presses, and the polling by xclip -o (each a few ms).
set -u
zumaro=$1
rounds=${2:-30}
source "$(dirname "$0")/x11_bench_session.sh"

copy "texte"
start_zumaro
[ -n "$window" ] || exit 1
xmessage -name autre -geometry 400x200+400+300 "Un autre programme" &
started_pids+=($!)
other=$(await_window autre 5)

measure() {  # measure NAME FOCUS KEYS: ROUNDS conversions, each restored before the next
  local name=$1 focus=$2 keys=$3 round start deadline
  for round in $(seq "$rounds"); do
    copy "Élève n°$round"
    xdotool windowactivate --sync "$focus" 2>/dev/null
    # The window has seen the copy: what is timed is the command alone.
    sleep 0.3
    start=$(date +%s%N)
    # Without xdotool's pause between the keys of a chord, which would count once per key.
    xdotool key --delay 0 "$keys"
    deadline=$((SECONDS + 3))
    until [ "$(paste)" == "Eleve n°$round" ]; do
      [ $SECONDS -lt $deadline ] || { echo "$name round $round: not converted" >&2; continue 2; }
    done
    echo $((($(date +%s%N) - start) / 1000000))
    xdotool key "$keys"
    await_clipboard "Élève n°$round" 3 >/dev/null
  done | sort -n >"$work/$name.ms"
  echo "$name: $(tr '\n' ' ' <"$work/$name.ms")"
  echo "$name: rounds: $(wc -l <"$work/$name.ms"), median: $(awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}' "$work/$name.ms") ms," \
    "fastest: $(head -n 1 "$work/$name.ms") ms, slowest: $(tail -n 1 "$work/$name.ms") ms"
}

measure shortcut "$other" super+shift+k
measure menu "$window" alt+k
