#!/usr/bin/env bash
# Checks the 32-bit Zumaro.exe as a Windows user receives it: a 32-bit program that needs no
# DLL beyond Windows' own, small, with its version in the file's properties.
set -u
exe=$1
source "$(dirname "$0")/prologue.sh"
load_facts "$exe"

objdump=i686-w64-mingw32-objdump
check "a 32-bit Windows program" "pei-i386" "$($objdump -f "$exe" | awk '/file format/ {print $NF}')"
check "a graphical program, not a console one" "(Windows GUI)" "$($objdump -p "$exe" | awk '/^Subsystem/ {print $3, $4}')"
foreign=$($objdump -p "$exe" | awk '/DLL Name:/ {print toupper($3)}' |
  grep -v -x -E 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|ADVAPI32.DLL|COMCTL32.DLL|MSVCRT.DLL|SHELL32.DLL|OLE32.DLL')
check "no DLL beyond Windows' own" "" "$foreign"
size=$(stat -c %s "$exe")
echo "size: $size bytes"
check "small: at most 300 KiB" yes "$([ "$size" -le 307200 ] && echo yes)"
check "version $kVersion in the file's properties" yes "$(strings -el "$exe" | grep -qxF "$kVersion" && echo yes)"
check "the icon is in the program" yes "$($objdump -h "$exe" | grep -q '\.rsrc' && echo yes)"

checks_summary
