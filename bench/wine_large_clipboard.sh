#!/usr/bin/env bash
# What a large clipboard costs the Windows program under Wine, on a headless X server and a
# Wine prefix of their own: the time from a prefixed copy of MEBI Mi characters (default 50)
# to the converted text on the clipboard, the window's longest wait to answer meanwhile, and
# the peak memory. Prints figures; asserts nothing.
# Usage: bench/wine_large_clipboard.sh BUILD_DIR_X86_64 [MEBI]
set -u
build=$(cd "$1" && pwd)
mebi=${2:-50}
source "$(dirname "$0")/../tests/e2e/prologue.sh"
source "$(dirname "$0")/../tests/e2e/wine_session.sh"
start_wine_session || exit 1
cd "$build" && "$wine" tests/drive_zumaro.exe 'src\Zumaro.exe' --large "$mebi"
