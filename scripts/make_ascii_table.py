#!/usr/bin/env python3
"""Writes the table of mail-safe text, src/folding/ascii_table.inc, from the Unicode Character
Database (Debian's unicode-data) and src/folding/ascii_signs.txt:

  - every Latin letter of the Basic Multilingual Plane whose decomposition, canonical or
    compatibility, followed to its end, is plain letters and combining marks, becomes those
    letters (ą → a, ǆ → dz, ﬃ → ffi); a decomposition through a letter of the accent table takes
    that table's answer (Ǣ → AE, Ǿ → 0), through a sign of ascii_signs.txt that sign's (ŀ → l.);
  - a Latin letter with no decomposition whose name says it is a letter with something added
    (LATIN SMALL LETTER L WITH STROKE, LATIN SMALL LETTER DOTLESS I) becomes that letter, and a
    ligature (LATIN CAPITAL LIGATURE OE) its letters;
  - the signs of ascii_signs.txt become what it says.
Anything else stays as it is. Usage: make_ascii_table.py [UnicodeData.txt] [OUTPUT]
"""
import json
import re
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
database = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt")
output = Path(sys.argv[2]) if len(sys.argv) > 2 else root / "src/folding/ascii_table.inc"

names = {}
categories = {}
decompositions = {}
for line in database.read_text(encoding="utf-8").splitlines():
    fields = line.split(";")
    code = int(fields[0], 16)
    names[code] = fields[1]
    categories[code] = fields[2]
    if fields[5]:
        decompositions[code] = [int(part, 16) for part in fields[5].split() if not part.startswith("<")]

# The accent table's rows, read from its header in order.
header = (root / "src/folding/accent_table.h").read_text(encoding="utf-8")
rows = re.search(r"kAccentTable = \{(.*?)\};", header, re.S).group(1)
accent_rows = re.findall(r'"([^"]*)"', re.sub(r"//[^\n]*", "", rows))
assert len(accent_rows) == 64, "the accent table has 64 rows"
accent_table = {0xC0 + i: row for i, row in enumerate(accent_rows) if row}

signs = {}
for line in (root / "src/folding/ascii_signs.txt").read_text(encoding="utf-8").splitlines():
    if not line or line.startswith("#"):
        continue
    code, replacement, _ = line.split("\t")
    signs[int(code, 16)] = json.loads(replacement)


def by_name(code):
    """What a Latin letter with no decomposition becomes by its name, or None."""
    name = names[code]
    match = re.fullmatch(r"LATIN (CAPITAL|SMALL) (?:LETTER (?:([A-Z]) WITH .*|DOTLESS ([A-Z]))|LIGATURE ([A-Z]+))", name)
    if not match:
        return None
    letters = match.group(2) or match.group(3) or match.group(4)
    return letters if match.group(1) == "CAPITAL" else letters.lower()


def plain(code, depth=0):
    """The plain ASCII a character ends as, or None where it has none."""
    assert depth < 20
    if code < 0x80:
        return chr(code) if chr(code).isalpha() or depth > 0 else None
    if code in accent_table:
        return accent_table[code]
    if code in signs:
        return signs[code]
    if code in decompositions:
        parts = decompositions[code]
        # Combining marks after the first character are what is dropped.
        kept = [parts[0]] + [part for part in parts[1:] if not categories.get(part, "").startswith("M")]
        pieces = [plain(part, depth + 1) for part in kept]
        if any(piece is None for piece in pieces):
            return None
        return "".join(pieces)
    if names.get(code, "").startswith("LATIN "):
        return by_name(code)
    return None


entries = dict(signs)
for code, name in names.items():
    if code > 0xFFFF or code in accent_table or code in entries or not name.startswith("LATIN "):
        continue
    if not categories[code].startswith("L"):
        continue
    folded = plain(code)
    if folded is None or folded == chr(code):
        continue
    assert folded.isascii(), (hex(code), folded)
    entries[code] = folded

# A replacement must fit where the character stood, give or take: three UTF-16 units at most, and
# half as many bytes again as the character's UTF-8.
for code, folded in entries.items():
    assert len(folded) <= 3 and 2 * len(folded) <= 3 * len(chr(code).encode("utf-8")), (hex(code), folded)

with output.open("w", encoding="utf-8") as out:
    out.write("// Made by scripts/make_ascii_table.py from the Unicode Character Database "
              f"({database.name}) and ascii_signs.txt: do not edit.\n")
    out.write("// Sorted by code point: each character, and the plain ASCII it becomes.\n")
    for code in sorted(entries):
        out.write(f"{{0x{code:04X}, {json.dumps(entries[code])}}},  // {names.get(code, '')}\n")
print(f"{output}: {len(entries)} characters", file=sys.stderr)
