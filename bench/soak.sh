#!/usr/bin/env bash
# Soaks the zumaro window on a headless X server of its own: copies one after another for
# SECONDS (default 600), of 10 B to 10 MiB, half of them prefixed, each checked against
# zumaro-strip's folding of the same text; prints the mismatches and the window's memory over
# time. Asserts nothing. With "wayland", the clipboard is a headless sway's.
# Usage: bench/soak.sh PATH_TO_ZUMARO PATH_TO_ZUMARO_STRIP [SECONDS] [wayland]
set -u
zumaro=$1
strip=$2
seconds=${3:-600}
bench_clipboard=${4:-x11}
source "$(dirname "$0")/x11_bench_session.sh"

# Three texts of each size, valid UTF-8, and their foldings.
sizes=(10 1024 102400 1048576 10485760)
for size in "${sizes[@]}"; do
  for variant in 0 1 2; do
    yes "Variante $variant : Élève à Noël, ça coûte 3 × 4 €, Œuvre, ÆØÅ, e$(printf '\xcc\x81') " |
      head -c "$size" | iconv -f UTF-8 -t UTF-8 -c >"$work/text-$size-$variant" 2>/dev/null
    "$strip" "$work/text-$size-$variant" >"$work/folded-$size-$variant"
  done
done

printf texte >"$work/first"
copy_from_other "$work/first"
start_zumaro
pid=$zumaro_pid

# Copies $1 (a file) from another program, which keeps it until someone else copies; the one
# before is ended.
copy_file() {
  kill "$other_owner" 2>/dev/null && wait "$other_owner" 2>/dev/null
  copy_from_other "$1"
}
# Waits up to $2 seconds for the clipboard to hold the file $1 exactly.
await_file() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    paste_clipboard >"$work/now"
    cmp -s "$work/now" "$1" && return 0
    sleep 0.05
  done
  return 1
}

changes=0
mismatches=0
next_report=$SECONDS
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  # Mostly small texts, as people copy them; now and then a large one.
  roll=$((RANDOM % 100))
  if [ $roll -lt 60 ]; then size=10; elif [ $roll -lt 85 ]; then size=1024; elif [ $roll -lt 95 ]; then size=102400
  elif [ $roll -lt 99 ]; then size=1048576; else size=10485760; fi
  variant=$((RANDOM % 3))
  changes=$((changes + 1))
  if [ $((RANDOM % 2)) -eq 0 ]; then
    { printf '@]}n°%d ' "$changes"; cat "$work/text-$size-$variant"; } >"$work/copy"
    { printf 'n°%d ' "$changes" | "$strip"; cat "$work/folded-$size-$variant"; } >"$work/expected"
    copy_file "$work/copy"
    if ! await_file "$work/expected" 30; then
      mismatches=$((mismatches + 1))
      echo "change $changes ($size B, prefixed): not converted exactly; the clipboard holds $(wc -c <"$work/now") bytes" \
        "for $(wc -c <"$work/expected") expected, starting '$(head -c 24 "$work/now" | tr '\n' ' ')'"
    fi
  else
    { printf 'n°%d ' "$changes"; cat "$work/text-$size-$variant"; } >"$work/copy"
    copy_file "$work/copy"
    sleep 0.1
    # Now and then, wait long enough to see that a plain copy is left alone.
    if [ $((changes % 20)) -eq 0 ]; then
      sleep 1.2
      await_file "$work/copy" 10 || { mismatches=$((mismatches + 1)); echo "change $changes ($size B, plain): changed"; }
    fi
  fi
  if [ $SECONDS -ge $next_report ]; then
    echo "t=${SECONDS}s changes=$changes mismatches=$mismatches rss=$(awk '/VmRSS/ {print $2 / 1024 " MiB"}' "/proc/$pid/status")"
    next_report=$((SECONDS + 60))
  fi
done
echo "done: $changes changes in $seconds s, $mismatches mismatches, window alive: $(kill -0 "$pid" 2>/dev/null && echo yes || echo no)," \
  "peak memory $(awk '/VmHWM/ {print $2 / 1024 " MiB"}' "/proc/$pid/status")"
