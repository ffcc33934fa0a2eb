// The skin: loading, the wood background, shading with masks, frames, the slider track and
// button faces; the interface globals.

#include "ui/skin/Skin.h"

#include <algorithm>

#include "app/App.h"
#include "platform/dialog/Controls.h"
#include "platform/window/Window.h"

using wnd::POINT;
using wnd::RECT;

// Null before CreateInterface and after DestroyInterface, so drawing code that may run outside
// that span has to test it.
Skin* gSkin = nullptr;
const gdi::Font* gAppFont = nullptr;
gdi::COLORREF gTextColor = 0;
gdi::COLORREF gDisabledTextColor = 0x646464;
int gLineHeight = 0;
int gCharWidth = 0;
int gCharHeight = 0;
const gdi::Bitmap* gSmallIcon = nullptr;

namespace {

// Pixels of this colour in the button pieces are left out by TransparentBlt, so the background
// shows through them.
constexpr gdi::COLORREF kKey = gdi::RGB(255, 0, 255);
constexpr gdi::COLORREF kSunkenDark = gdi::RGB(73, 52, 36);
constexpr gdi::COLORREF kSunkenLight = gdi::RGB(255, 228, 187);

// A mask that fails to load still takes its place in the set, empty. DrawFrame picks masks by
// position, so dropping one would shift all that follow.
FrameMaskSet LoadFrame(std::initializer_list<int> ids) {
    FrameMaskSet set;
    for (int id : ids) {
        set.emplace_back();
        set.back().Load(id);
    }
    return set;
}

ShadeMask LoadMask(int id) {
    ShadeMask m;
    m.Load(id);
    return m;
}

POINT Add(POINT a, int x, int y) { return {a.x + x, a.y + y}; }

}  // namespace

// The pixels are copied, so the mask does not depend on the loaded bitmap afterwards. A failure
// leaves an empty mask that keeps its id: FindMask still finds it, and ApplyMask and DrawMasked
// draw nothing for it.
bool ShadeMask::Load(int resourceId) {
    id = resourceId;
    auto bitmap = gdi::LoadBitmapResource(resourceId);
    if (!bitmap) {
        App::Log("Error loading bitmap %d", resourceId);
        width = height = 0;
        pixels.clear();
        return false;
    }
    width = bitmap->Width();
    height = bitmap->Height();
    pixels.assign(bitmap->Pixels(), bitmap->Pixels() + static_cast<std::size_t>(width) * height);
    return true;
}

// A null window gives {0, 0}, which aligns the wood to the drawing surface itself.
POINT ScreenOrigin(wnd::HWND hwnd) {
    POINT p{0, 0};
    if (hwnd) wnd::ClientToScreen(hwnd, &p);
    return p;
}

// The eight frame ids are in the order DrawFrame indexes them: top edge, top-left corner, left
// edge, bottom-left corner, bottom edge, bottom-right corner, right edge, top-right corner.
Skin::Skin()
    : mBackground(2071),
      mLargeFrame(LoadFrame({2078, 2072, 2076, 2074, 2073, 2075, 2077, 2079})),
      mSmallFrame(LoadFrame({2095, 2089, 2093, 2091, 2090, 2092, 2094, 2096})),
      mTrackLeft(LoadMask(2135)),
      mTrackMiddle(LoadMask(2136)),
      mTrackRight(LoadMask(2134)),
      mPressed(2100, 2101, 2102),
      mNormal(2103, 2104, 2105),
      mHot(2106, 2107, 2108),
      mDisabled(2109, 2110, 2111),
      mOn(2120, 2121, 2119) {
    // Without its tile the background is a plain wood colour rather than nothing.
    mBrush = mBackground.Empty() ? gdi::Brush::CreateSolid(gdi::RGB(170, 124, 76))
                                 : gdi::Brush::CreatePattern(mBackground.Bitmap());
    // These masks have no member of their own; callers reach them by id through FindMask.
    for (int id : {2027, 2012, 2080, 2014, 2085, 2112}) mLoose.push_back(LoadMask(id));
}

Skin::~Skin() = default;

// The brush origin is moved back by the screen position, so the tile pattern is fixed to the
// screen and not to the window. For an origin of (300, 200) it becomes (-300, -200), and
// neighbouring windows continue the same grain.
void Skin::FillBackground(gdi::DC& dc, const RECT& rect, POINT origin) const {
    const POINT old = dc.SetBrushOrg({-origin.x, -origin.y});
    gdi::FillRect(dc, rect, mBrush.get());
    dc.SetBrushOrg(old);
}

// Edits, list boxes and buttons get plain white with the DC's colours untouched. For the other
// types the brush origin is left set, unlike in FillBackground, because the filling with the
// returned brush happens after this call. The brush stays the skin's; callers must not delete it.
gdi::Brush* Skin::CtlColor(gdi::DC& dc, wnd::HWND window, int type) const {
    if (type != dlg::CTLCOLOR_MSGBOX && type != dlg::CTLCOLOR_DLG && type != dlg::CTLCOLOR_STATIC) {
        return gdi::GetStockBrush(gdi::WHITE_BRUSH);
    }
    if (window) {
        const POINT origin = ScreenOrigin(window);
        dc.SetBrushOrg({-origin.x, -origin.y});
    }
    dc.SetTextColor(gTextColor);
    dc.SetBkMode(gdi::TRANSPARENT);
    return mBrush.get();
}

void Skin::DrawSunkenBorder(gdi::DC& dc, const RECT& rect) { gdi::Draw3dRect(dc, rect, kSunkenDark, kSunkenLight); }

// Below 128 the mask value n darkens, above it brightens, and 128 leaves the channel almost as it
// was. For c = 100, n = 64 gives 6400 >> 7 = 50, while n = 192 gives m = 64 and (191 * 100 >> 8) +
// 128 = 202. Bright results can pass 255, hence the limit: n = 255 would give 50 + 254 = 304.
int Skin::Shade(int c, int n) {
    if (n < 128) return (c * n) >> 7;
    const int m = n - 128;
    return std::min(255, (((255 - m) * c) >> 8) + 2 * m);
}

// Shades the buffer in place, so applying a mask twice shades twice. The buffer must hold
// rowLength * rowCount pixels without padding, since rows are found by multiplication.
void Skin::ApplyMask(std::uint32_t* pixels, const ShadeMask& mask, int x, int y, int rowLength, int rowCount) {
    if (!pixels || mask.pixels.empty()) return;
    // Only the part of the mask that lies inside the buffer: small frames and sliders may be
    // narrower than their masks.
    const int i0 = std::max(0, -y), i1 = std::min(mask.height, rowCount - y);
    // A mask 16 wide at x = -4 in a row of 10 gives j0 = 4 and j1 = 14, so its columns 4 to 13
    // land on pixels 0 to 9. With no overlap j1 is not above j0 and the loop does nothing.
    const int j0 = std::max(0, -x), j1 = std::min(mask.width, rowLength - x);
    for (int i = i0; i < i1; ++i) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y + i) * rowLength;
        const std::uint32_t* m = mask.pixels.data() + static_cast<std::size_t>(i) * mask.width;
        for (int j = j0; j < j1; ++j) {
            // The mask's strength is read from its green byte and applied to all three channels;
            // the pixel's top byte comes out zero.
            const int n = static_cast<int>((m[j] >> 8) & 0xFF);
            const std::uint32_t c = row[x + j];
            row[x + j] = static_cast<std::uint32_t>(Shade(static_cast<int>(c & 0xFF), n)) |
                         (static_cast<std::uint32_t>(Shade(static_cast<int>((c >> 8) & 0xFF), n)) << 8) |
                         (static_cast<std::uint32_t>(Shade(static_cast<int>((c >> 16) & 0xFF), n)) << 16);
        }
    }
}

// Each step moves by one pixel, so a mask one pixel wide shades every column once, while a wider
// one would shade the overlap again. A zero or negative count draws nothing.
void Skin::ApplyMaskAcross(std::uint32_t* pixels, const ShadeMask& mask, int x, int y, int rowLength, int rowCount,
                           int count) {
    for (int i = 0; i < count; ++i) ApplyMask(pixels, mask, x + i, y, rowLength, rowCount);
}

void Skin::ApplyMaskDown(std::uint32_t* pixels, const ShadeMask& mask, int x, int y, int rowLength, int rowCount,
                         int count) {
    for (int i = 0; i < count; ++i) ApplyMask(pixels, mask, x, y + i, rowLength, rowCount);
}

// Starts from fresh wood in an off-screen patch, so repeated drawing does not build up shade. The
// origin is the screen position of the DC's (0, 0); adding the target point keeps the patch's
// grain in line with its surroundings.
void Skin::DrawMasked(gdi::DC& dc, const ShadeMask& mask, POINT at, POINT origin) const {
    if (mask.width <= 0 || mask.height <= 0) return;
    gdi::Bitmap patch(mask.width, mask.height);
    gdi::DC mem(patch);
    FillBackground(mem, {0, 0, mask.width, mask.height}, Add(origin, at.x, at.y));
    ApplyMask(patch.Pixels(), mask, 0, 0, mask.width, mask.height);
    gdi::BitBlt(dc, at.x, at.y, mask.width, mask.height, patch, 0, 0, gdi::SRCCOPY);
}

// Here a is the corner size and b the thickness of the bottom and right edges. A large frame (16,
// 8) of 100 x 60 has its right corners at x = 84, horizontal edges of 68 columns from x = 16, the
// bottom edge at y = 52 and side edges of 28 rows. Below twice the corner size the edge counts
// drop to zero or less and only the clipped corners remain.
void Skin::DrawFrame(gdi::DC& dc, const RECT& rect, POINT origin, const FrameMaskSet& set, int type, int a,
                     int b) const {
    const int w = wnd::RectWidth(rect), h = wnd::RectHeight(rect);
    if (w <= 0 || h <= 0 || set.size() < 8) return;
    gdi::Bitmap frame(w, h);
    gdi::DC mem(frame);
    FillBackground(mem, {0, 0, w, h}, Add(origin, rect.left, rect.top));
    std::uint32_t* px = frame.Pixels();
    // Types 0 and 1 draw a single line over the full width, from the top or the bottom edge's
    // mask, and no corners.
    if (type == 0 || type == 1) {
        ApplyMaskAcross(px, set[type == 0 ? 0 : 4], 0, 0, w, h, w);
    } else {
        ApplyMask(px, set[1], 0, 0, w, h);
        ApplyMask(px, set[7], w - a, 0, w, h);
        ApplyMask(px, set[3], 0, h - a, w, h);
        ApplyMask(px, set[5], w - a, h - a, w, h);
        ApplyMaskAcross(px, set[0], a, 0, w, h, w - 2 * a);
        ApplyMaskAcross(px, set[4], a, h - b, w, h, w - 2 * a);
        ApplyMaskDown(px, set[2], 0, a, w, h, h - 2 * a);
        ApplyMaskDown(px, set[6], w - b, a, w, h, h - 2 * a);
    }
    gdi::BitBlt(dc, rect.left, rect.top, w, h, frame, 0, 0, gdi::SRCCOPY);
}

void Skin::DrawLargeFrame(gdi::DC& dc, const RECT& rect, POINT origin, int type) const {
    DrawFrame(dc, rect, origin, mLargeFrame, type, 16, 8);
}

void Skin::DrawSmallFrame(gdi::DC& dc, const RECT& rect, POINT origin, int type) const {
    DrawFrame(dc, rect, origin, mSmallFrame, type, 5, 3);
}

// The result points into mLoose, so it must not outlive the skin; an id outside the constructor's
// list gives null.
const ShadeMask* Skin::FindMask(int resourceId) const {
    for (const ShadeMask& m : mLoose) {
        if (m.id == resourceId) return &m;
    }
    return nullptr;
}

// Shades what the DC already shows, so the background must be painted anew before each call or the
// shade builds up.
void Skin::DrawTrack(gdi::DC& dc, const RECT& rect) const {
    const int w = wnd::RectWidth(rect), h = wnd::RectHeight(rect);
    if (w <= 0 || h <= 0) return;
    gdi::Bitmap track(w, h);
    gdi::DC mem(track);
    gdi::BitBlt(mem, 0, 0, w, h, dc, rect.left, rect.top, gdi::SRCCOPY);
    std::uint32_t* px = track.Pixels();
    ApplyMask(px, mTrackLeft, 0, 0, w, h);
    int x = mTrackLeft.width;
    // At least 1, so that the loop still ends when the middle mask failed to load and has width 0.
    const int step = std::max(1, mTrackMiddle.width);
    while (x < w - mTrackRight.width) {
        ApplyMask(px, mTrackMiddle, x, 0, w, h);
        x += step;
    }
    // The right end goes where the tiling stopped, without a gap. With w = 100, ends of 10 and a
    // middle of 7, x runs from 10 to 94, and ApplyMask clips what passes the edge.
    ApplyMask(px, mTrackRight, x, 0, w, h);
    gdi::BitBlt(dc, rect.left, rect.top, w, h, track, 0, 0, gdi::SRCCOPY);
}

// A background of 0 stands for wood, so black cannot be asked for as a fill. The face is put
// together off screen and copied once, which keeps the half-built states from showing.
void Skin::DrawButtonFace(gdi::DC& dc, const RECT& rect, const std::string& caption, const ButtonFace& face,
                          gdi::COLORREF textColour, POINT captionOffset, gdi::COLORREF background) const {
    const int w = wnd::RectWidth(rect), h = wnd::RectHeight(rect);
    if (w <= 0 || h <= 0) return;
    gdi::Bitmap offscreen(w, h);
    gdi::DC mem(offscreen);
    if (background != 0) {
        gdi::FillSolidRect(mem, {0, 0, w, h}, background);
    } else {
        FillBackground(mem, {0, 0, w, h}, Add(ScreenOrigin(dc.Window()), rect.left, rect.top));
    }
    // The face pieces cover the button's height; a button of another height than the faces
    // gets them stretched by nearest pixel rather than a strip of wood below.
    auto piece = [&](const SkinBitmap& part, int x) {
        if (part.Empty()) return;
        gdi::TransparentBlt(mem, x, 0, part.Width(), h, part.Bitmap(), 0, 0, part.Width(), part.Height(), kKey);
    };
    piece(face.left, 0);
    int x = face.left.Width();
    const int step = std::max(1, face.middle.Width());
    while (x < w - face.right.Width()) {
        piece(face.middle, x);
        x += step;
    }
    piece(face.right, x);
    if (!caption.empty()) {
        mem.SetTextColor(textColour);
        mem.SetBkMode(gdi::TRANSPARENT);
        mem.SelectFont(gAppFont);
        // Only the left and top move, so a centred caption shifts by half the offset: with {2, 2}
        // and w = 80 the centre goes from 40 to 41.
        RECT text{captionOffset.x, captionOffset.y, w, h};
        gdi::DrawText(mem, caption, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    }
    gdi::BitBlt(dc, rect.left, rect.top, w, h, offscreen, 0, 0, gdi::SRCCOPY);
}

void Skin::DrawButtonPressed(gdi::DC& dc, const RECT& r, const std::string& c, gdi::COLORREF bg) const {
    DrawButtonFace(dc, r, c, mPressed, gTextColor, {2, 2}, bg);
}
void Skin::DrawButtonNormal(gdi::DC& dc, const RECT& r, const std::string& c, gdi::COLORREF bg) const {
    DrawButtonFace(dc, r, c, mNormal, gTextColor, {0, 0}, bg);
}
void Skin::DrawButtonHot(gdi::DC& dc, const RECT& r, const std::string& c, gdi::COLORREF bg) const {
    DrawButtonFace(dc, r, c, mHot, gTextColor, {0, 0}, bg);
}
void Skin::DrawButtonDisabled(gdi::DC& dc, const RECT& r, const std::string& c, gdi::COLORREF bg) const {
    DrawButtonFace(dc, r, c, mDisabled, gDisabledTextColor, {0, 0}, bg);
}
void Skin::DrawButtonOn(gdi::DC& dc, const RECT& r, const std::string& c, gdi::COLORREF bg) const {
    DrawButtonFace(dc, r, c, mOn, gTextColor, {2, 2}, bg);
}

// Interface globals --------------------------------------------------------------------------

namespace {

// Owns the font that gAppFont only borrows; the static is made on first use, so it does not depend
// on initialisation order between source files.
std::unique_ptr<gdi::Font>& AppFontStore() {
    static std::unique_ptr<gdi::Font> font;
    return font;
}

std::unique_ptr<gdi::Bitmap>& SmallIconStore() {
    static std::unique_ptr<gdi::Bitmap> icon;
    return icon;
}

}  // namespace

// Can be called again: what exists is kept, and a font or icon that failed to load is tried once
// more. Only the font decides the result; a missing icon leaves gSmallIcon null without failing
// the call.
bool CreateInterface() {
    if (!AppFontStore()) {
        AppFontStore() = gdi::Font::CreatePoint(8, "MS Shell Dlg");
        if (AppFontStore()) {
            gAppFont = AppFontStore().get();
            gLineHeight = gAppFont->Metrics().height;
            const gdi::SIZE average = gdi::GetAverageCharSize(*gAppFont);
            gCharWidth = average.cx;
            gCharHeight = average.cy;
        } else {
            App::Log("No font for the interface could be loaded");
        }
    }
    if (!SmallIconStore()) {
        SmallIconStore() = gdi::LoadIconResource(206, 16);
        gSmallIcon = SmallIconStore().get();
    }
    gTextColor = 0;
    gDisabledTextColor = 0x646464;
    if (!gSkin) gSkin = new Skin();
    return gAppFont != nullptr;
}

// The borrowed font and icon pointers are cleared before their owners let go, so neither global is
// left dangling. A later CreateInterface builds everything anew; the measured sizes keep their
// last values until then.
void DestroyInterface() {
    delete gSkin;
    gSkin = nullptr;
    gSmallIcon = nullptr;
    SmallIconStore().reset();
    gAppFont = nullptr;
    AppFontStore().reset();
}
