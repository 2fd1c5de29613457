#!/usr/bin/env python3
"""Draws the header logo, resources/header_logo.png: a square 1500 x 1500 RGBA image.

A dark rounded tile with an accent rim and five rising bars (the build-up). Only the Python
standard library is used, so the image can be made again on any machine:

    python3 scripts/make_logo.py [output.png]
"""

import math
import os
import struct
import sys
import zlib

SIZE = 1500

ACCENT = (0x5C, 0xDC, 0xFF)
TILE = (0x0E, 0x0E, 0x0E)


def mix(a, b, t):
    """Colour a blended towards b by t (0..1)."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    """Straight-alpha RGBA pixels, painted with the 'over' operator."""

    def __init__(self, size):
        self.size = size
        self.pixels = bytearray(size * size * 4)

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0:
            return
        i = (y * self.size + x) * 4
        if alpha >= 1.0:
            self.pixels[i:i + 4] = bytes((colour[0], colour[1], colour[2], 255))
            return
        da = self.pixels[i + 3] / 255.0
        oa = alpha + da * (1.0 - alpha)
        for c in range(3):
            dc = self.pixels[i + c]
            self.pixels[i + c] = int(round((colour[c] * alpha + dc * da * (1.0 - alpha)) / oa))
        self.pixels[i + 3] = int(round(oa * 255.0))

    def fill_span(self, x0, x1, y, colour):
        if x1 > x0:
            start = (y * self.size + x0) * 4
            self.pixels[start:start + (x1 - x0) * 4] = bytes((colour[0], colour[1], colour[2], 255)) * (x1 - x0)

    def fill_rounded_rect(self, left, top, right, bottom, radius, colour):
        """An opaque rounded rectangle, anti-aliased by its signed distance at the edges."""
        cx, cy = (left + right) * 0.5, (top + bottom) * 0.5
        hw, hh = (right - left) * 0.5, (bottom - top) * 0.5
        radius = min(radius, hw, hh)

        def distance(px, py):
            qx = abs(px - cx) - (hw - radius)
            qy = abs(py - cy) - (hh - radius)
            outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
            return outside + min(max(qx, qy), 0.0) - radius

        for y in range(max(0, int(top) - 1), min(self.size, int(math.ceil(bottom)) + 1)):
            py = y + 0.5
            qy = abs(py - cy) - (hh - radius)
            if qy >= radius:
                edge_rows = True
                half = 0.0
            else:
                edge_rows = qy > radius - 2.0
                half = hw - radius + math.sqrt(max(radius * radius - max(qy, 0.0) ** 2, 0.0))

            x_lo = max(0, int(cx - half - 2.0)) if not edge_rows else max(0, int(left) - 1)
            x_hi = min(self.size, int(math.ceil(cx + half + 2.0))) if not edge_rows else min(self.size, int(math.ceil(right)) + 1)

            if edge_rows:
                for x in range(x_lo, x_hi):
                    self.blend(x, y, colour, min(max(0.5 - distance(x + 0.5, py), 0.0), 1.0))
                continue

            inner_lo = max(x_lo, int(math.ceil(cx - half + 1.5)))
            inner_hi = min(x_hi, int(cx + half - 1.5))
            for x in list(range(x_lo, inner_lo)) + list(range(max(inner_hi, inner_lo), x_hi)):
                self.blend(x, y, colour, min(max(0.5 - distance(x + 0.5, py), 0.0), 1.0))
            self.fill_span(inner_lo, inner_hi, y, colour)

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        stride = self.size * 4
        raw = b"".join(b"\x00" + bytes(self.pixels[y * stride:(y + 1) * stride]) for y in range(self.size))
        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def draw_logo():
    canvas = Canvas(SIZE)

    # The tile, with a rim of the accent colour toned down against it.
    canvas.fill_rounded_rect(0, 0, SIZE, SIZE, 330, mix(TILE, ACCENT, 0.45))
    canvas.fill_rounded_rect(30, 30, SIZE - 30, SIZE - 30, 300, TILE)

    # Five bars, each taller and brighter than the one before.
    bar_width, gap, floor = 150, 70, 1170
    heights = (200, 340, 480, 620, 760)
    strengths = (0.35, 0.5, 0.65, 0.82, 1.0)
    x = (SIZE - (len(heights) * bar_width + (len(heights) - 1) * gap)) // 2

    for height, strength in zip(heights, strengths):
        canvas.fill_rounded_rect(x, floor - height, x + bar_width, floor, bar_width * 0.5,
                                 mix(TILE, ACCENT, strength))
        x += bar_width + gap

    return canvas.png()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "header_logo.png")

    with open(target, "wb") as f:
        f.write(draw_logo())


if __name__ == "__main__":
    main()
