"""Small image toolkit for the program's generated pictures: an RGBA canvas, 1-bit masks with
polygon, line and circle rasterisation, a 5x7 pixel font and a PNG writer. Standard library only,
so the build needs nothing beyond python3."""

import struct
import zlib


class Mask:
    """A set of covered pixels on a w x h grid."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.bits = bytearray(w * h)

    def set(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.bits[y * self.w + x] = 1

    def get(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.bits[y * self.w + x] == 1

    def rect(self, x0, y0, x1, y1):
        """Fills the inclusive rectangle."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y)
        return self

    def polygon(self, points):
        """Fills a polygon (even-odd rule), sampled at pixel centres."""
        n = len(points)
        for y in range(self.h):
            cy = y + 0.5
            xs = []
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(self.w):
                    if a <= x + 0.5 < b:
                        self.set(x, y)
        return self

    def line(self, x0, y0, x1, y1):
        """A one-pixel line (Bresenham), both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy
        return self

    def polyline(self, points, closed=False):
        pts = list(points) + ([points[0]] if closed else [])
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1])
        return self

    def disc(self, cx, cy, r):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y)
        return self

    def ring(self, cx, cy, r, width=1.0, a0=0.0, a1=360.0):
        """An arc of a circle between angles a0..a1 (degrees, 0 = +x, clockwise on screen)."""
        import math
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d = math.hypot(dx, dy)
                if abs(d - r) <= width / 2:
                    ang = math.degrees(math.atan2(dy, dx)) % 360
                    if (a0 <= ang <= a1) or (a0 <= ang + 360 <= a1):
                        self.set(x, y)
        return self

    def union(self, other):
        for i, b in enumerate(other.bits):
            if b:
                self.bits[i] = 1
        return self

    def subtract(self, other):
        for i, b in enumerate(other.bits):
            if b:
                self.bits[i] = 0
        return self

    def dilated(self):
        """The mask grown by one pixel in all eight directions."""
        out = Mask(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                if self.get(x, y):
                    for dy in (-1, 0, 1):
                        for dx in (-1, 0, 1):
                            out.set(x + dx, y + dy)
        return out

    def translated(self, ox, oy):
        out = Mask(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                if self.get(x, y):
                    out.set(x + ox, y + oy)
        return out


class Canvas:
    """RGBA pixels, rows top-down."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [fill] * (w * h)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = (c[0], c[1], c[2], 255)
            self.px[y * self.w + x] = c

    def get(self, x, y):
        return self.px[y * self.w + x]

    def paint(self, mask, colour):
        for y in range(self.h):
            for x in range(self.w):
                if mask.get(x, y):
                    self.set(x, y, colour)

    def solid(self, mask, fill=(255, 255, 255), outline=(0, 0, 0)):
        """A filled shape with a one-pixel outline around it, the classic cursor look."""
        self.paint(mask.dilated(), outline)
        self.paint(mask, fill)

    def stroke(self, mask, ink=(0, 0, 0), halo=(255, 255, 255)):
        """Thin drawing that stays visible on any background: ink with a light halo."""
        self.paint(mask.dilated(), halo)
        self.paint(mask, ink)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if c[3]:
                    self.set(ox + x, oy + y, c)

    def text(self, x, y, s, colour, scale=1):
        """Writes `s` in the 5x7 font; answers the width drawn."""
        cx = x
        for ch in s:
            rows = FONT.get(ch.upper(), FONT["?"])
            for ry, row in enumerate(rows):
                for rx, bit in enumerate(row):
                    if bit == "#":
                        for sy in range(scale):
                            for sx in range(scale):
                                self.set(cx + rx * scale + sx, y + ry * scale + sy, colour)
            cx += 6 * scale
        return cx - x

    def save_png(self, path, alpha=True):
        write_png(path, self.w, self.h, self.px, alpha)


def text_width(s, scale=1):
    return len(s) * 6 * scale - scale


def sample(w, h, shade, samples=3):
    """Renders shade(u, v) -> (r, g, b) over [0,1]^2 with samples x samples per pixel."""
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b = shade((x + (sx + 0.5) / samples) / w, (y + (sy + 0.5) / samples) / h)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
            n = samples * samples
            c.set(x, y, tuple(max(0, min(255, int(round(a / n)))) for a in acc))
    return c


def write_png(path, w, h, pixels, alpha=True):
    raw = bytearray()
    for y in range(h):
        raw.append(0)  # no filter
        for x in range(w):
            p = pixels[y * w + x]
            raw.extend(p[:4] if alpha else p[:3])

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    colour_type = 6 if alpha else 2
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


FONT = {
    " ": ["     "] * 7,
    ".": ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "C": [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "G": [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"],
}
