# A headless GNOME compositor with the XWayland it starts itself, on a runtime folder of its own:
# mutter, or GNOME's shell (gnome-shell, built on mutter) for what the shell does (the key
# grabs of GNOME's custom shortcuts). Source it after prologue.sh; it brings the X11, Wayland and
# bus helpers along. Start the session bus first (use_own_gnome_desktop): the compositor offers
# its remote-desktop interface there, through which the keys are typed.
source "$here/x11_session.sh"
source "$here/wayland_session.sh"
source "$here/private_bus.sh"

# The test's own desktop for GNOME: its HOME and settings, its session bus, and no X11 display
# until the compositor's XWayland gives one.
use_own_gnome_desktop() {
  use_own_desktop
  export HOME=$work/home XDG_CURRENT_DESKTOP=GNOME
  mkdir -p "$HOME"
  unset DISPLAY
  start_private_bus
}
#
# A headless mutter's seat has no keyboard until a remote-desktop session types a key, and a
# Wayland program cannot copy without one (wl-copy: "This seat has no keyboard"); so the session
# comes with mutter_keys.py holding a remote-desktop session for as long as the test runs.

# Sets WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (XWayland's), XDG_RUNTIME_DIR and
# compositor_pid. The compositor picks free display numbers for XWayland itself.
start_gnome_session() {  # start_gnome_session [mutter|gnome-shell]
  ensure_x11_socket_folder || return 1
  gnome_runtime=$(mktemp -d /tmp/zumaro-gnome.XXXXXX)
  at_exit rm -rf "$gnome_runtime"
  chmod 700 "$gnome_runtime"
  local display authority
  if [ "${1:-mutter}" = gnome-shell ]; then
    start_private_system_bus || return 1
    start_gnome_shell || return 1
    display=$(sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$work/gnome-shell.log")
    authority=$(find "$gnome_runtime" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
  else
    printf '#!/bin/sh
echo $$ "$DISPLAY" "$XAUTHORITY" >"%s/mutter_display"
exec sleep 3600
' "$work" >"$work/mutter_client"
    chmod +x "$work/mutter_client"
    XDG_RUNTIME_DIR="$gnome_runtime" mutter --headless --wayland --virtual-monitor 1280x800 \
      --wayland-display zumaro-gnome -- "$work/mutter_client" >"$work/mutter.log" 2>&1 &
    compositor_pid=$!
    started_pids+=("$compositor_pid")
    local client
    for _ in $(seq 200); do
      read -r client display authority 2>/dev/null <"$work/mutter_display" && break
      sleep 0.05
    done
    [ -n "${client:-}" ] && started_pids+=("$client")
  fi
  if [ -z "${display:-}" ] || [ -z "${authority:-}" ]; then
    echo "${1:-mutter} did not start:" >&2
    cat "$work/mutter.log" "$work/gnome-shell.log" 2>/dev/null >&2
    return 1
  fi
  export XDG_RUNTIME_DIR=$gnome_runtime WAYLAND_DISPLAY=zumaro-gnome DISPLAY=$display XAUTHORITY=$authority
  start_gnome_keys || return 1
  [ "${1:-mutter}" = gnome-shell ] && leave_overview
  return 0
}

# mutter starts no XWayland in a /tmp/.X11-unix that others may not write to or that lacks the
# sticky bit, and where the folder is missing it makes one itself that way (1755 under umask
# 022): a machine on which no X server ran yet, as a fresh CI one. The folder is made as X
# servers make it, 1777; where that is not allowed, the way out is told.
ensure_x11_socket_folder() {
  local mode
  mode=$(stat -c %a /tmp/.X11-unix 2>/dev/null)
  [ "$mode" = 1777 ] && return 0
  mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null && return 0
  echo "/tmp/.X11-unix is ${mode:-missing}, and mutter's XWayland needs it 1777: run" \
    "'sudo install -d -m 1777 /tmp/.X11-unix'" >&2
  return 1
}

# The shell opens on its overview, where a Wayland program gets no keyboard and so cannot copy
# (wl-copy waits); Escape leaves it, as a user does. wl-copy --clear tells when it has.
leave_overview() {
  for _ in $(seq 20); do
    gnome_key escape
    timeout 1 wl-copy --clear 2>/dev/null && return 0
  done
  echo "the shell's overview does not close" >&2
  return 1
}

# GNOME Shell 43 runs JavaScript in the child it forks to start ibus-daemon, and now and then that
# child locks up before it starts anything (on a lock another thread held at the fork); the shell
# then waits for it for ever, its start never over, deaf to SIGTERM. Such a start is ended and
# the shell started again; at the end the shell is ended by force if it does not end.
start_gnome_shell() {
  local attempt
  for attempt in 1 2 3; do
    rm -f "$gnome_runtime"/.mutter-Xwaylandauth.*
    XDG_RUNTIME_DIR="$gnome_runtime" gnome-shell --headless --wayland --virtual-monitor 1280x800 \
      --wayland-display zumaro-gnome >"$work/gnome-shell.log" 2>&1 &
    compositor_pid=$!
    started_pids+=("$compositor_pid")
    if [ "$(await_output yes 60 sh -c "grep -q 'GNOME Shell started at' '$work/gnome-shell.log' && echo yes")" = yes ]
    then
      at_exit end_by_force "$compositor_pid"
      return 0
    fi
    echo "gnome-shell did not finish its start (try $attempt):" >&2
    tail -n 5 "$work/gnome-shell.log" >&2
    end_by_force "$compositor_pid"
  done
  return 1
}

# Ends process $1 and the processes it forked, by their ids: by SIGKILL if $1 has not ended five
# seconds after SIGTERM.
end_by_force() {
  local children
  children=$(ps -o pid= --ppid "$1")
  kill "$1" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  # shellcheck disable=SC2086 # one id a word
  kill -KILL "$1" $children 2>/dev/null
  wait "$1" 2>/dev/null
  # Killed, mutter leaves XWayland's display taken: its lock files hold mutter's id.
  local lock
  for lock in /tmp/.X*-lock; do
    [ -f "$lock" ] && [ "$(tr -d ' ' <"$lock")" = "$1" ] || continue
    rm -f "$lock" "/tmp/.X11-unix/X$(basename "$lock" -lock | tr -d .X)"
  done
  return 0
}

# A system bus of the test's own, as the session bus is (start_private_bus): gnome-shell does not
# start without one. It asks logind there, and goes on without it.
start_private_system_bus() {
  mkdir "$work/system_bus"
  sed "s|<listen>unix:dir=$work</listen>|<listen>unix:dir=$work/system_bus</listen>|" "$work/bus.conf" \
    >"$work/system_bus.conf"
  dbus-daemon --config-file="$work/system_bus.conf" --nofork --print-address=3 3>"$work/system_bus_address" \
    2>"$work/system_bus.log" &
  started_pids+=($!)
  await_output yes 10 bash -c "[ -s '$work/system_bus_address' ] && echo yes" >/dev/null
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$work/system_bus_address")
  [ -n "$DBUS_SYSTEM_BUS_ADDRESS" ] || { echo "the system bus did not start:" >&2; cat "$work/system_bus.log" >&2; return 1; }
  export DBUS_SYSTEM_BUS_ADDRESS
}

# mutter_keys.py on a pipe of its own: gnome_key types keys there ("super+shift+k"), and waits
# until they are typed.
start_gnome_keys() {
  mkfifo "$work/gnome_keys"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_keys.py" <"$work/gnome_keys" >"$work/gnome_keys.log" 2>&1 &
  started_pids+=($!)
  exec {gnome_keys_input}>"$work/gnome_keys"
  if [ "$(await_output ready 20 head -n 1 "$work/gnome_keys.log")" != ready ]; then
    echo "no keyboard from mutter's remote desktop:" >&2
    cat "$work/gnome_keys.log" >&2
    return 1
  fi
}

gnome_key() {  # gnome_key KEYS [key|down|up]: pressed and released, pressed only, released only
  local action=${2:-key} said before
  said=$([ "$action" = key ] && echo pressed || echo "$action")
  before=$(grep -c "^$said $1\$" "$work/gnome_keys.log")
  echo "$action $1" >&"$gnome_keys_input"
  await_output $((before + 1)) 5 grep -c "^$said $1\$" "$work/gnome_keys.log" >/dev/null
}
