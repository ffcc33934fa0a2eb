#!/usr/bin/env python3
"""Writes the program icon 206 in two sizes (<out>/206_32.png, <out>/206_16.png): the sunrise
garden of the saver, framed by a dark border."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import landscape  # noqa: E402
from twimage import Mask, sample  # noqa: E402


def icon(size):
    c = sample(size, size, landscape.shade, samples=4)
    border = Mask(size, size).polyline([(0, 0), (size - 1, 0), (size - 1, size - 1), (0, size - 1)], closed=True)
    c.paint(border, (40, 48, 40, 255))
    for x, y in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
        c.set(x, y, (0, 0, 0, 0))  # rounded corners
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "icons"
    os.makedirs(out, exist_ok=True)
    for size in (32, 16):
        icon(size).save_png(os.path.join(out, "206_%d.png" % size))


if __name__ == "__main__":
    main()
