/*
 * Keeps the installed projection and turns a run of points into a pixel rectangle. Points that can
 * be placed widen a rectangle that starts inside out, and the result is cut to the client area.
 */
#include "app/ScreenProjection.h"

#include <climits>

namespace {

const ScreenProjection* gProjection = nullptr;

constexpr float kScreenLimit = 8000.0f;

float HoldToScreen(float v) {
    if (!(v > -kScreenLimit)) return -kScreenLimit;  // NaN too
    if (v > kScreenLimit) return kScreenLimit;
    return v;
}

}  // namespace

void SetScreenProjection(const ScreenProjection* projection) { gProjection = projection; }

const ScreenProjection* GetScreenProjection() { return gProjection; }

bool ScreenRectOfPoints(const Matrix& world, const Vec3* points, int count, int strideBytes,
                        wnd::RECT* out) {
    // Inside out, so the first point sets all four sides and a run without usable points fails the
    // test below.
    wnd::RECT r{INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1};
    if (gProjection && points) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(points);
        for (int i = 0; i < count; ++i) {
            // Stepping by bytes lets the positions sit inside larger records.
            const Vec3& p = *reinterpret_cast<const Vec3*>(bytes + static_cast<long>(i) * strideBytes);
            float x = 0.0f;
            float y = 0.0f;
            const int clip = gProjection->ProjectPoint(world, p, x, y);
            if (clip & kClipBehindEye) continue;
            if (clip != 0) {
                x = HoldToScreen(x);
                y = HoldToScreen(y);
            } else if (!(x == x) || !(y == y)) {
                continue;  // a projection that produced no number places nothing
            }
            // Held before the cast, since converting a float beyond int's range is undefined. 12.7
            // becomes 12 and covers 12 to 13.
            const int ix = static_cast<int>(HoldToScreen(x));
            const int iy = static_cast<int>(HoldToScreen(y));
            if (ix < r.left) r.left = ix;
            if (iy < r.top) r.top = iy;
            if (ix + 1 > r.right) r.right = ix + 1;
            if (iy + 1 > r.bottom) r.bottom = iy + 1;
        }
    }
    if (r.right <= r.left || r.bottom <= r.top) {
        if (out) *out = r;
        return false;
    }
    // A point was counted, so a projection is installed here.
    const wnd::RECT clipped = wnd::IntersectRect(r, gProjection->ClientRect());
    if (out) *out = clipped;
    return !wnd::IsRectEmpty(clipped);
}
