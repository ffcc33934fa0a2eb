/*
 * Builds a still, dimmed picture of a window's client area and shows it as a popup exactly over
 * that area. Create does all the drawing once, combining the window's pixels with a checkerboard;
 * WindowProc afterwards only copies the finished snapshot, so later changes in the main window do
 * not appear in it.
 */
#include "ui/dialogs/ShadeWin.h"

#include "app/App.h"
#include "platform/window/Paint.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

namespace {

constexpr const char* kClass = "TwShadeWin";
constexpr LRESULT MA_NOACTIVATE = 3;

// An 8 x 8 one-bit checkerboard: rows alternate 0x55 and 0xAA.
gdi::Bitmap Checkerboard() {
    gdi::Bitmap b(8, 8);
    for (int y = 0; y < 8; ++y) {
        const int row = (y % 2 == 0) ? 0x55 : 0xAA;
        // Bit 7 is the leftmost pixel: 0x55 is 01010101, so row 0 starts black, while row 1 with
        // 0xAA starts white.
        for (int x = 0; x < 8; ++x) b.At(x, y) = (row >> (7 - x)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    // A monochrome pattern is painted in the text and background colours of the target, which
    // Create uses below to fill with plain black.
    b.SetMonochrome(true);
    return b;
}

}  // namespace

ShadeWin::ShadeWin(HWND mainWindow) : mMain(mainWindow) { RegisterSkinClass(kClass, CS_HREDRAW | CS_VREDRAW); }

ShadeWin::~ShadeWin() = default;

void ShadeWin::Create() {
    RECT client{};
    GetClientRect(mMain, &client);
    POINT origin{0, 0};
    ClientToScreen(mMain, &origin);
    // A popup is placed in screen coordinates, so the client rectangle is moved by its origin on
    // the screen.
    const RECT screen = OffsetRect(client, origin.x, origin.y);
    if (!IsWindow(mMain) || !Window::Create(0, kClass, "", WS_POPUP, screen, mMain, 0)) {
        App::Fatal("Error creating ShadeWin");
        return;
    }
    const gdi::Bitmap pattern = Checkerboard();
    auto brush = gdi::Brush::CreatePattern(pattern);
    // A minimized window can have an empty client area; the bitmap still gets at least one pixel.
    mSnapshot = gdi::Bitmap(std::max(1, client.right), std::max(1, client.bottom));
    gdi::DC mem(mSnapshot);
    // Black and white squares, then the window's pixels kept only on the white ones.
    gdi::FillRect(mem, client, brush.get());
    DrawContext ctx = GetDrawContext(mMain);
    if (ctx.IsValid()) {
        gdi::DC window(ctx);
        gdi::BitBlt(mem, 0, 0, client.right, client.bottom, window, 0, 0, gdi::SRCAND);
        // The main window itself dims at once: black, then the kept pixels over it.
        window.SetTextColor(0);
        // With both colours black the checkerboard brush paints solid black, and OR-ing the
        // snapshot onto that leaves just the kept pixels.
        window.SetBkColor(0);
        window.SetBkMode(gdi::OPAQUE);
        gdi::FillRect(window, client, brush.get());
        gdi::BitBlt(window, 0, 0, client.right, client.bottom, mSnapshot, 0, 0, gdi::SRCPAINT);
        gdi::BitBlt(mem, 0, 0, client.right, client.bottom, window, 0, 0, gdi::SRCCOPY);
        ReleaseDrawContext(ctx);
    }
    // Shows the window without activating it, so the focus stays where it was.
    ShowWindow(GetHwnd(), SW_SHOWNA);
}

LRESULT ShadeWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(GetHwnd(), &ps) && ps.dc.IsValid()) {
                gdi::DC dc(ps.dc);
                gdi::BitBlt(dc, 0, 0, mSnapshot.Width(), mSnapshot.Height(), mSnapshot, 0, 0, gdi::SRCCOPY);
            }
            EndPaint(GetHwnd(), &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            // Claims the background as erased, because WM_PAINT covers it with the snapshot;
            // erasing first would flicker.
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return Default(msg, wParam, lParam);
    }
}
