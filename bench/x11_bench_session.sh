# A headless X server with a window manager on a display of its own, and settings of its own,
# for the benchmark scripts that drive the zumaro window; source it. Everything it started is
# ended, and its folder removed, when the sourcing script exits.
bench_e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e" && pwd)
work=$(mktemp -d)
source "$bench_e2e/x11_session.sh"
trap 'end_started; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
start_x11_session 1280x1024 || exit 1
