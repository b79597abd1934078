# A headless GNOME compositor, mutter, with the XWayland it starts itself, on a runtime folder
# of its own; source it after prologue.sh, x11_session.sh, wayland_session.sh and
# private_bus.sh, and start the session bus first: mutter offers its remote-desktop interface
# there, through which the keys are typed.
#
# A headless mutter's seat has no keyboard until a remote-desktop session types a key, and a
# Wayland program cannot copy without one (wl-copy: "This seat has no keyboard"); so the session
# comes with mutter_keys.py holding a remote-desktop session for as long as the test runs.

# Sets WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (XWayland's), XDG_RUNTIME_DIR and
# compositor_pid. mutter picks free display numbers for XWayland itself, and hands them to the
# program it starts once XWayland is up.
start_gnome_session() {
  gnome_runtime=$(mktemp -d /tmp/zumaro-gnome.XXXXXX)
  at_exit rm -rf "$gnome_runtime"
  chmod 700 "$gnome_runtime"
  printf '#!/bin/sh
echo $$ "$DISPLAY" "$XAUTHORITY" >"%s/mutter_display"
exec sleep 3600
' "$work" >"$work/mutter_client"
  chmod +x "$work/mutter_client"
  XDG_RUNTIME_DIR="$gnome_runtime" mutter --headless --wayland --virtual-monitor 1280x800 \
    --wayland-display zumaro-gnome -- "$work/mutter_client" >"$work/mutter.log" 2>&1 &
  compositor_pid=$!
  started_pids+=("$compositor_pid")
  local client display authority
  for _ in $(seq 200); do
    read -r client display authority 2>/dev/null <"$work/mutter_display" && break
    sleep 0.05
  done
  if [ -z "${display:-}" ]; then
    echo "mutter did not start:" >&2
    cat "$work/mutter.log" >&2
    return 1
  fi
  started_pids+=("$client")
  export XDG_RUNTIME_DIR=$gnome_runtime WAYLAND_DISPLAY=zumaro-gnome DISPLAY=$display XAUTHORITY=$authority
  start_gnome_keys
}

# mutter_keys.py on a pipe of its own: gnome_key types keys there ("super+shift+k"), and waits
# until they are typed.
start_gnome_keys() {
  mkfifo "$work/gnome_keys"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_keys.py" <"$work/gnome_keys" >"$work/gnome_keys.log" 2>&1 &
  started_pids+=($!)
  exec {gnome_keys_input}>"$work/gnome_keys"
  if [ "$(await_output ready 10 head -n 1 "$work/gnome_keys.log")" != ready ]; then
    echo "no keyboard from mutter's remote desktop:" >&2
    cat "$work/gnome_keys.log" >&2
    return 1
  fi
}

gnome_key() {
  local before
  before=$(grep -c "^pressed $1\$" "$work/gnome_keys.log")
  echo "key $1" >&"$gnome_keys_input"
  await_output $((before + 1)) 5 grep -c "^pressed $1\$" "$work/gnome_keys.log" >/dev/null
}
