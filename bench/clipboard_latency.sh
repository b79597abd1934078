#!/usr/bin/env bash
# Measures, on a headless X server of its own, how long the zumaro window takes from another
# program's copy of a prefixed text to the converted text on the clipboard.
# Usage: bench/clipboard_latency.sh PATH_TO_ZUMARO [ROUNDS]
# The times include starting xclip, which copies, and the polling by xclip -o (each a few ms).
set -u
zumaro=$1
rounds=${2:-40}
source "$(dirname "$0")/x11_bench_session.sh"

copy "texte"
"$zumaro" >/dev/null 2>&1 &
started_pids+=($!)
[ -n "$(await_window "Zumaro 100 Pelmira 2002" 10)" ] || exit 1

for round in $(seq "$rounds"); do
  start=$(date +%s%N)
  printf '%s' "@]}Élève n°$round" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  started_pids+=($!)
  deadline=$((SECONDS + 3))
  until [ "$(paste)" == "Eleve n°$round" ]; do
    [ $SECONDS -lt $deadline ] || { echo "round $round: not converted" >&2; continue 2; }
  done
  echo $((($(date +%s%N) - start) / 1000000))
  sleep 0.2
done | sort -n >"$work/ms"
cat "$work/ms" | tr "\n" " "; echo
echo "rounds: $(wc -l <"$work/ms"), median: $(awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}' "$work/ms") ms," \
  "fastest: $(head -n 1 "$work/ms") ms, slowest: $(tail -n 1 "$work/ms") ms"
