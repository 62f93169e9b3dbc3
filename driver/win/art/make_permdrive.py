#!/usr/bin/env python3
"""Draws PERMDRIVE.bmp, the mark of a permanent drive in the MAP dialog: a small disk
drive with a pin, 16 x 16 in the 16 Windows colours. Usage: make_permdrive.py OUTDIR"""
import os
import struct
import sys

# The 16 Windows colours, in the order of their palette indexes.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARKGREY, LIGHTGREY, WHITE, GREEN, RED = 0, 8, 7, 15, 10, 9

ROWS = [
    "................",
    "...........rr...",
    "..........rrrr..",
    "..........rrrr..",
    "...........rr...",
    "...........k....",
    "...........k....",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwwdk",
    ".kwllllllllllldk",
    ".kwlkkkkkkkkkldk",
    ".kwllllllllgglk.",
    ".kwllllllllllldk",
    ".kddddddddddddk.",
    "..kkkkkkkkkkkk..",
    "................",
]
COLOURS = {".": LIGHTGREY, "k": BLACK, "w": WHITE, "l": LIGHTGREY, "d": DARKGREY,
           "g": GREEN, "r": RED}


def bitmap():
    rows = b""
    for text in reversed(ROWS):
        px = [COLOURS[c] for c in text]
        rows += bytes((px[i] << 4) | px[i + 1] for i in range(0, 16, 2))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 4, 0, len(rows), 3780, 3780, 16, 0)
    offset = 14 + len(info) + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + pal + rows


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_permdrive.py OUTDIR")
    os.makedirs(sys.argv[1], exist_ok=True)
    with open(os.path.join(sys.argv[1], "PERMDRIVE.bmp"), "wb") as f:
        f.write(bitmap())


if __name__ == "__main__":
    main()
