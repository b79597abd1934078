#!/usr/bin/env bash
# Measures, on a headless X server of its own, the selection's conversion in place: the key
# pressed in a Qt text field, to the field's text replaced and to the clipboard given back
# (selection_latency.py).
# Usage: bench/selection_latency.sh BUILD_DIR [ROUNDS]
set -u
build=$(cd "$1" && pwd)
zumaro=$build/src/zumaro
rounds=${2:-20}
source "$(dirname "$0")/x11_bench_session.sh"

copy "texte"
start_zumaro
[ -n "$window" ] || exit 1
/usr/bin/python3 "$(dirname "$0")/selection_latency.py" "$build/tests/qt_text_field" "$rounds"
