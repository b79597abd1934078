#!/usr/bin/env bash
# Measures, on a headless X server of its own, how long the zumaro window takes from another
# program's copy of a prefixed text to the converted text on the clipboard. The other program,
# x11_copy_latency.py, copies and watches the clipboard's changes of owner itself, so that no
# program's start is inside the figure.
# Usage: bench/clipboard_latency.sh PATH_TO_ZUMARO [ROUNDS]
set -u
zumaro=$1
rounds=${2:-40}
source "$(dirname "$0")/x11_bench_session.sh"

copy "texte"
start_zumaro
[ -n "$window" ] || exit 1
/usr/bin/python3 "$(dirname "$0")/x11_copy_latency.py" "$rounds"
