#pragma once

// Painting. Every top-level window has a 32-bit pixel surface (0xAARRGGBB, top-down rows) the
// size of its client area; its child windows draw into the same surface at their place,
// clipped to their client area and their ancestors'. The drawing layer (platform/gdi) works
// on a DrawContext; the two helpers here are enough for windows that show a bitmap.
//
// A window gets WM_PAINT while it has an update region (InvalidateRect); BeginPaint sends
// WM_ERASEBKGND when an erase is owed and validates the window. The surface reaches the
// screen when the queue runs empty, or at once through UpdateWindow.

#include <cstdint>

#include "platform/window/WinTypes.h"

namespace wnd {

struct PixelSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels from one row to the next
};

// Where one window draws: its top-level's surface, the surface position of its client
// origin, and the clip rectangle in surface coordinates. Valid until the next message that
// could resize or destroy the window (in practice: within one handler).
struct DrawContext {
    HWND hwnd = nullptr;
    PixelSurface surface;
    POINT origin;
    RECT clip;
    bool IsValid() const { return surface.pixels != nullptr; }
};

struct PAINTSTRUCT {
    DrawContext dc;
    bool fErase = false;  // true when WM_ERASEBKGND answered 0 (the background is still owed)
    RECT rcPaint;         // client coordinates
};

bool BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// Adds a client rectangle (null: the whole client area) to the update region. Children that
// overlap it are invalidated too, since they share the surface.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
// The bounding rectangle of the update region; false when there is none.
bool GetUpdateRect(HWND hwnd, RECT* rect);
// Paints the window and its children now if they have update regions, and presents.
bool UpdateWindow(HWND hwnd);

// A context for drawing outside WM_PAINT (the class library's client DC). Invalid for a
// hidden window or one without a surface.
DrawContext GetDrawContext(HWND hwnd);
// A context over the whole window rectangle of a child window, border included (the window
// DC), with the window's top-left corner as its origin. A window whose client area is inset
// (WS_BORDER, WS_EX_CLIENTEDGE, WS_EX_STATICEDGE) gets WM_NCPAINT with such a context each time
// it is painted; DefWindowProc draws a plain border there.
DrawContext GetWindowDrawContext(HWND hwnd);
// Marks what was drawn through a context from GetDrawContext for presentation.
void ReleaseDrawContext(const DrawContext& dc);

// Fills a client rectangle with a colour.
void FillRect(const DrawContext& dc, const RECT& rect, std::uint32_t argb);
// Copies 32-bit pixels (0xAARRGGBB rows, `pitch` pixels apart) to client position (x, y),
// clipped; alpha is copied, not blended.
void DrawPixels(const DrawContext& dc, int x, int y, int width, int height,
                const std::uint32_t* pixels, int pitch);

// A pixel of the window's client area as it is in its surface (tests, screenshots); 0 when
// outside or without a surface.
std::uint32_t ReadPixel(HWND hwnd, int x, int y);

// Puts what was drawn into the top-level surface of the window on the screen now, without
// painting any window (the render device presents its frames this way, from inside a frame).
void PresentSurface(HWND hwnd);

// The render device presents some top-level windows itself; for those the surface is not
// copied to the screen. On by default.
void EnableSurfacePresentation(HWND topLevel, bool enable);

}  // namespace wnd
