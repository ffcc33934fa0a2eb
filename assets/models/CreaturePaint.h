#pragma once

// Painting the creatures' skins. Each part of a creature (a body wrapped by a loft, a wing or
// tail card) owns a rectangle of its species' picture and is painted there by a function of the
// part's own coordinates, 0..1 across the rectangle. The function answers the colour and whether
// the point is on the creature: points off it are cut out (alpha 0) but keep the colour, so
// that filtering at an outline blends towards the part's own colour, never a dark fringe.

#include <algorithm>
#include <cmath>

#include "app/math/MathConstants.h"
#include "assets/kit/AssetKit.h"

namespace creaturepaint {

struct Rgb {
    float r, g, b;  // 0..255
};

inline Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Rgb Scale(const Rgb& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

inline float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

inline float Fract(float x) { return x - std::floor(x); }

// How much a point of a wrapped body faces up: 0 on the belly (u 0 and 1), 1 on the back (u 0.5).
inline float Back(float u) { return 0.5f - 0.5f * std::cos(2.0f * kPi * u); }

// The normalised radius of (s, t) in an ellipse centred at (cs, ct) with half-axes a (along
// the direction `angle`, radians from +s towards +t) and b: below 1 inside.
inline float EllipseRadius(float s, float t, float cs, float ct, float a, float b, float angle) {
    const float ds = s - cs, dt = t - ct;
    const float c = std::cos(angle), n = std::sin(angle);
    const float x = (ds * c + dt * n) / a, y = (-ds * n + dt * c) / b;
    return std::sqrt(x * x + y * y);
}

// Paints the rectangle (x0, y0, w, h) of `image`: paint(s, t, colour) sets the colour at the
// part's coordinates (s, t), both 0..1, and answers false where the part is cut out.
template <class Paint>
void PaintRegion(assetkit::Image& image, int x0, int y0, int w, int h, Paint paint) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            Rgb c{128, 128, 128};
            const bool on = paint(s, t, c);
            image.At(x0 + x, y0 + y) = assetkit::Argb(on ? 255 : 0, static_cast<int>(c.r), static_cast<int>(c.g),
                                                      static_cast<int>(c.b));
        }
    }
}

// The texture coordinates of a rectangle of a picture, drawn in by two texels at every side so
// that filtering near a part's seam reads only that part's own texels.
struct UvRect {
    float uv0[2], uv1[2];
};

inline UvRect RegionUv(const assetkit::Image& image, int x0, int y0, int w, int h) {
    const float iw = 1.0f / static_cast<float>(image.width), ih = 1.0f / static_cast<float>(image.height);
    return {{(static_cast<float>(x0) + 2.0f) * iw, (static_cast<float>(y0) + 2.0f) * ih},
            {(static_cast<float>(x0 + w) - 2.0f) * iw, (static_cast<float>(y0 + h) - 2.0f) * ih}};
}

// The four corners' uv of a card mapped onto a region, in the order (s0,t0) (s1,t0) (s1,t1) (s0,t1).
inline void CardUv(const UvRect& r, float (&uv)[4][2]) {
    const float corners[4][2] = {{r.uv0[0], r.uv0[1]}, {r.uv1[0], r.uv0[1]}, {r.uv1[0], r.uv1[1]}, {r.uv0[0], r.uv1[1]}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &uv[0][0]);
}

}  // namespace creaturepaint
