#pragma once

// The handle and value types of the window layer, shaped like the ones the program was
// written against so that message handlers read the same. Everything lives in namespace wnd;
// the program's own headers keep their names outside it.

#include <cstdint>

namespace wnd {

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// A window handle. Its value is a slot number and a generation, never an address: a handle
// to a destroyed window stays recognisably dead (IsWindow answers false) even after its slot
// is reused. Null is "no window".
struct HWND__;
using HWND = HWND__*;

struct POINT {
    int x = 0;
    int y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// Right and bottom are exclusive.
struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

inline int RectWidth(const RECT& r) { return r.right - r.left; }
inline int RectHeight(const RECT& r) { return r.bottom - r.top; }
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool PtInRect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline RECT OffsetRect(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
// The common part; an empty rectangle {0,0,0,0} when they do not meet.
inline RECT IntersectRect(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return IsRectEmpty(r) ? RECT{} : r;
}
// The smallest rectangle holding both; an empty one counts as nothing.
inline RECT UnionRect(const RECT& a, const RECT& b) {
    if (IsRectEmpty(a)) return b;
    if (IsRectEmpty(b)) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Packing of two 16-bit halves into message parameters. Coordinates are signed: read them
// back with GET_X_LPARAM / GET_Y_LPARAM (a captured mouse may lie left of or above a window).
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) { return static_cast<WPARAM>(static_cast<std::uint32_t>(MAKELPARAM(low, high))); }
constexpr unsigned LOWORD(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
constexpr unsigned HIWORD(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }
constexpr unsigned GET_KEYSTATE_WPARAM(WPARAM v) { return static_cast<unsigned>(v & 0xFFFF); }

inline LPARAM HandleToParam(HWND h) { return reinterpret_cast<LPARAM>(h); }
inline HWND ParamToHandle(std::intptr_t v) { return reinterpret_cast<HWND>(v); }

}  // namespace wnd
