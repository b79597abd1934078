# A Wine prefix of its own on a headless X server of its own, with no window manager (Wine's
# windows manage themselves, as on Windows); source it after setting `work`. Everything it
# started is ended when the sourcing script exits.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
end_wine() {
  WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null
  end_started
  rm -rf "$work"
}
trap end_wine EXIT

start_wine_session() {
  start_x11_session 1280x1024 || return 1
  kill "${started_pids[1]}" 2>/dev/null
  "$wineserver" -p
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}
