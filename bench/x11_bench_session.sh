# A headless X server with a window manager on a display of its own, and settings of its own,
# for the benchmark scripts that drive the zumaro window at $zumaro; source it. Everything it
# started is ended, and its folder removed, when the sourcing script exits (tests/e2e/prologue.sh).
#
# With bench_clipboard=wayland set before, the clipboard is a headless sway's, which the window
# follows through data-control, and the other programs are wl-copy and wl-paste.
bench_e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e" && pwd)
bench_clipboard=${bench_clipboard:-x11}
source "$bench_e2e/prologue.sh"
source "$bench_e2e/x11_session.sh"
source "$bench_e2e/wayland_session.sh"
load_facts "$zumaro"
use_own_desktop
start_x11_session 1280x1024 || exit 1
if [ "$bench_clipboard" = wayland ]; then
  start_wayland_session || exit 1
fi

# Copies the file $1 from another program, which keeps it until someone else copies; sets
# other_owner to that program's process id.
copy_from_other() {
  if [ "$bench_clipboard" = wayland ]; then
    wl-copy --foreground <"$1" >/dev/null 2>&1 &
  else
    xclip -quiet -selection clipboard -i "$1" >/dev/null 2>&1 &
  fi
  other_owner=$!
  started_pids+=("$other_owner")
}

paste_clipboard() {
  if [ "$bench_clipboard" = wayland ]; then
    timeout 10 wl-paste --no-newline 2>/dev/null
  else
    timeout 10 xclip -o -selection clipboard 2>/dev/null
  fi
}

# Whether the window holds the clipboard: a copy read before that would slow its transfer to
# the window.
window_owns_clipboard() {
  if [ "$bench_clipboard" = wayland ]; then
    timeout 2 wl-paste --list-types 2>/dev/null | grep -q x-zumaro-source
  else
    timeout 2 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q SAVE_TARGETS
  fi
}
