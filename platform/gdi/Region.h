#pragma once

// Rectangular regions: any union of rectangles, kept as a list of rectangles that do not
// overlap. Enough for clip regions (a rectangle with holes cut out of it) and window regions.

#include <vector>

#include "platform/window/WinTypes.h"

namespace gdi {

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;

class Region {
public:
    Region() = default;
    explicit Region(const wnd::RECT& r);

    bool Empty() const { return mRects.empty(); }
    const std::vector<wnd::RECT>& Rects() const { return mRects; }
    wnd::RECT Bounds() const;
    bool Contains(wnd::POINT p) const;
    // The area of the region in pixels.
    long long Area() const;

    void Union(const wnd::RECT& r);
    void Subtract(const wnd::RECT& r);
    void Intersect(const wnd::RECT& r);
    void Union(const Region& other);
    void Subtract(const Region& other);
    void Intersect(const Region& other);
    // The original's CombineRgn: this = a (op) b.
    void Combine(const Region& a, const Region& b, int op);
    void Offset(int dx, int dy);

    friend bool operator==(const Region& a, const Region& b);

private:
    std::vector<wnd::RECT> mRects;
};

}  // namespace gdi
