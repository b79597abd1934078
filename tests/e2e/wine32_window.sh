#!/usr/bin/env bash
# Runs the shipped 32-bit Zumaro.exe under Debian's 32-bit Wine (wine32, i386), whose programs
# this machine runs only through qemu-i386 registered with binfmt_misc, in a 32-bit Wine prefix
# of its own on a headless X server of its own, driven by the 32-bit drive_zumaro: prefixed
# copies in a row after Kill and Unkill, a copy made while the clipboard is held, the prefix
# alone. The registration is made in a binfmt_misc of this script's own where the kernel allows
# it (Linux 6.7 and later), else in the machine's, as root, and removed when the script ends: the
# x86_64 Wine runs never see it. Everything is emulated: making the prefix takes some minutes.
# Usage: wine32_window.sh BUILD_DIR (the win32 preset's, with its tests)
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prologue.sh"
source "$here/qemu_i386_binfmt.sh"

if [ -z "${ZUMARO_PRIVATE_BINFMT:-}" ] && private_binfmt_works; then
  ZUMARO_PRIVATE_BINFMT=1 with_private_binfmt bash "$0" "$@"
  exit
fi
[ -x /usr/lib/wine/wine ] || { echo "Debian's wine32 (i386) is missing" >&2; exit 1; }
at_exit unregister_qemu_i386
register_qemu_i386 || exit 1

source "$here/x11_session.sh"
wine=/usr/lib/wine/wine
wineserver=/usr/lib/wine/wineserver
# qemu's own placement of a 32-bit program's memory collides with the page Wine maps at
# 0x7ffe0000 ("failed to map the shared user data"): the whole 32-bit space is reserved above
# the first 4 GiB instead.
export QEMU_RESERVED_VA=0xffff0000 QEMU_GUEST_BASE=0x100000000
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=err+all,fixme-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
start_x11_session 1280x1024 || exit 1
kill "$window_manager_pid" 2>/dev/null
at_exit "$wineserver" -k

echo "== a 32-bit Wine prefix, under qemu-i386"
start=$SECONDS
# Under emulation wineboot may end before its last step; the first program finishes the prefix.
# Both are bounded so that a hang under emulation ends well within CI's time.
timeout 1200 "$wine" wineboot -i >"$work/wineboot.log" 2>&1
echo "made in $((SECONDS - start)) s (wineboot status $?)"

echo "== the 32-bit Zumaro.exe driven by the 32-bit drive_zumaro"
(cd "$build" && timeout 900 "$wine" tests/drive_zumaro.exe 'src\Zumaro.exe' --copies 7) >"$work/drive.log" \
  2>"$work/wine.log"
driven=$?
cat "$work/drive.log"
[ $driven -eq 0 ] || { echo "Wine's errors:"; grep -v 'unexpected trap' "$work/wine.log" | tail -20; }
check "the 32-bit Zumaro.exe under wine32 and qemu-i386" 0 "$driven"
checks_summary
