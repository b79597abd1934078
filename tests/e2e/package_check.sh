#!/usr/bin/env bash
# Builds the .deb from BUILD_DIR and checks it as Debian would: lintian accepts it without an
# error or a warning, and the desktop entry is valid. Usage: package_check.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/prologue.sh"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1)
deb=$(find "$work" -maxdepth 1 -name 'zumaro_*.deb' | head -n 1)
check "the package is built" yes "$([ -n "$deb" ] && echo yes || cat "$work/cpack.log")"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
check "lintian finds no error nor warning" "0 " "$? $(grep -E '^[EW]:' "$work/lintian.log" | tr '\n' ' ')"
check "the desktop entry is valid" "" "$(desktop-file-validate "$here/../../packaging/invalid.zumaro.Zumaro.desktop" 2>&1)"
# Software centres read the AppStream file beside the desktop entry of the same id.
dpkg-deb -x "$deb" "$work/root"
metainfo=$work/root/usr/share/metainfo/invalid.zumaro.Zumaro.metainfo.xml
check "the AppStream file is installed" yes "$([ -f "$metainfo" ] && echo yes)"
check "appstreamcli accepts it" 0 "$(appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; echo $?)"
check "and the tree with its desktop entry" 0 \
  "$(appstreamcli validate-tree --no-net "$work/root" >>"$work/appstream.log" 2>&1; echo $?)"
[ "$failures" -eq 0 ] || cat "$work/appstream.log"
for page in zumaro zumaro-strip; do
  check "a manual page for $page" yes "$(dpkg -c "$deb" | grep -q "man1/$page.1.gz" && echo yes)"
done
checks_summary
