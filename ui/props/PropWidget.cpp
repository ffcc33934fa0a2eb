/*
 * Gives property widgets their window, caption label, enabling and message routing, and paints
 * wood for windows that ask for it. A derived constructor calls CreateWidget first, since the
 * label and controls need its window as parent. Control notifications go through WindowProc to
 * OnCommand, and values go up through Report to the parent's OnControl under the widget's own id.
 */
#include "ui/props/PropWidget.h"

#include "app/App.h"
#include "platform/dialog/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Paint.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

// The overlay gets the same client rectangle and screen origin as the wood, so it can line up
// further wood with what is already there. A successful BeginPaint reaches EndPaint even when
// there is no skin or the area is empty.
void PaintOnWood(HWND hwnd, const PaintOver& over) {
    PAINTSTRUCT ps;
    if (!BeginPaint(hwnd, &ps)) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    if (ps.dc.IsValid() && gSkin && !IsRectEmpty(client)) {
        const POINT origin = ScreenOrigin(hwnd);
        gdi::DC dc(ps.dc);
        if (!over) {
            gSkin->FillBackground(dc, client, origin);
        } else {
            gdi::Bitmap offscreen(client.right, client.bottom);
            gdi::DC mem(offscreen);
            gSkin->FillBackground(mem, client, origin);
            over(mem, client, origin);
            gdi::BitBlt(dc, 0, 0, client.right, client.bottom, offscreen, 0, 0, gdi::SRCCOPY);
        }
    }
    EndPaint(hwnd, &ps);
}

bool PropWidget::CreateWidget(const char* className, const RECT& layoutRect, int width, int height,
                              const char* fatalText) {
    RegisterSkinClass(className, CS_HREDRAW | CS_VREDRAW);
    const HWND parentWindow = mParent ? mParent->GetWindow() : nullptr;
    // Only the left and top of the layout rectangle count: left 10 and top 5 with a size of 221 x
    // 16 give {10, 5, 231, 21}.
    const RECT rect{layoutRect.left, layoutRect.top, layoutRect.left + width, layoutRect.top + height};
    if (parentWindow && Window::Create(0, className, "", WS_CHILD | WS_VISIBLE, rect, parentWindow, mId)) return true;
    if (fatalText) App::Fatal("%s", fatalText);
    return false;
}

HWND PropWidget::CreateLabel(const char* placeholder, const std::string& label, int height) {
    dlg::RegisterStandardControls();
    mLabel = CreateWindowEx(0, "Static", placeholder, WS_CHILD | WS_VISIBLE | dlg::SS_LEFT | dlg::SS_CENTERIMAGE, 0, 0,
                            kLabelWidth, height, GetHwnd(), -1);
    if (mLabel) {
        SendMessage(mLabel, WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 0);
        if (!label.empty()) SetWindowText(mLabel, label);
    }
    return mLabel;
}

void PropWidget::Enable(bool enable) {
    EnableWindow(GetHwnd(), enable);
    // IsEnabled reads the main control's own flag, which disabling the parent window alone would
    // not change.
    for (HWND child : GetChildWindows(GetHwnd())) EnableWindow(child, enable);
}

bool PropWidget::IsEnabled() {
    const HWND main = MainControl();
    return main && IsWindowEnabled(main);
}

void PropWidget::Report(const std::string& text) {
    if (mParent) mParent->OnControl(mId, text, true);
}

LRESULT PropWidget::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            // Nothing of its own: the group's wood shows between the controls.
            PAINTSTRUCT ps;
            // The pair validates the update region; without it WM_PAINT would keep coming.
            if (BeginPaint(GetHwnd(), &ps)) EndPaint(GetHwnd(), &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), ParamToHandle(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX:
            if (gSkin && wParam) {
                auto* dc = reinterpret_cast<gdi::DC*>(wParam);
                // Control types follow the message order, so the difference is the type:
                // WM_CTLCOLORSTATIC gives 0x138 - 0x132 = 6, which is CTLCOLOR_STATIC.
                return reinterpret_cast<LRESULT>(
                    gSkin->CtlColor(*dc, ParamToHandle(lParam), static_cast<int>(msg - WM_CTLCOLORMSGBOX)));
            }
            break;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}
