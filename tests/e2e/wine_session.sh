# A Wine prefix of its own on a headless X server of its own, with no window manager (Wine's
# windows manage themselves, as on Windows); source it after prologue.sh. Everything it started
# is ended when the sourcing script exits, the prefix's own Wine processes with it.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"

start_wine_session() {
  start_x11_session 1280x1024 || return 1
  kill "$window_manager_pid" 2>/dev/null
  at_exit "$wineserver" -k
  "$wineserver" -p
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}
