#!/usr/bin/env bash
# What a large clipboard costs the zumaro window, on a headless X server of its own: idle CPU
# with 10 KiB and with 10 MiB on the clipboard, then the time from a prefixed copy of SIZE MiB
# (default 50) to the converted text on the clipboard, the window's answers to pings meanwhile, whether
# the result is exact, and the peak memory. Prints figures; asserts nothing. With "wayland",
# the clipboard is a headless sway's, which the window follows through data-control.
# Usage: bench/big_clipboard.sh PATH_TO_ZUMARO [SIZE_MIB] [wayland]
set -u
zumaro=$1
mib=${2:-50}
bench_clipboard=${3:-x11}
source "$(dirname "$0")/x11_bench_session.sh"

# Valid UTF-8 text of about `size` bytes, one accented letter in about six.
make_text() { yes 'Élève à Noël, ça coûte 3 × 4 € ' | head -c "$1" | iconv -f UTF-8 -t UTF-8 -c; }
copy_file() {
  copy_from_other "$1"
  sleep 0.5
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

printf texte >"$work/first.txt"
copy_file "$work/first.txt"
start_zumaro
pid=$zumaro_pid

for size in 10240 10485760; do
  make_text "$size" >"$work/idle.txt"
  copy_file "$work/idle.txt"
  sleep 2
  before=$(cpu_ticks "$pid")
  sleep 20
  echo "idle CPU over 20 s with $((size / 1024)) KiB on the clipboard: $(($(cpu_ticks "$pid") - before)) ticks of 10 ms"
done

{ printf '@]}'; make_text $((mib << 20)); } >"$work/big.txt"
make_text $((mib << 20)) | sed -e 's/É/E/g; s/è/e/g; s/à/a/g; s/ë/e/g; s/ç/c/g; s/û/u/g; s/×/X/g' >"$work/expected.txt"
start=$(date +%s%N)
/usr/bin/python3 "$(dirname "$0")/x11_ping.py" "$window" 15 >"$work/ping.txt" &
ping_pid=$!
copy_file "$work/big.txt"
converted=no
while [ $((($(date +%s%N) - start) / 1000000000)) -lt 120 ]; do
  if window_owns_clipboard; then
    paste_clipboard >"$work/now.txt"
    cmp -s "$work/now.txt" "$work/expected.txt" && converted=yes
    break
  fi
  sleep 0.05
done
echo "$mib MiB prefixed copy converted exactly: $converted, after $((($(date +%s%N) - start) / 1000000)) ms"
wait "$ping_pid"
echo "over the first 15 s, $(cat "$work/ping.txt")"
rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
echo "peak memory of the window: $((rss / 1024)) MiB ($(awk -v r="$rss" -v m="$mib" 'BEGIN {printf "%.1f", r / 1024 / m}') times the text)"
