# Starts a headless sway as the unprivileged user nobody (it refuses root), on a runtime folder
# of its own; source it after x11_session.sh. Sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR for the
# clients, which root may run against the socket.
start_wayland_session() {
  wayland_runtime=$(mktemp -d /tmp/zumaro-wayland.XXXXXX)
  chmod 700 "$wayland_runtime"
  chown nobody "$wayland_runtime"
  printf 'xwayland disable\noutput HEADLESS-1 resolution 1280x1024\n' >"$wayland_runtime/config"
  chown nobody "$wayland_runtime/config"
  setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env XDG_RUNTIME_DIR="$wayland_runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$wayland_runtime/config" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  started_pids+=("$sway_pid")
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

end_wayland_session() { rm -rf "$wayland_runtime"; }
