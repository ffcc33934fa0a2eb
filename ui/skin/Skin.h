#pragma once

// The interface skin: the wood background aligned to the screen, grey shade masks that darken
// or lighten what lies under them (frames, grooves, wells) and the three-piece button faces;
// and the interface globals every skinned window uses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "ui/skin/SkinBitmap.h"

// A grey mask read from a bitmap resource; its green byte is the shade value.
struct ShadeMask {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // Loads resource `id`; false (and an empty mask, logged) when it does not load.
    bool Load(int resourceId);
};

struct ButtonFace {
    ButtonFace(int left, int middle, int right) : left(left), middle(middle), right(right) {}
    SkinBitmap left;
    SkinBitmap middle;  // one pixel wide, repeated
    SkinBitmap right;
};

// The masks of one frame by position: 0 top edge, 1 top-left, 2 left edge, 3 bottom-left,
// 4 bottom edge, 5 bottom-right, 6 right edge, 7 top-right.
using FrameMaskSet = std::vector<ShadeMask>;

class Skin {
public:
    Skin();
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Fills the rectangle with the wood, its origin at (-origin.x, -origin.y): pass the screen
    // position of the DC's device origin so the grain is continuous across windows.
    void FillBackground(gdi::DC& dc, const wnd::RECT& rect, wnd::POINT origin) const;
    // The answer to WM_CTLCOLOR* of a skinned dialog: the wood brush aligned to `window` with
    // black text on a transparent background for the dialog, static and message-box types; the
    // white stock brush (DC untouched) for the others.
    gdi::Brush* CtlColor(gdi::DC& dc, wnd::HWND window, int type) const;
    static void DrawSunkenBorder(gdi::DC& dc, const wnd::RECT& rect);

    // Shades the pixel buffer (rowLength x rowCount) under the mask placed with its top-left at
    // (x, y). Only the part of the mask inside the buffer is applied.
    static void ApplyMask(std::uint32_t* pixels, const ShadeMask& mask, int x, int y, int rowLength, int rowCount);
    static void ApplyMaskAcross(std::uint32_t* pixels, const ShadeMask& mask, int x, int y, int rowLength,
                                int rowCount, int count);
    static void ApplyMaskDown(std::uint32_t* pixels, const ShadeMask& mask, int x, int y, int rowLength,
                              int rowCount, int count);
    // The shaded value of one colour byte under mask value n.
    static int Shade(int colour, int n);

    // `origin` is the screen position of the DC's device origin, as for FillBackground.
    void DrawMasked(gdi::DC& dc, const ShadeMask& mask, wnd::POINT at, wnd::POINT origin) const;
    // Frame types: 0 a groove along the top, 1 a raised line along the top, 2 the whole frame.
    void DrawFrame(gdi::DC& dc, const wnd::RECT& rect, wnd::POINT origin, const FrameMaskSet& set, int type,
                   int corner, int edge) const;
    void DrawLargeFrame(gdi::DC& dc, const wnd::RECT& rect, wnd::POINT origin, int type) const;
    void DrawSmallFrame(gdi::DC& dc, const wnd::RECT& rect, wnd::POINT origin, int type) const;
    const ShadeMask* FindMask(int resourceId) const;
    // Shades the slider groove over what the DC already holds in the rectangle.
    void DrawTrack(gdi::DC& dc, const wnd::RECT& rect) const;

    // A button face with its caption; `background` 0 stands the face on the wood.
    void DrawButtonPressed(gdi::DC& dc, const wnd::RECT& rect, const std::string& caption, gdi::COLORREF background) const;
    void DrawButtonNormal(gdi::DC& dc, const wnd::RECT& rect, const std::string& caption, gdi::COLORREF background) const;
    void DrawButtonHot(gdi::DC& dc, const wnd::RECT& rect, const std::string& caption, gdi::COLORREF background) const;
    void DrawButtonDisabled(gdi::DC& dc, const wnd::RECT& rect, const std::string& caption, gdi::COLORREF background) const;
    void DrawButtonOn(gdi::DC& dc, const wnd::RECT& rect, const std::string& caption, gdi::COLORREF background) const;
    void DrawButtonFace(gdi::DC& dc, const wnd::RECT& rect, const std::string& caption, const ButtonFace& face,
                        gdi::COLORREF textColour, wnd::POINT captionOffset, gdi::COLORREF background) const;

    gdi::Brush* BackgroundBrush() const { return mBrush.get(); }
    const SkinBitmap& Background() const { return mBackground; }

private:
    SkinBitmap mBackground;
    std::unique_ptr<gdi::Brush> mBrush;
    FrameMaskSet mLargeFrame;
    FrameMaskSet mSmallFrame;
    std::vector<ShadeMask> mLoose;
    ShadeMask mTrackLeft, mTrackMiddle, mTrackRight;
    ButtonFace mPressed, mNormal, mHot, mDisabled, mOn;
};

// The screen position of a window's client origin (where FillBackground's origin comes from).
wnd::POINT ScreenOrigin(wnd::HWND hwnd);

// Interface globals, made by CreateInterface (the application's start-up) and freed by
// DestroyInterface.
extern Skin* gSkin;
extern const gdi::Font* gAppFont;  // 8-point "MS Shell Dlg"
extern gdi::COLORREF gTextColor;
extern gdi::COLORREF gDisabledTextColor;
extern int gLineHeight;  // text height of gAppFont
extern int gCharWidth;   // average character width and height of gAppFont
extern int gCharHeight;
extern const gdi::Bitmap* gSmallIcon;  // the program's 16-pixel icon

// Makes the interface globals and the skin when they do not exist yet; false when no font can
// be loaded (the skin is still made).
bool CreateInterface();
void DestroyInterface();
