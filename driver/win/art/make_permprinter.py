#!/usr/bin/env python3
"""Draws PERMPRINTER.bmp, the mark of a permanent printer connection in the CAPTURE
dialog: a small printer with a sheet of paper, 16 x 16, 16 colours (Python 3, standard
library only). Usage: make_permprinter.py OUT_DIR"""
import os
import struct
import sys

# The 16 colours of the Windows 3.x palette the picture uses.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Rows from the top: . window white, K black, G dark grey, L light grey, W white,
# B dark blue (the lines printed on the sheet), R red (the lamp).
PICTURE = [
    "................",
    "....KKKKKKKK....",
    "....KWWWWWWK....",
    "....KWBBBBWK....",
    "....KWWWWWWK....",
    "....KWBBBWWK....",
    "..KKKKKKKKKKKK..",
    ".KLLLLLLLLLLLLK.",
    ".KLWWWWWWWWWLLK.",
    ".KLLLLLLLLLRLLK.",
    ".KGGGGGGGGGGGGK.",
    ".KGKKKKKKKKKKGK.",
    ".KKWWWWWWWWWWKK.",
    "...KWWWWWWWWK...",
    "...KKKKKKKKKK...",
    "................",
]
INDEX = {".": 15, "K": 0, "G": 8, "L": 7, "W": 15, "B": 4, "R": 9}


def bitmap():
    width, height = 16, 16
    row_bytes = (width * 4 + 31) // 32 * 4
    pixels = b""
    for row in reversed(PICTURE):  # bottom-up
        line = bytearray()
        for x in range(0, width, 2):
            line.append(INDEX[row[x]] << 4 | INDEX[row[x + 1]])
        pixels += bytes(line) + b"\0" * (row_bytes - len(line))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return file_header + header + palette + pixels


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "PERMPRINTER.bmp"), "wb") as f:
        f.write(bitmap())


if __name__ == "__main__":
    main()
