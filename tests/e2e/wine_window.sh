#!/usr/bin/env bash
# Runs the x86_64 Windows build under Wine on a headless X server of its own, in a fresh
# Wine prefix: the unit and in-process window tests, then the real Zumaro.exe driven by a
# second program, and at 144 and 96 dpi (wine_dpi.sh). Leaves a screenshot in ARTIFACTS.
# Usage: wine_window.sh BUILD_DIR ARTIFACTS
set -u
build=$(cd "$1" && pwd)
artifacts=$2
here=$(dirname "$0")
source "$here/prologue.sh"
mkdir -p "$artifacts"
source "$here/wine_session.sh"
start_wine_session || exit 1

echo "== unit and window tests under Wine"
(cd "$build/tests" && "$wine" zumaro_tests.exe) >"$work/unit.log" 2>&1
unit=$?
grep -E '^\[  (PASSED|FAILED) ' "$work/unit.log"
[ $unit -eq 0 ] || grep -E 'Failure|FAILED' -A4 "$work/unit.log"
check "unit and window tests under Wine" 0 "$unit"

echo "== Zumaro.exe driven by another program"
marker=$work/showing
(cd "$build" && "$wine" tests/drive_zumaro.exe 'src\Zumaro.exe' "$("$wine" winepath -w "$marker" 2>/dev/null)") \
  >"$work/drive.log" 2>&1 &
driver=$!
for _ in $(seq 600); do
  [ -e "$marker" ] && break
  kill -0 "$driver" 2>/dev/null || break
  sleep 0.1
done
[ -e "$marker" ] && import -window root "$artifacts/zumaro-wine.png"
wait "$driver"
driven=$?
cat "$work/drive.log"
check "Zumaro.exe driven under Wine" 0 "$driven"

echo "== prefixed copies in a row, after Kill and Unkill, each converted"
(cd "$build" && "$wine" tests/drive_zumaro.exe 'src\Zumaro.exe' --copies 7) >"$work/copies.log" 2>&1
copies=$?
cat "$work/copies.log"
check "prefixed copies in a row under Wine" 0 "$copies"

echo "== Zumaro.exe from anywhere: later starts, /kill, /show, the hotkey, /autostart"
bash "$here/wine_entries.sh" "$build"
check "Zumaro.exe's entries under Wine" 0 "$?"

echo "== Zumaro at 144 and 96 dpi"
bash "$here/wine_dpi.sh" "$build"
check "Zumaro under Wine at 144 and 96 dpi" 0 "$?"

checks_summary
