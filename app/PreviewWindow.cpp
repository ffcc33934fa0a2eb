/*
 * Shows one bitmap in a child window laid over the client area of a host's window. Create wraps
 * the host's window, registers the class and makes the child; from then on WindowProc answers
 * paint and close messages. The wrapper is not stored: the destructor finds it again as the
 * child's parent.
 */
#include "app/PreviewWindow.h"

#include "app/App.h"
#include "platform/res/ResImage.h"
#include "platform/window/Cursor.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/Paint.h"

namespace {

constexpr int kPreviewBitmap = 2168;
constexpr const char* kPreviewClass = "TarnwickPreview";

void RegisterPreviewClass() {
    wnd::WNDCLASS existing;
    // A class registered by an earlier preview is used again as it stands.
    if (wnd::GetClassInfo(kPreviewClass, &existing)) return;
    wnd::WNDCLASS cls;
    cls.name = kPreviewClass;
    cls.cursor = wnd::LoadSystemCursor(wnd::IDC_ARROW);
    // No background: the picture covers what it covers and the host's colour shows elsewhere.
    wnd::RegisterClass(cls);
}

}  // namespace

std::unique_ptr<PreviewWindow> PreviewWindow::Create(unsigned long hostWindowId) {
    wnd::HWND host = wnd::CreateWindowFromForeign(hostWindowId);
    if (!host) return nullptr;
    RegisterPreviewClass();
    wnd::RECT client;
    wnd::GetClientRect(host, &client);
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<PreviewWindow> preview(new PreviewWindow());
    // The child takes the client size the host has at this moment.
    if (!preview->Window::Create(0, kPreviewClass, "", wnd::WS_CHILD | wnd::WS_VISIBLE, client, host,
                                 0)) {
        // Without a child there is no parent link to find the wrapper by later, so it is released
        // here.
        wnd::DestroyWindow(host);
        return nullptr;
    }
    wnd::ShowWindow(preview->GetHwnd(), wnd::SW_SHOW);
    wnd::UpdateWindow(preview->GetHwnd());
    return preview;
}

// The parent has to be read before Destroy, while the child's handle can still lead to it.
// IsWindow covers a wrapper that went along with the child.
PreviewWindow::~PreviewWindow() {
    // The wrapper of the host's window goes with the preview; the host's window itself stays.
    wnd::HWND host = GetHwnd() ? wnd::GetParent(GetHwnd()) : nullptr;
    Destroy();
    if (host && wnd::IsWindow(host)) wnd::DestroyWindow(host);
}

bool PreviewWindow::Exists() const { return GetHwnd() && wnd::IsWindow(GetHwnd()); }

wnd::LRESULT PreviewWindow::WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    switch (msg) {
        case wnd::WM_PAINT:
            Paint();
            return 0;
        case wnd::WM_ERASEBKGND:
            return 1;  // the picture is the background
        // The main frame's close is posted, not sent, so it is handled later from the message
        // queue, after this window has been destroyed.
        case wnd::WM_CLOSE:
            if (gApp && gApp->HasMainFrameWindow()) gApp->PostCloseToMainFrameWindow();
            Destroy();
            return 0;
        default:
            return Default(msg, wParam, lParam);
    }
}

void PreviewWindow::Paint() {
    wnd::PAINTSTRUCT ps;
    if (!wnd::BeginPaint(GetHwnd(), &ps)) return;
    // Decoded at the first paint and shared by later ones. While decoding fails the pixels stay
    // empty, so each paint tries again and logs again.
    static res::Image picture;
    if (picture.pixels.empty() && !res::DecodeImage(res::BitmapData(kPreviewBitmap), picture)) {
        App::Log("PreviewWindow: bitmap %d could not be loaded", kPreviewBitmap);
    }
    if (!picture.pixels.empty()) {
        wnd::DrawPixels(ps.dc, 0, 0, picture.width, picture.height, picture.pixels.data(),
                        picture.width);
    }
    // Reached with or without a picture, because a successful BeginPaint must be matched by
    // EndPaint.
    wnd::EndPaint(GetHwnd(), &ps);
}
