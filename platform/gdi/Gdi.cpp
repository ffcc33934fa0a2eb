// Bitmaps, brushes and the device context's state and clipping. The drawing operations are in
// Draw.cpp, text in Font.cpp and Text.cpp.

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gdi/Gdi_local.h"
#include "platform/window/Window.h"

namespace gdi {

// Bitmaps ------------------------------------------------------------------------------------

Bitmap::Bitmap(int width, int height, std::uint32_t fill)
    : mWidth(std::max(0, width)),
      mHeight(std::max(0, height)),
      mPixels(static_cast<std::size_t>(mWidth) * mHeight, fill) {}

// Takes over the given pixels, which are expected row by row from the top; negative sizes count as
// 0.
Bitmap::Bitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : mWidth(std::max(0, width)), mHeight(std::max(0, height)), mPixels(std::move(pixels)) {
    // Makes the vector fit the size: missing pixels become opaque black and surplus ones are cut
    // off, so At stays inside it for coordinates within the bitmap.
    mPixels.resize(static_cast<std::size_t>(mWidth) * mHeight, 0xFF000000u);
}

// Brushes ------------------------------------------------------------------------------------

std::unique_ptr<Brush> Brush::CreateSolid(COLORREF colour) {
    // The constructor is private, so std::make_unique cannot be used here.
    auto b = std::unique_ptr<Brush>(new Brush());
    b->mKind = Kind::Solid;
    b->mColour = colour;
    return b;
}

std::unique_ptr<Brush> Brush::CreatePattern(const Bitmap& pattern) {
    // A pattern without pixels has nothing to repeat, so a black solid brush takes its place.
    if (pattern.Empty()) return CreateSolid(0);
    auto b = std::unique_ptr<Brush>(new Brush());
    b->mKind = Kind::Pattern;
    b->mPattern = pattern;
    return b;
}

Brush* GetStockBrush(int which) {
    // Filled on the first call and shared by all callers. New brushes are solid, so the first five
    // need only a colour, in the order of the WHITE_BRUSH to BLACK_BRUSH numbers.
    static Brush stock[6];
    static bool made = false;
    if (!made) {
        const COLORREF colours[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64),
                                     RGB(0, 0, 0)};
        for (int i = 0; i < 5; ++i) stock[i].mColour = colours[i];
        stock[NULL_BRUSH].mKind = Brush::Kind::Null;
        made = true;
    }
    return (which >= 0 && which <= NULL_BRUSH) ? &stock[which] : nullptr;
}

// Device contexts ----------------------------------------------------------------------------

DC::DC(Bitmap& target) : mBrush(GetStockBrush(WHITE_BRUSH)) {
    // An empty bitmap leaves mPixels null, which IsValid reports and the pixel calls test.
    if (target.Empty()) return;
    mPixels = target.Pixels();
    // A bitmap's rows have no padding, so the pitch is its width, and device and target
    // coordinates are the same.
    mTarget = {mPixels, target.Width(), {0, 0}};
    mSize = {target.Width(), target.Height()};
    mBounds = {0, 0, target.Width(), target.Height()};
    mClip = Region(mBounds);
}

DC::DC(const wnd::DrawContext& context) : mBrush(GetStockBrush(WHITE_BRUSH)) {
    if (!context.IsValid()) return;
    mPixels = context.surface.pixels;
    // The origin is where the client area's corner lies on the surface; it is added to device
    // coordinates to reach target pixels.
    mTarget = {mPixels, context.surface.pitch, context.origin};
    mWindow = context.hwnd;
    RECT client{};
    wnd::GetClientRect(context.hwnd, &client);
    mSize = {client.right, client.bottom};
    // The context's clip already lies inside the window's client area, its ancestors' and the
    // surface.
    mBounds = context.clip;
    mClip = Region(mBounds);
}

// This and the setters below answer the previous value, so that a caller can put it back
// afterwards.
COLORREF DC::SetTextColor(COLORREF c) { return std::exchange(mTextColour, c); }
COLORREF DC::SetBkColor(COLORREF c) { return std::exchange(mBkColour, c); }
int DC::SetBkMode(int mode) { return std::exchange(mBkMode, mode); }
int DC::SetStretchBltMode(int mode) { return std::exchange(mStretchMode, mode); }
POINT DC::SetBrushOrg(POINT origin) { return std::exchange(mBrushOrigin, origin); }
// Null selects the null brush, so mBrush always points to a brush.
Brush* DC::SelectBrush(Brush* brush) { return std::exchange(mBrush, brush ? brush : GetStockBrush(NULL_BRUSH)); }
Pen DC::SelectPen(const Pen& pen) { return std::exchange(mPen, pen); }
const Font* DC::SelectFont(const Font* font) { return std::exchange(mFont, font); }

namespace {

int RegionKind(const Region& r) {
    if (r.Empty()) return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

int DC::ExcludeClipRect(const RECT& r) {
    // mClip is kept in target pixels, so the rectangle is shifted first: with origin (10, 20),
    // device point (5, 5) becomes (15, 25).
    mClip.Subtract(wnd::OffsetRect(r, mTarget.origin.x, mTarget.origin.y));
    return RegionKind(mClip);
}

// Can only narrow the clip; SelectClipRgn or RestoreDC widens it again.
int DC::IntersectClipRect(const RECT& r) {
    mClip.Intersect(wnd::OffsetRect(r, mTarget.origin.x, mTarget.origin.y));
    return RegionKind(mClip);
}

int DC::SelectClipRgn(const Region* region) {
    // Starts again from the full bounds, so the new region replaces the old clip and still cannot
    // reach outside the target.
    mClip = Region(mBounds);
    if (region) {
        // A copy is shifted, leaving the caller's region as it was.
        Region r = *region;
        r.Offset(mTarget.origin.x, mTarget.origin.y);
        mClip.Intersect(r);
    }
    return RegionKind(mClip);
}

RECT DC::GetClipBox() const {
    return wnd::OffsetRect(mClip.Bounds(), -mTarget.origin.x, -mTarget.origin.y);
}

// Answers the number of saved levels, 1 after the first call. The values must follow the order of
// State's members. Brush and font are saved as pointers, so they must outlive the saved level.
int DC::SaveDC() {
    mSaved.push_back({mTextColour, mBkColour, mBkMode, mStretchMode, mBrushOrigin, mBrush, mPen, mFont, mClip,
                      mPosition});
    return static_cast<int>(mSaved.size());
}

bool DC::RestoreDC() {
    if (mSaved.empty()) return false;
    // Copied before the pop, which destroys the stored element.
    const State s = mSaved.back();
    mSaved.pop_back();
    mTextColour = s.text;
    mBkColour = s.bk;
    mBkMode = s.bkMode;
    mStretchMode = s.stretchMode;
    mBrushOrigin = s.brushOrigin;
    mBrush = s.brush;
    mPen = s.pen;
    mFont = s.font;
    mClip = s.clip;
    mPosition = s.position;
    return true;
}

COLORREF DC::GetPixel(int x, int y) const {
    const POINT t{x + mTarget.origin.x, y + mTarget.origin.y};
    // The clip stays within the target's bounds, so this test also keeps the index below inside
    // the pixels: (15, 25) with a pitch of 100 is index 2515.
    if (!mPixels || !mClip.Contains(t)) return CLR_INVALID;
    return FromPixel(mPixels[static_cast<std::size_t>(t.y) * mTarget.pitch + t.x]);
}

void DC::SetPixel(int x, int y, COLORREF c) {
    const POINT t{x + mTarget.origin.x, y + mTarget.origin.y};
    if (!mPixels || !mClip.Contains(t)) return;
    // ToPixel sets the top byte, so the written pixel is opaque.
    mPixels[static_cast<std::size_t>(t.y) * mTarget.pitch + t.x] = ToPixel(c);
}

POINT DC::MoveTo(int x, int y) { return std::exchange(mPosition, POINT{x, y}); }

void DC::LineTo(int x, int y) {
    // Drawn before the position changes, since the line starts at the old one. The end point then
    // becomes the start of the next LineTo, even where clipping hid the line.
    detail::DrawLine(*this, mPosition, {x, y}, false);
    mPosition = {x, y};
}

}  // namespace gdi
