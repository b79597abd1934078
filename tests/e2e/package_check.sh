#!/usr/bin/env bash
# Builds the .deb from BUILD_DIR and checks it as Debian would: lintian accepts it without an
# error or a warning, and the desktop entry is valid. Usage: package_check.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$here/checks.sh"

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1)
deb=$(find "$work" -maxdepth 1 -name 'zumaro_*.deb' | head -n 1)
check "the package is built" yes "$([ -n "$deb" ] && echo yes || cat "$work/cpack.log")"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
check "lintian finds no error nor warning" "0 " "$? $(grep -E '^[EW]:' "$work/lintian.log" | tr '\n' ' ')"
check "the desktop entry is valid" "" "$(desktop-file-validate "$here/../../packaging/zumaro.desktop" 2>&1)"
for page in zumaro zumaro-strip; do
  check "a manual page for $page" yes "$(dpkg -c "$deb" | grep -q "man1/$page.1.gz" && echo yes)"
done
checks_summary
