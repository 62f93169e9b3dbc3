#!/usr/bin/env python3
"""Draws the pictures of VELMRES.DLL into OUTDIR: the main window's background
DEMOBACK.bmp (359 x 180, 16 colours), the arrow buttons of the username-algorithm
dialog (17 x 12; UPARROW 16 colours, the others 256) and the icons VELMICON.ico and
DEMOICON.ico (32 x 32, 16 colours). Standard library only; the output is the same on
every run, so the build is reproducible."""
import os
import struct
import sys

# The 16 colours of the standard display palette, by index.
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
PALETTE256 = PALETTE16 + [(0, 0, 0)] * 240
CLEAR = -1  # an icon pixel that shows the background


class Canvas:
    """A grid of palette indices, (0, 0) at the top left."""

    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        self.hline(x0, x1, y0, c)
        self.hline(x0, x1, y1, c)
        self.vline(x0, y0, y1, c)
        self.vline(x1, y0, y1, c)

    def hline(self, x0, x1, y, c):
        self.rect(min(x0, x1), y, max(x0, x1), y, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, min(y0, y1), x, max(y0, y1), c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def ellipse(self, cx, cy, rx, ry, c, top_half=False):
        for y in range(cy - ry, (cy if top_half else cy + ry) + 1):
            for x in range(cx - rx, cx + rx + 1):
                if ((x - cx) / (rx + 0.5)) ** 2 + ((y - cy) / (ry + 0.5)) ** 2 <= 1.0:
                    self.put(x, y, c)


# A 5 x 7 capital font for the few words of the background picture.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    " ": ["00000"] * 7,
}


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def draw_text(cv, text, x, y, scale, colour, shadow=None):
    for n, ch in enumerate(text):
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    px, py = x + (n * 6 + col) * scale, y + row * scale
                    if shadow is not None:
                        cv.rect(px + 1, py + 1, px + scale, py + scale, shadow)
                    cv.rect(px, py, px + scale - 1, py + scale - 1, colour)


def person(cv, cx, top, shirt, skin=YELLOW, outline=BLACK, size=1.0):
    """A user: a head over rounded shoulders, `top` the top of the head."""
    r = max(2, round(5 * size))
    body_rx, body_ry = max(3, round(9 * size)), max(3, round(8 * size))
    head_cy = top + r
    body_cy = head_cy + r + body_ry + max(1, round(2 * size))
    cv.ellipse(cx, body_cy, body_rx + 1, body_ry + 1, outline, top_half=True)
    cv.ellipse(cx, body_cy, body_rx, body_ry, shirt, top_half=True)
    cv.ellipse(cx, head_cy, r + 1, r + 1, outline)
    cv.ellipse(cx, head_cy, r, r, skin)
    return body_cy


def server(cv, x0, y0, x1, y1, bays, lamp_every=1):
    """A file server tower with drive bays and lamps."""
    cv.rect(x0, y0, x1, y1, SILVER)
    cv.frame(x0, y0, x1, y1, BLACK)
    cv.hline(x0 + 1, x1 - 1, y0 + 1, WHITE)
    cv.vline(x0 + 1, y0 + 1, y1 - 1, WHITE)
    cv.hline(x0 + 1, x1 - 1, y1 - 1, GRAY)
    cv.vline(x1 - 1, y0 + 1, y1 - 1, GRAY)
    pitch = (y1 - y0 - 6) // bays
    for i in range(bays):
        by = y0 + 4 + i * pitch
        h = max(1, pitch // 3)
        cv.rect(x0 + 3, by, x1 - 6, by + h, GRAY)
        cv.hline(x0 + 3, x1 - 6, by + h, BLACK)
        if i % lamp_every == 0:
            cv.put(x1 - 4, by, LIME)
            cv.put(x1 - 4, by + 1, GREEN)


def dither_rows(cv, top, bottom, c_from, c_to):
    """A vertical blend of two colours by ordered dithering."""
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    for y in range(top, bottom + 1):
        level = (y - top) * 16 // (bottom - top + 1)
        for x in range(cv.width):
            cv.px[y][x] = c_to if bayer[y % 4][x % 4] < level else c_from


def demoback():
    cv = Canvas(359, 180, NAVY)
    dither_rows(cv, 0, 179, NAVY, TEAL)
    title = "VELMORAN"
    draw_text(cv, title, (359 - text_width(title, 3)) // 2, 10, 3, WHITE, shadow=BLACK)
    sub = "USER ACCOUNTS IN BULK"
    draw_text(cv, sub, (359 - text_width(sub, 1)) // 2, 38, 1, AQUA)

    # Each user is wired to a port on the side of the server that faces it.
    users = [(40, 62, RED, 82), (88, 118, LIME, 112), (44, 138, FUCHSIA, 142),
             (318, 62, WHITE, 82), (270, 118, SILVER, 112), (314, 138, AQUA, 142)]
    # The network first, so that the server and the users stand in front of it.
    for ux, uy, _, port_y in users:
        port_x = 162 if ux < 179 else 196
        cv.line(port_x, port_y, ux, uy + 16, AQUA)
    cv.hline(20, 338, 170, AQUA)
    server(cv, 162, 60, 196, 166, bays=6)
    for ux, uy, shirt, _ in users:
        person(cv, ux, uy, shirt)
    return cv


def arrow(up, pressed):
    """A 17 x 12 push button face with an arrow, raised or pressed."""
    cv = Canvas(17, 12, SILVER)
    cv.frame(0, 0, 16, 11, BLACK)
    if pressed:
        cv.hline(1, 15, 1, GRAY)
        cv.vline(1, 1, 10, GRAY)
    else:
        cv.hline(1, 14, 1, WHITE)
        cv.vline(1, 1, 9, WHITE)
        cv.hline(1, 15, 10, GRAY)
        cv.vline(15, 1, 10, GRAY)
        cv.hline(2, 14, 9, GRAY)
        cv.vline(14, 2, 9, GRAY)
    shift = 1 if pressed else 0
    for r in range(4):
        y = (4 + r) if up else (7 - r)
        cv.hline(8 - r + shift, 8 + r + shift, y + shift, BLACK)
    return cv


def velmicon():
    """The program icon: a file server with a user in front of it."""
    cv = Canvas(32, 32, CLEAR)
    server(cv, 2, 1, 18, 30, bays=5)
    person(cv, 22, 12, BLUE, size=0.85)
    return cv


def demoicon():
    """The window class icon: three users, the accounts the program looks after."""
    cv = Canvas(32, 32, CLEAR)
    person(cv, 9, 3, RED, size=0.7)
    person(cv, 23, 3, GREEN, size=0.7)
    person(cv, 16, 12, BLUE, size=0.9)
    return cv


def bmp_bytes(cv, bpp, palette):
    """A Windows bitmap file: BITMAPFILEHEADER, BITMAPINFOHEADER, palette, rows
    bottom-up, each padded to 4 bytes."""
    rows = b"".join(pack_row(cv.px[y], bpp) for y in reversed(range(cv.height)))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, cv.width, cv.height, 1, bpp, 0, len(rows),
                       3780, 3780, len(palette), 0)
    offset = 14 + len(info) + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return head + info + pal + rows


def pack_row(row, bpp):
    if bpp == 8:
        data = bytes(row)
    elif bpp == 4:
        padded = list(row) + [0] * (len(row) % 2)
        data = bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2))
    elif bpp == 1:
        bits = list(row) + [0] * (-len(row) % 8)
        data = bytes(sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, len(bits), 8))
    else:
        raise ValueError(bpp)
    return data + b"\0" * (-len(data) % 4)


def ico_bytes(cv):
    """An icon file with one 32 x 32, 16-colour image and its transparency mask."""
    colours = [[BLACK if c == CLEAR else c for c in row] for row in cv.px]
    mask = [[1 if c == CLEAR else 0 for c in row] for row in cv.px]
    xor = b"".join(pack_row(colours[y], 4) for y in reversed(range(cv.height)))
    andm = b"".join(pack_row(mask[y], 1) for y in reversed(range(cv.height)))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE16)
    info = struct.pack("<IiiHHIIiiII", 40, cv.width, cv.height * 2, 1, 4, 0,
                       len(xor) + len(andm), 0, 0, 0, 0)
    image = info + pal + xor + andm
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", cv.width, cv.height, 16, 0, 1, 4, len(image), 6 + 16)
    return head + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_art.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {
        "DEMOBACK.bmp": bmp_bytes(demoback(), 4, PALETTE16),
        "UPARROW.bmp": bmp_bytes(arrow(up=True, pressed=False), 4, PALETTE16),
        "UPARROW_H.bmp": bmp_bytes(arrow(up=True, pressed=True), 8, PALETTE256),
        "DOWNARROW.bmp": bmp_bytes(arrow(up=False, pressed=False), 8, PALETTE256),
        "DOWNARROW_H.bmp": bmp_bytes(arrow(up=False, pressed=True), 8, PALETTE256),
        "VELMICON.ico": ico_bytes(velmicon()),
        "DEMOICON.ico": ico_bytes(demoicon()),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
