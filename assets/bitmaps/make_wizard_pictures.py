#!/usr/bin/env python3
"""Writes the scene wizards' pictures (RGB PNG):
  <out>/2125.png  the Pond Wizard's side picture, 160x360: a garden pond under a morning sky;
  <out>/2126.png  the House Wizard's side picture, 160x360: a cottage with its deck;
  <out>/2122.png  the Tarnwick Wizard's side picture, 160x360: a lot seen from above, house,
                  pond and fence;
  <out>/2124.png  the lot plan's ground, 64x64, a seamless lawn pattern."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from twimage import sample  # noqa: E402

W, H = 160, 360
ASPECT = H / W


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def ripple(u, v, k):
    return 0.5 + 0.5 * math.sin(u * k + math.sin(v * k * 0.7) * 2.0)


def sky(v, horizon):
    return mix((250, 206, 150), (92, 140, 214), (horizon - v) / horizon)


def lawn(u, v, top):
    base = mix((108, 178, 80), (44, 112, 42), (v - top) / (1.0 - top))
    return mix(base, (70, 140, 56), 0.25 * ripple(u * 3.0, v * 5.0, 40.0))


def pond_picture(u, v):
    horizon = 0.42
    if v < horizon:
        colour = sky(v, horizon)
        # A far line of trees.
        trees = horizon - 0.05 - 0.025 * (math.sin(u * 23.0) + 1.0) * 0.5 - 0.02 * math.sin(u * 7.0 + 1.0)
        if v > trees:
            colour = mix((74, 112, 80), (52, 92, 62), (v - trees) / 0.08)
        return colour
    colour = lawn(u, v, horizon)
    # The pond, an ellipse seen at a low angle, with a stone rim.
    d = ((u - 0.5) / 0.42) ** 2 + ((v - 0.70) / 0.13) ** 2
    if d < 1.0:
        colour = mix((160, 200, 236), (40, 84, 156), d ** 0.5 * 0.8 + 0.15 * ripple(u, v, 90.0))
        # Lily pads.
        for cu, cv in ((0.32, 0.68), (0.62, 0.75), (0.44, 0.78)):
            if ((u - cu) / 0.05) ** 2 + ((v - cv) / 0.012) ** 2 < 1.0:
                colour = (70, 150, 64)
        if ((u - 0.62) / 0.015) ** 2 + ((v - 0.745) / 0.006) ** 2 < 1.0:
            colour = (246, 196, 214)
    elif d < 1.3:
        colour = mix((150, 140, 128), (104, 96, 90), ripple(u, v, 120.0))
    # A waterfall of rocks at the back of the pond.
    if abs(u - 0.5) < 0.16 and 0.52 < v < 0.6 and ((u - 0.5) / 0.16) ** 2 + ((v - 0.6) / 0.08) ** 2 < 1.0:
        colour = mix((130, 124, 116), (92, 88, 84), ripple(u, v, 70.0))
        if abs(u - 0.5) < 0.04:
            colour = mix((226, 240, 250), (170, 204, 236), ripple(u, v * 4.0, 60.0))
    # Reeds at the left.
    if u < 0.2 and 0.5 < v < 0.64 and abs(math.sin(u * 140.0)) < 0.25:
        colour = (60, 120, 50)
    return colour


def house_picture(u, v):
    horizon = 0.55
    colour = sky(v, horizon) if v < horizon else lawn(u, v, horizon)
    x = u
    y = v * ASPECT  # square units
    # The cottage: walls, a gable roof, a door and two windows.
    wall_top, wall_bottom = 1.22, 1.62
    left, right = 0.14, 0.86
    if left <= x <= right and wall_top <= y <= wall_bottom:
        colour = mix((236, 226, 200), (214, 200, 170), ripple(x, y * 12.0, 8.0) * 0.5)
        if 0.44 <= x <= 0.56 and 1.40 <= y <= wall_bottom:
            colour = (124, 74, 46)
        for wx in (0.22, 0.66):
            if wx <= x <= wx + 0.12 and 1.30 <= y <= 1.42:
                colour = (150, 196, 226) if abs(x - (wx + 0.06)) > 0.006 else (250, 250, 250)
    roof_peak = 0.92
    half = 0.44
    if wall_top - (roof_peak - 0.0) >= 0 and roof_peak <= y < wall_top:
        t = (y - roof_peak) / (wall_top - roof_peak)
        if abs(x - 0.5) <= 0.04 + t * half:
            colour = mix((152, 64, 52), (110, 44, 38), ripple(x * 2.0, y * 30.0, 6.0) * 0.6)
    # A chimney.
    if 0.66 <= x <= 0.72 and 0.92 <= y <= 1.08 and abs(x - 0.5) > 0.04 + (y - roof_peak) / (wall_top - roof_peak) * half - 0.2:
        if y < 1.05:
            colour = (120, 80, 64)
    # The deck before the house.
    if 0.06 <= x <= 0.94 and wall_bottom <= y <= 1.72:
        colour = mix((176, 126, 80), (150, 104, 64), 0.5 + 0.5 * math.sin(y * 260.0))
    if 0.06 <= x <= 0.94 and 1.57 <= y <= 1.60 and abs(math.sin(x * 90.0)) < 0.3:
        colour = (130, 90, 56)
    return colour


def lot_picture(u, v):
    x = u
    y = v * ASPECT
    colour = lawn(u, v * 0.6 + 0.4, 0.4)
    # The fence round the lot.
    margin = 0.1
    top, bottom = 0.35, ASPECT - 0.35
    on_fence = (abs(x - margin) < 0.012 or abs(x - (1 - margin)) < 0.012) and top <= y <= bottom
    on_fence = on_fence or ((abs(y - top) < 0.012 or abs(y - bottom) < 0.012) and margin <= x <= 1 - margin)
    # The house across the back, with its deck.
    if 0.22 <= x <= 0.78 and 0.46 <= y <= 0.78:
        colour = (250, 244, 168) if not (0.22 <= x <= 0.50 and 0.46 <= y <= 0.58) else (236, 228, 150)
        on_fence = False
    if 0.30 <= x <= 0.70 and 0.78 <= y <= 0.92:
        colour = mix((225, 133, 93), (200, 112, 76), 0.5 + 0.5 * math.sin(y * 200.0))
    # The pond.
    d = ((x - 0.5) / 0.26) ** 2 + ((y - 1.45) / 0.2) ** 2
    if d < 1.0:
        colour = mix((127, 187, 255), (60, 110, 190), d ** 0.5)
    elif d < 1.18:
        colour = (140, 132, 120)
    # A stream from the top corner into the pond.
    if abs(x - (0.78 - (y - 1.1) * 0.6)) < 0.03 and 1.1 < y < 1.32:
        colour = (127, 187, 255)
    # Trees as round crowns.
    for cx, cy in ((0.2, 1.05), (0.82, 1.9), (0.22, 2.0), (0.75, 1.05)):
        r = math.hypot(x - cx, y - cy)
        if r < 0.08:
            colour = mix((60, 140, 60), (30, 90, 36), r / 0.08)
    if on_fence:
        colour = (136, 54, 18)
    # A path from the deck to the pond.
    if abs(x - (0.5 + 0.05 * math.sin(y * 12.0))) < 0.025 and 0.92 < y < 1.25:
        colour = (206, 186, 140)
    return colour


def lawn_tile(u, v):
    # Periodic in both directions, so the plan's pattern brush shows no seams.
    t = 2.0 * math.pi
    n = (math.sin(u * t * 3 + math.sin(v * t * 2) * 1.5) + math.sin(v * t * 4 + math.sin(u * t * 3) * 1.2)
         + 0.5 * math.sin((u + v) * t * 7))
    blades = 0.5 + 0.5 * math.sin(u * t * 16 + math.sin(v * t * 5) * 3.0) * math.sin(v * t * 13)
    return mix((92, 146, 70), (64, 116, 52), 0.5 + 0.18 * n + 0.22 * (blades - 0.5))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "bitmaps"
    os.makedirs(out, exist_ok=True)
    sample(W, H, pond_picture, samples=2).save_png(os.path.join(out, "2125.png"), alpha=False)
    sample(W, H, house_picture, samples=2).save_png(os.path.join(out, "2126.png"), alpha=False)
    sample(W, H, lot_picture, samples=2).save_png(os.path.join(out, "2122.png"), alpha=False)
    sample(64, 64, lawn_tile, samples=2).save_png(os.path.join(out, "2124.png"), alpha=False)


if __name__ == "__main__":
    main()
