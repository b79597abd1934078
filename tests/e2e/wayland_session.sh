# Headless Wayland compositors on runtime folders of their own; source it after x11_session.sh.
# Each sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR for the clients, and compositor_pid; the runtime
# folder goes when the script exits, once the compositor has ended.

# sway, as the unprivileged user nobody (it refuses root), beside an X server started with
# start_x11_session; root may run clients against its socket.
start_wayland_session() {
  wayland_runtime=$(mktemp -d /tmp/zumaro-wayland.XXXXXX)
  at_exit rm -rf "$wayland_runtime"
  chmod 700 "$wayland_runtime"
  chown nobody "$wayland_runtime"
  printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x1024\n' >"$wayland_runtime/config"
  chown nobody "$wayland_runtime/config"
  setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env XDG_RUNTIME_DIR="$wayland_runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$wayland_runtime/config" >"$work/sway.log" 2>&1 &
  compositor_pid=$!
  started_pids+=("$compositor_pid")
  export XDG_RUNTIME_DIR=$wayland_runtime
  for _ in $(seq 100); do
    socket=$(find "$wayland_runtime" -maxdepth 1 -name 'wayland-*' -type s -printf '%f\n' | head -n 1)
    [ -n "$socket" ] && export WAYLAND_DISPLAY=$socket && return 0
    sleep 0.05
  done
  echo "sway did not start:" >&2
  cat "$work/sway.log" >&2
  return 1
}

# KWin, as KDE Plasma runs it, with an XWayland of its own: also sets DISPLAY. A copy of KWin
# is run, since the file capability the package gives it keeps it from starting in a container.
# With --on-session-bus, KWin keeps its global shortcuts on the session bus, for a desktop
# portal there, and lets a test type keys through its fake input; else it stays off that bus.
start_kwin_session() {  # start_kwin_session [--on-session-bus]
  local bus=(-u DBUS_SESSION_BUS_ADDRESS)
  [ "${1:-}" = --on-session-bus ] && bus=(KWIN_WAYLAND_NO_PERMISSION_CHECKS=1)
  wayland_runtime=$(mktemp -d /tmp/zumaro-wayland.XXXXXX)
  at_exit rm -rf "$wayland_runtime"
  chmod 700 "$wayland_runtime"
  cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  # Started by KWin once it is up, it tells which display XWayland has.
  printf '#!/bin/sh
echo $$ "$DISPLAY" >"%s/kwin_display"
exec sleep 3600
' "$work" >"$work/kwin_client"
  chmod +x "$work/kwin_client"
  env "${bus[@]}" XDG_RUNTIME_DIR="$wayland_runtime" "$work/kwin_wayland" --virtual --xwayland \
    --socket zumaro-kwin --width 1280 --height 1024 "$work/kwin_client" >"$work/kwin.log" 2>&1 &
  compositor_pid=$!
  started_pids+=("$compositor_pid")
  local client display
  for _ in $(seq 200); do
    read -r client display 2>/dev/null <"$work/kwin_display" && break
    sleep 0.05
  done
  if [ -z "${display:-}" ]; then
    echo "KWin did not start:" >&2
    cat "$work/kwin.log" >&2
    return 1
  fi
  started_pids+=("$client")
  export XDG_RUNTIME_DIR=$wayland_runtime WAYLAND_DISPLAY=zumaro-kwin DISPLAY=$display
}

# Another program's copy on the Wayland clipboard, which it keeps serving until someone else
# copies; what a Wayland program pastes; and waiting up to $2 seconds for the clipboard to hold $1.
wl_copy() {
  printf '%s' "$1" | wl-copy --foreground >/dev/null 2>&1 &
  started_pids+=($!)
  sleep 0.2
}
wl_paste() { timeout 5 wl-paste --no-newline 2>/dev/null; }
await_wayland_clipboard() { await_output "$1" "$2" wl_paste; }

# Every type the clipboard offers, each with a digest of its bytes; "empty" for an empty one.
clipboard_state() {
  local types type
  types=$(timeout 5 wl-paste --list-types 2>/dev/null | sort) || true
  [ -z "$types" ] && echo empty && return
  while IFS= read -r type; do
    printf '%s %s\n' "$type" "$(timeout 5 wl-paste --no-newline --type "$type" 2>/dev/null | sha256sum | cut -d' ' -f1)"
  done <<<"$types"
}
await_clipboard_state() { await_output "$1" "$2" clipboard_state; }
