# Starts a headless X server with a light window manager on a display of its own, and drives
# programs there; source it after prologue.sh. Everything started here is ended by its process id
# when the sourcing script exits.

# Settings, a runtime folder and a locale of the test's own, and none of the caller's desktop:
# the programs find the display (and the Wayland socket) of the sessions the script starts.
use_own_desktop() {
  export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime LC_ALL=C.UTF-8
  mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM
}

# Sets DISPLAY, and window_manager_pid (a test without a window manager ends it).
start_x11_session() {  # start_x11_session WIDTHxHEIGHT
  local n
  for n in $(seq 77 150); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -noreset -nolisten tcp -screen 0 "${1}x24" >"$work/xvfb.log" 2>&1 &
  started_pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
  # A configuration of its own: the system one starts programs of its own.
  printf '<?xml version="1.0"?>\n<JWM><Tray x="0" y="-1" height="24"><TaskList/></Tray></JWM>\n' >"$work/jwmrc"
  jwm -f "$work/jwmrc" >"$work/jwm.log" 2>&1 &
  window_manager_pid=$!
  started_pids+=("$window_manager_pid")
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "the window manager did not start" >&2
  return 1
}

# Puts text on the clipboard from another program, which holds it until someone else copies.
copy() {
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.1
}

# xclip waits for ever on an owner that goes away in the middle of a transfer to it.
paste() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }

# Runs the command after $1 $2 until it prints $1 or $2 seconds have passed; prints what it
# printed last.
await_output() {
  local expected=$1 deadline=$((SECONDS + $2)) now
  shift 2
  while :; do
    now=$("$@")
    [ "$now" == "$expected" ] && break
    [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  printf '%s' "$now"
}

# Waits up to $2 seconds for the clipboard to hold $1; prints what it holds in the end.
await_clipboard() { await_output "$1" "$2" paste; }

# Waits up to $2 seconds for a window titled exactly $1; prints its id.
await_window() {
  local deadline=$((SECONDS + $2)) id
  while :; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && break
    [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  printf '%s' "$id"
}

count_windows() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

# The outer geometry, as "left top width height", of a window's frame.
frame_geometry() {
  [ -n "$1" ] || return 0
  local root parent frame
  read -r root parent < <(xwininfo -id "$1" -tree | awk '/Root window id/ {r=$4} /Parent window id/ {p=$4} END {print r, p}')
  frame=$parent
  [ "$parent" == "$root" ] && frame=$1
  xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# Waits up to $3 seconds for window $1's frame to stand at $2 ("left top width height"): the
# window manager frames a new window, then the program moves it into place. Prints where it is.
await_frame_geometry() { await_output "$2" "$3" frame_geometry "$1"; }

# Zumaro's window on the display: the program at $zumaro started in the background with the
# arguments given, its output added to $work/zumaro.log; sets zumaro_pid, and window once it shows
# (empty if it does not within ten seconds). Needs load_facts.
start_zumaro() {
  "$zumaro" "$@" >>"$work/zumaro.log" 2>&1 &
  zumaro_pid=$!
  started_pids+=("$zumaro_pid")
  window=$(await_window "$kFormCaption" 10)
}

# Closes Zumaro's window through the window manager, as a user does, and waits for the program
# to end (await_zumaro_end).
close_zumaro() {
  wmctrl -i -c "$window"
  await_zumaro_end
}

# Waits up to five seconds for Zumaro to end by itself, and ends it by its id if it has not.
# Returns its status, or 124 when it had to be ended.
await_zumaro_end() {
  for _ in $(seq 100); do
    kill -0 "$zumaro_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$zumaro_pid" 2>/dev/null; then
    echo "zumaro did not end; ended" >&2
    kill "$zumaro_pid"
    wait "$zumaro_pid"
    return 124
  fi
  wait "$zumaro_pid"
}
