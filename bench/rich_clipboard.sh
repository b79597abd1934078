#!/usr/bin/env bash
# What keeping a rich copy's formatting costs the zumaro window, on a headless X server of its
# own: the memory the window holds after Kill of a copy with SIZE MiB of HTML (default 10) beside
# its text, and the time from Unkill to the restored clipboard, HTML byte for byte. Prints
# figures; asserts nothing.
# Usage: bench/rich_clipboard.sh PATH_TO_ZUMARO [SIZE_MIB] [ROUNDS]
set -u
zumaro=$1
mib=${2:-10}
rounds=${3:-5}
source "$(dirname "$0")/x11_bench_session.sh"

printf 'Élève à Noël' >"$work/text"
yes '<p><b>Élève</b> à <i>Noël</i>, ça coûte 3 × 4 €</p>' | head -c $((mib << 20)) >"$work/html"
want=$(sha256sum <"$work/html" | cut -d' ' -f1)
/usr/bin/python3 "$bench_e2e/x11_offer.py" --files --incr 65536 UTF8_STRING "$work/text" text/html "$work/html" \
  >/dev/null 2>&1 &
started_pids+=($!)
sleep 0.5
start_zumaro
pid=$zumaro_pid
rss() { awk '/VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status"; }
html_digest() { timeout 10 xclip -o -selection clipboard -t text/html 2>/dev/null | sha256sum | cut -d' ' -f1; }
sleep 1
echo "memory of the window before Kill: $(rss) MiB"
for round in $(seq "$rounds"); do
  xdotool windowactivate --sync "$window" key alt+k
  [ "$(await_output "Eleve a Noel" 20 paste_clipboard)" = "Eleve a Noel" ] || { echo "round $round: not converted"; exit 1; }
  sleep 1
  held=$(rss)
  start=$(date +%s%N)
  xdotool windowactivate --sync "$window" key alt+k
  until [ "$(html_digest)" = "$want" ]; do
    [ $((($(date +%s%N) - start) / 1000000000)) -lt 20 ] || { echo "round $round: not restored"; exit 1; }
  done
  echo "round $round: held after Kill $held MiB; Unkill to the restored HTML $((($(date +%s%N) - start) / 1000000)) ms; after Unkill $(rss) MiB"
done
