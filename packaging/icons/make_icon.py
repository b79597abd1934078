#!/usr/bin/env python3
"""Draws Zumaro's 32 x 32, 16-colour icon and writes it as zumaro.png and zumaro.ico, and as
zumaro.svg, the same squares drawn to scale for launchers at any size."""
import struct
import zlib
from pathlib import Path

# The 16 colours of the classic palette; the icon uses a few of them.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
KEYS = {'.': None, 'k': 0, 'n': 4, 'b': 12, 'g': 8, 's': 7, 'w': 15, 'r': 9, 'm': 1, 'y': 11}

# A clipboard holding an E whose accent is struck out.
ART = """
................................
...........gggggggggg...........
..........gkkkkkkkkkkg..........
...nnnnnnngkssssssssskgnnnnnnn..
..nbbbbbbbgkkkkkkkkkkkgbbbbbbbnk
..nbwwwwwwwggggggggggggwwwwwwbnk
..nbwwwwwwwwwwwwwwwwwwwwwwwwwbnk
..nbwwwwwwwwwwwrrwwwwwwwwwwwwbnk
..nbwwwwwwwwwwwwrrwwyywwwwwwwbnk
..nbwwwwwwwwwwwwwrryyywwwwwwwbnk
..nbwwwwwwwwwwwwwyrryywwwwwwwbnk
..nbwwwwwwwwwwwwyyyrrwwwwwwwwbnk
..nbwwwwwwwwwwwwyywwrrwwwwwwwbnk
..nbwwwwwwwwwwwwwwwwwrrwwwwwwbnk
..nbwwwwwwkkkkkkkkkkkkwwwwwwwbnk
..nbwwwwwwkkkkkkkkkkkkwwwwwwwbnk
..nbwwwwwwkkkwwwwwwwwwwwwwwwwbnk
..nbwwwwwwkkkwwwwwwwwwwwwwwwwbnk
..nbwwwwwwkkkkkkkkkkwwwwwwwwwbnk
..nbwwwwwwkkkkkkkkkkwwwwwwwwwbnk
..nbwwwwwwkkkwwwwwwwwwwwwwwwwbnk
..nbwwwwwwkkkwwwwwwwwwwwwwwwwbnk
..nbwwwwwwkkkwwwwwwwwwwwwwwwwbnk
..nbwwwwwwkkkkkkkkkkkkwwwwwwwbnk
..nbwwwwwwkkkkkkkkkkkkwwwwwwwbnk
..nbwwwwwwwwwwwwwwwwwwwwwwwwwbnk
..nbwwwwwwwwwwwwwwwwwwwwwwwwwbnk
..nbwwwwwwwwwwwwwwwwwwwwwwwwwbnk
..nbbbbbbbbbbbbbbbbbbbbbbbbbbbnk
..nnnnnnnnnnnnnnnnnnnnnnnnnnnnnk
...kkkkkkkkkkkkkkkkkkkkkkkkkkkkk
................................
"""


def pixels():
    rows = [line for line in ART.strip("\n").split("\n")]
    assert len(rows) == 32 and all(len(row) == 32 for row in rows), "the drawing must be 32 x 32"
    return [[KEYS[c] for c in row] for row in rows]


def write_png(grid, path):
    raw = b"".join(b"\0" + b"".join(bytes(PALETTE[i]) + b"\xff" if i is not None else b"\0\0\0\0" for i in row)
                   for row in grid)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def write_ico(grid, path):
    # A 4-bit DIB, bottom-up, followed by its 1-bit transparency mask.
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    xor = b"".join(bytes(((row[x] or 0) << 4) | (row[x + 1] or 0) for x in range(0, 32, 2)) for row in reversed(grid))
    mask = b""
    for row in reversed(grid):
        bits = 0
        for x, i in enumerate(row):
            if i is None:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + colours + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22)
    path.write_bytes(directory + image)


def write_svg(grid, path):
    # One rectangle for each run of a colour along a row, edges crisp at every size.
    shapes = []
    for y, row in enumerate(grid):
        x = 0
        while x < 32:
            end = x
            while end < 32 and row[end] == row[x]:
                end += 1
            if row[x] is not None:
                colour = "#%02x%02x%02x" % PALETTE[row[x]]
                shapes.append(f'<rect x="{x}" y="{y}" width="{end - x}" height="1" fill="{colour}"/>')
            x = end
    path.write_text('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32" '
                    'shape-rendering="crispEdges">\n' + "\n".join(shapes) + "\n</svg>\n")


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    grid = pixels()
    write_png(grid, here / "zumaro.png")
    write_ico(grid, here / "zumaro.ico")
    write_svg(grid, here / "zumaro.svg")
