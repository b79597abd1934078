#!/usr/bin/env bash
# Makes docs/zumaro-window.png, the README's picture of the window, from the real program on a
# headless X server of its own, so that the picture stays true: a prefixed copy converted with
# Options > Texte ASCII on, and the Options menu open.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (a build with its tests configured; default build)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
zumaro=$build/src/zumaro
here=$root/tests/e2e
source "$here/prologue.sh"
source "$here/x11_session.sh"
load_facts "$zumaro"
use_own_desktop
start_x11_session 640x400 || exit 1

printf '[ZUMARO]\nLEFT=600\nTOP=600\nWIDTH=6600\nHEIGHT=3300\nASCII=1\n' >"$XDG_CONFIG_HOME/PELMIRA.conf"
copy $'@]}Bonjour Cédric,\n\nL\u2019été «\u00a0chaud\u00a0» de Noël\u2009: l\u2019œuvre coûte 12\u00a0€ — à bientôt\u202f!'
start_zumaro
[ -n "$window" ] || {
  echo "the window did not open" >&2
  exit 1
}
await_clipboard "Bonjour Cedric," 3 >/dev/null
sleep 0.5
xdotool windowactivate --sync "$window" key alt+o 2>/dev/null
sleep 0.5
read -r left top width height < <(frame_geometry "$window")
import -window root -crop "$((width + 8))x$((height + 8))+$((left - 4))+$((top - 4))" +repage \
  "$root/docs/zumaro-window.png"
echo "wrote $root/docs/zumaro-window.png (${width}x${height} window)"
