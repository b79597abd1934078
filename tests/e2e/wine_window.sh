#!/usr/bin/env bash
# Runs the x86_64 Windows build under Wine on a headless X server of its own, in a fresh
# Wine prefix: the unit and in-process window tests, then the real Zumaro.exe driven by a
# second program. Leaves a screenshot in ARTIFACTS.
# Usage: wine_window.sh BUILD_DIR ARTIFACTS
set -u
build=$(cd "$1" && pwd)
artifacts=$2
here=$(dirname "$0")
work=$(mktemp -d)
source "$here/checks.sh"
source "$here/x11_session.sh"
mkdir -p "$artifacts"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
end_wine() {
  WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null
  end_started
  rm -rf "$work"
}
trap end_wine EXIT

start_x11_session 1280x1024 || exit 1
# No window manager for Wine: its windows manage themselves, as on Windows.
kill "${started_pids[1]}" 2>/dev/null

"$wineserver" -p
"$wine" wineboot -i >"$work/wineboot.log" 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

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

checks_summary
