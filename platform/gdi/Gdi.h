#pragma once

// Drawing for the interface: 32-bit bitmaps, device contexts over a bitmap or a window, brushes
// (solid and pattern, with a brush origin), pens, rectangles, polygons, rectangular regions,
// blits (copy, AND, OR, colour-keyed, nearest stretch) and text through Font.h.
//
// Pixels are 0xAARRGGBB words in top-down rows, the layout of the window layer's surfaces, so
// a window's pixels and a bitmap's are copied without conversion. Colours the program passes
// (text, pens, solid brushes, keys) are COLORREF values 0x00BBGGRR, as it quotes them.
//
// Coordinates given to a DC are device coordinates: a window DC's are the window's client
// coordinates, a memory DC's are the bitmap's pixel coordinates. Every drawing call is
// clipped to the DC's clip region and to its target; nothing is ever written outside.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Region.h"
#include "platform/window/Paint.h"
#include "platform/window/WinTypes.h"

namespace gdi {

using wnd::HWND;
using wnd::POINT;
using wnd::RECT;
using wnd::SIZE;

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
// A COLORREF as an opaque surface pixel, and back.
constexpr std::uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
}
constexpr COLORREF FromPixel(std::uint32_t p) {
    return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// A 32-bit top-down bitmap (the DIB section of the original). Rows are `Width()` pixels apart.
// A monochrome bitmap holds only black (0) and white (1) pixels; as a pattern brush it draws
// its black pixels in the DC's text colour and its white pixels in the background colour.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, std::uint32_t fill = 0xFF000000u);
    Bitmap(int width, int height, std::vector<std::uint32_t> pixels);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    bool Empty() const { return mWidth <= 0 || mHeight <= 0; }
    std::uint32_t* Pixels() { return mPixels.data(); }
    const std::uint32_t* Pixels() const { return mPixels.data(); }
    std::uint32_t& At(int x, int y) { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }
    std::uint32_t At(int x, int y) const { return mPixels[static_cast<std::size_t>(y) * mWidth + x]; }
    bool Monochrome() const { return mMonochrome; }
    void SetMonochrome(bool mono) { mMonochrome = mono; }

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint32_t> mPixels;
    bool mMonochrome = false;
};

// The bitmap resource `id` of the program (decoded from its embedded image); null when the
// program has none or it does not decode.
std::unique_ptr<Bitmap> LoadBitmapResource(int id);
// The icon resource `id` in the size nearest `size` (alpha kept); null when missing.
std::unique_ptr<Bitmap> LoadIconResource(int id, int size);

// Brushes. A brush is owned by whoever created it and must outlive the DCs it is selected
// into; the stock brushes live for the whole run.
class Brush {
public:
    static std::unique_ptr<Brush> CreateSolid(COLORREF colour);
    // Copies the pattern; it repeats every width x height pixels from the brush origin.
    static std::unique_ptr<Brush> CreatePattern(const Bitmap& pattern);

    bool IsNull() const { return mKind == Kind::Null; }
    bool IsPattern() const { return mKind == Kind::Pattern; }
    COLORREF Colour() const { return mColour; }
    const Bitmap& Pattern() const { return mPattern; }

private:
    friend Brush* GetStockBrush(int);
    enum class Kind { Solid, Pattern, Null };
    Kind mKind = Kind::Solid;
    COLORREF mColour = 0;
    Bitmap mPattern;
};

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
Brush* GetStockBrush(int which);

// Pens: solid lines one or more pixels wide, or none.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

class Font;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Stretch modes (every mode stretches by nearest pixel; the setting is kept for callers).
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Raster operations of the blits.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
inline constexpr std::uint32_t SRCPAINT = 0x00EE0086;   // OR
inline constexpr std::uint32_t SRCAND = 0x008800C6;     // AND
inline constexpr std::uint32_t SRCINVERT = 0x00660046;  // XOR
inline constexpr std::uint32_t PATCOPY = 0x00F00021;
inline constexpr std::uint32_t BLACKNESS = 0x00000042;
inline constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Region combination (Region.h) and clip results.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// A device context: a drawing target with its drawing state.
class DC {
public:
    // A DC over a bitmap (the memory DC with a bitmap selected). The bitmap must outlive it.
    explicit DC(Bitmap& target);
    // A DC over a window's client area (from BeginPaint or GetDrawContext); the window layer
    // marks what was drawn for presentation when the paint ends or the context is released.
    explicit DC(const wnd::DrawContext& context);
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    bool IsValid() const { return mPixels != nullptr; }
    // The window the DC draws into; null for a memory DC.
    HWND Window() const { return mWindow; }
    // The target's size in device units.
    SIZE Size() const { return mSize; }

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return mTextColour; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return mBkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return mBkMode; }
    int SetStretchBltMode(int mode);
    POINT SetBrushOrg(POINT origin);
    POINT GetBrushOrg() const { return mBrushOrigin; }
    Brush* SelectBrush(Brush* brush);
    Brush* GetBrush() const { return mBrush; }
    Pen SelectPen(const Pen& pen);
    const Pen& GetPen() const { return mPen; }
    const Font* SelectFont(const Font* font);
    const Font* GetFont() const { return mFont; }

    // Clipping, in device coordinates. Each answers the kind of the new clip region.
    int ExcludeClipRect(const RECT& r);
    int IntersectClipRect(const RECT& r);
    // Null restores the whole target.
    int SelectClipRgn(const Region* region);
    RECT GetClipBox() const;
    // Saves and restores the whole drawing state (clip included); restore pops one level.
    int SaveDC();
    bool RestoreDC();

    // Direct pixel access (device coordinates); CLR_INVALID outside the clip region.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF c);

    // The current position of MoveTo/LineTo.
    POINT MoveTo(int x, int y);
    void LineTo(int x, int y);

    // Internals used by the drawing functions of this layer.
    struct Target {
        std::uint32_t* pixels;
        int pitch;
        POINT origin;  // device (0, 0) in target pixels
    };
    const Target& Raw() const { return mTarget; }
    // The clip region in target pixels.
    const Region& ClipInTarget() const { return mClip; }
    // What the DC may read and draw at most, in target pixels (the bitmap, or the window's
    // visible client area).
    const RECT& BoundsInTarget() const { return mBounds; }

private:
    struct State {
        COLORREF text, bk;
        int bkMode, stretchMode;
        POINT brushOrigin;
        Brush* brush;
        Pen pen;
        const Font* font;
        Region clip;
        POINT position;
    };

    std::uint32_t* mPixels = nullptr;
    Target mTarget{};
    SIZE mSize;
    RECT mBounds{};  // the largest clip: the target area in target pixels
    HWND mWindow = nullptr;
    Region mClip;

    COLORREF mTextColour = 0;
    COLORREF mBkColour = RGB(255, 255, 255);
    int mBkMode = OPAQUE;
    int mStretchMode = BLACKONWHITE;
    POINT mBrushOrigin;
    Brush* mBrush;
    Pen mPen;
    const Font* mFont = nullptr;
    POINT mPosition;
    std::vector<State> mSaved;
};

// Filling and outlining ----------------------------------------------------------------------
void FillRect(DC& dc, const RECT& r, const Brush* brush);
void FillSolidRect(DC& dc, const RECT& r, COLORREF colour);
// The rectangle's one-pixel border in the brush.
void FrameRect(DC& dc, const RECT& r, const Brush* brush);
// Outline in the current pen, inside filled with the current brush (the original's Rectangle).
void Rectangle(DC& dc, const RECT& r);
// A one-pixel 3-D border: `topLeft` on the top and left sides, `bottomRight` on the others.
void Draw3dRect(DC& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// Fills the pattern of the current brush (PATCOPY), BLACKNESS or WHITENESS.
void PatBlt(DC& dc, int x, int y, int width, int height, std::uint32_t rop);

// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
// Fills the polygon (pixel centres inside it) with the current brush and outlines it with
// the current pen.
void Polygon(DC& dc, const POINT* points, int count, int fillMode = ALTERNATE);
// Filled circle or ellipse inside the rectangle, outlined with the pen (used by stock icons
// and radio buttons).
void Ellipse(DC& dc, const RECT& r);

// Blits -----------------------------------------------------------------------------------
// Copies (or combines, by `rop`) a width x height block from `src` at (sx, sy) to `dst` at
// (x, y). Parts of the source outside its target leave the destination unchanged.
void BitBlt(DC& dst, int x, int y, int width, int height, const DC& src, int sx, int sy, std::uint32_t rop);
void BitBlt(DC& dst, int x, int y, int width, int height, const Bitmap& src, int sx, int sy, std::uint32_t rop);
// Nearest-pixel stretch of the source rectangle over the destination rectangle.
void StretchBlt(DC& dst, int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                std::uint32_t rop);
// Copies, leaving the destination unchanged wherever the source has the key colour; the
// source rectangle is stretched over the destination by nearest pixel when the sizes differ.
void TransparentBlt(DC& dst, int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                    COLORREF key);
// Blends a bitmap that carries alpha in its top byte (icons) over the destination.
void AlphaBlend(DC& dst, int x, int y, const Bitmap& src);

}  // namespace gdi
