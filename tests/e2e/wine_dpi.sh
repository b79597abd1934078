#!/usr/bin/env bash
# Zumaro at two scales under Wine, in a fresh prefix of its own on a headless X server of its
# own: the desktop at 144 dpi, then at 96 dpi (the prefix's LogPixels). At each, the window
# tests that depend on the scale, then the real Zumaro.exe placed from twips stored in the
# registry, and what it stores back when it closes.
# Usage: wine_dpi.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/wine_session.sh"
load_facts "$build"
start_wine_session || exit 1
readonly kKey='HKCU\Software\PELMIRA\ZUMARO'
readonly kStored="855 1545 4800 3600"  # LEFT TOP WIDTH HEIGHT

# Twips to pixels at a dpi, and back, rounded half away from zero (the values are positive).
pixels() { echo $((($1 * $2 * 2 + 1440) / 2880)); }
twips() { echo $((($1 * 1440 * 2 + $2) / ($2 * 2))); }

stored_placement() {
  local key
  for key in LEFT TOP WIDTH HEIGHT; do
    "$wine" reg query "$kKey" /v "$key" 2>/dev/null | tr -d '\r' | awk -v key="$key" '$1 == key {print $3}'
  done | xargs
}

for dpi in 144 96; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1

  echo "== window tests at $dpi dpi"
  (cd "$build/tests" && ZUMARO_TEST_DPI=$dpi "$wine" zumaro_tests.exe \
    --gtest_filter='Win32Dpi.*:Win32/FormContract*:Win32Form1.Text1FollowsTheWindowsSize') >"$work/tests-$dpi.log" 2>&1
  result=$?
  grep -E '^\[  (PASSED|FAILED) ' "$work/tests-$dpi.log"
  [ $result -eq 0 ] || grep -E 'Failure|FAILED' -A4 "$work/tests-$dpi.log"
  check "window tests at $dpi dpi" 0 "$result"

  echo "== Zumaro.exe at $dpi dpi, placed from the stored twips ($kStored)"
  read -r left top width height <<<"$kStored"
  for pair in "TOP $top" "LEFT $left" "WIDTH $width" "HEIGHT $height"; do
    "$wine" reg add "$kKey" /v "${pair% *}" /d "${pair#* }" /f >/dev/null 2>&1
  done
  (cd "$build" && "$wine" src/Zumaro.exe) >"$work/zumaro-$dpi.log" 2>&1 &
  zumaro=$!
  started_pids+=("$zumaro")
  window=$(await_window "$kFormCaption" 30)
  placed="$(pixels "$left" "$dpi") $(pixels "$top" "$dpi") $(pixels "$width" "$dpi") $(pixels "$height" "$dpi")"
  check "at $dpi dpi the window stands at the stored twips, in pixels ($placed)" "$placed" \
    "$(await_frame_geometry "$window" "$placed" 10)"
  "$wine" taskkill /im Zumaro.exe >/dev/null 2>&1
  for _ in $(seq 100); do
    kill -0 "$zumaro" 2>/dev/null || break
    sleep 0.1
  done
  read -r pleft ptop pwidth pheight <<<"$placed"
  saved="$(twips "$pleft" "$dpi") $(twips "$ptop" "$dpi") $(twips "$pwidth" "$dpi") $(twips "$pheight" "$dpi")"
  check "at $dpi dpi closing stores the twips that reopen it there ($saved)" "$saved" "$(stored_placement)"
done

checks_summary
