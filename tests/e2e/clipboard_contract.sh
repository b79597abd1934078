#!/usr/bin/env bash
# Runs the clipboard contract suite against the real adapter of one desktop session: x11 (Xvfb
# with a window manager), sway or kwin (the data-control protocol).
# Usage: clipboard_contract.sh CONTRACT_TESTS X11_OFFER WL_OFFER x11|sway|kwin
set -u
tests=$1
x11_offer=$2
wl_offer=$3
session=$4
here=$(dirname "$0")
source "$here/prologue.sh"
source "$here/x11_session.sh"
source "$here/wayland_session.sh"
use_own_desktop
case "$session" in
  x11)
    start_x11_session 1280x1024 || exit 1
    ZUMARO_X11_OFFER=$x11_offer "$tests" --gtest_filter='*ClipboardContract/X11.*'
    ;;
  sway)
    start_x11_session 1280x1024 || exit 1
    start_wayland_session || exit 1
    ZUMARO_WL_OFFER=$wl_offer "$tests" --gtest_filter='*ClipboardContract/Wayland.*'
    ;;
  kwin)
    start_kwin_session || exit 1
    ZUMARO_WL_OFFER=$wl_offer "$tests" --gtest_filter='*ClipboardContract/Wayland.*'
    ;;
esac
