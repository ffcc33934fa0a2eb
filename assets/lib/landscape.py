"""The small sunrise garden that stands for the program in its icon, its preview picture and its
loading picture: sky, sun, far hills, a lawn, a pond and a tree, as a function of (u, v) in
[0,1]^2 (v down), so that every size is rendered from the same scene."""

import math


def _mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def shade(u, v):
    # Sky: warm at the horizon, blue above; a sun with a soft glow.
    sky = _mix((255, 196, 140), (86, 136, 214), (0.58 - v) / 0.5)
    sun_d = math.hypot(u - 0.70, (v - 0.30) * 0.9)
    if sun_d < 0.075:
        sky = (255, 236, 170)
    else:
        sky = _mix((255, 226, 160), sky, (sun_d - 0.075) / 0.12)
    colour = sky

    far = 0.50 + 0.045 * math.sin(6.0 * u + 1.0) + 0.025 * math.sin(15.0 * u)
    if v > far:
        colour = _mix((110, 140, 130), (80, 120, 95), (v - far) / 0.1)

    near = 0.61 + 0.05 * math.sin(4.0 * u + 2.2)
    if v > near:
        colour = _mix((96, 170, 72), (46, 110, 40), (v - near) / 0.4)
        # A winding path to the pond.
        if abs(u - (0.55 + 0.08 * math.sin(v * 9.0))) < 0.018 + 0.03 * (v - near):
            colour = (196, 172, 128)

    pond = ((u - 0.33) / 0.22) ** 2 + ((v - 0.83) / 0.075) ** 2
    if pond < 1.0:
        colour = _mix((150, 190, 230), (52, 96, 168), pond ** 0.5 + 0.2 * math.sin(u * 40.0) * 0.2)
    elif pond < 1.25:
        colour = (120, 112, 104)  # stone rim

    # A tree on the right.
    if 0.785 <= u <= 0.805 and 0.50 <= v <= 0.70:
        colour = (96, 66, 40)
    if math.hypot(u - 0.795, (v - 0.48) * 0.85) < 0.085:
        colour = _mix((58, 136, 58), (30, 86, 36), (v - 0.42) / 0.14)
    return colour
