#!/usr/bin/env bash
# Runs a test program on a headless X server of its own, with a window manager.
# Usage: on_own_x11.sh PROGRAM [ARGUMENT...]
set -u
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
use_own_desktop
start_x11_session 640x480 || exit 1
"$@"
