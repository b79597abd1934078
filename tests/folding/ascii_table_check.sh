#!/usr/bin/env bash
# The table of mail-safe text is what its generator makes of the Unicode Character Database and
# src/folding/ascii_signs.txt: nobody edited it by hand, and neither input changed without it.
# Usage: ascii_table_check.sh [UnicodeData.txt]
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
database=${1:-/usr/share/unicode/UnicodeData.txt}
made=$(mktemp)
trap 'rm -f "$made"' EXIT
python3 "$root/scripts/make_ascii_table.py" "$database" "$made" 2>/dev/null || exit 1
if ! diff -u "$root/src/folding/ascii_table.inc" "$made"; then
  echo "src/folding/ascii_table.inc is not what scripts/make_ascii_table.py makes: run it" >&2
  exit 1
fi
