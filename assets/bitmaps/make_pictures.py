#!/usr/bin/env python3
"""Writes the saver's two pictures (RGB PNG):
  <out>/2166.png  the loading picture, 400x300, shown centred on black while a scene loads:
                  the garden in a frame with "TARNWICK" above and "LOADING..." below;
  <out>/2168.png  the preview picture, 152x112, drawn at the top left of the preview window
                  (the size of the desktop settings' preview monitor)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import landscape  # noqa: E402
from twimage import Canvas, Mask, sample, text_width  # noqa: E402


def loading():
    w, h = 400, 300
    c = Canvas(w, h, (0, 0, 0, 255))
    pw, ph = 320, 200
    px, py = (w - pw) // 2, 46
    c.blit(sample(pw, ph, landscape.shade, samples=2), px, py)
    frame = Mask(w, h)
    for i in range(1, 4):
        frame.polyline([(px - i, py - i), (px + pw - 1 + i, py - i), (px + pw - 1 + i, py + ph - 1 + i),
                        (px - i, py + ph - 1 + i)], closed=True)
    c.paint(frame, (150, 120, 80, 255))
    title = "TARNWICK"
    c.text((w - text_width(title, 3)) // 2, 12, title, (232, 214, 170, 255), scale=3)
    label = "LOADING..."
    c.text((w - text_width(label, 2)) // 2, py + ph + 18, label, (200, 200, 200, 255), scale=2)
    return c


def preview():
    return sample(152, 112, landscape.shade, samples=3)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bitmaps"
    os.makedirs(out, exist_ok=True)
    loading().save_png(os.path.join(out, "2166.png"), alpha=False)
    preview().save_png(os.path.join(out, "2168.png"), alpha=False)


if __name__ == "__main__":
    main()
