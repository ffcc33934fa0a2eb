#pragma once

// Dialogs on the in-memory window backend: a fixture that starts it, and helpers that press
// keys and click controls the way a user's input arrives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/Dialog.h"
#include "platform/res/Resources.h"
#include "platform/window/Display.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/null/NullBackend.h"

namespace dlgtest {

using namespace wnd;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's compiled resources (dialog templates, images) are linked in.
        ASSERT_NE(res::LoadDialogResource(2144), nullptr);
        ASSERT_TRUE(wnd::Init("null"));
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        SetMessageBoxHook({});
        wnd::Shutdown();
    }

    // Dispatches every waiting message the way a dialog loop does.
    static int Pump(int limit = 2000) {
        int n = 0;
        MSG m;
        while (n < limit && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            if (!dlg::PreTranslateDialogMessage(&m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
            ++n;
        }
        return n;
    }
    static void Key(int vk) {
        events::Key(vk, true);
        Pump();
        events::Key(vk, false);
        Pump();
    }
    static void KeyWith(int modifier, int vk) {
        events::Key(modifier, true);
        Key(vk);
        events::Key(modifier, false);
        Pump();
    }
    static void Char(char32_t c) {
        events::Char(c);
        Pump();
    }
    // The centre of a control in its top-level window's client coordinates.
    static POINT CentreOf(HWND control) {
        RECT r{};
        GetClientRect(control, &r);
        POINT p{r.right / 2, r.bottom / 2};
        ClientToScreen(control, &p);
        HWND top = GetAncestor(control, GA_ROOT);
        ScreenToClient(top, &p);
        return p;
    }
    static void MouseAt(HWND top, POINT p) {
        events::MouseMove(top, p.x, p.y);
        Pump();
    }
    static void Press(HWND top, POINT p, bool down) {
        events::MouseButtonEvent(top, p.x, p.y, events::MouseButton::Left, down);
        Pump();
    }
    static void Click(HWND control) {
        HWND top = GetAncestor(control, GA_ROOT);
        const POINT p = CentreOf(control);
        MouseAt(top, p);
        Press(top, p, true);
        Press(top, p, false);
    }
};

// A top-level window standing in for a dialog: it records the WM_COMMAND, WM_HSCROLL and
// WM_VSCROLL its children send (a slider tells its id in the high word, a trackbar by its handle) and erases
// itself in one colour. The window layer must be running.
class RecordingParent {
public:
    struct Report {
        UINT msg;
        int id;
        int code;
        int position = 0;  // a scroll bar's thumb position (HIWORD of WM_VSCROLL)
    };
    explicit RecordingParent(RECT rect = {40, 30, 440, 330}) {
        dlg::RegisterStandardControls();
        WNDCLASS cls;
        cls.name = "test.recording.parent";
        cls.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND) reports.push_back({m, static_cast<int>(LOWORD(w)), static_cast<int>(HIWORD(w))});
            if (m == WM_HSCROLL) {
                const int id = l ? GetDlgCtrlID(ParamToHandle(l)) : static_cast<int>(HIWORD(w));
                reports.push_back({m, id, static_cast<int>(LOWORD(w))});
            }
            if (m == WM_VSCROLL) {
                const int id = l ? GetDlgCtrlID(ParamToHandle(l)) : 0;
                reports.push_back({m, id, static_cast<int>(LOWORD(w)), static_cast<int>(HIWORD(w))});
            }
            if (m == WM_ERASEBKGND) {
                if (const auto* ctx = reinterpret_cast<const DrawContext*>(w)) {
                    RECT r{};
                    GetClientRect(h, &r);
                    FillRect(*ctx, r, background);
                }
                return 1;
            }
            return DefWindowProc(h, m, w, l);
        };
        RegisterClass(cls);
        hwnd = CreateWindowEx(0, cls.name, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect.left, rect.top,
                              RectWidth(rect), RectHeight(rect), nullptr, 0);
    }
    ~RecordingParent() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        UnregisterClass("test.recording.parent");
    }
    std::vector<int> Codes(UINT msg, int id) const {
        std::vector<int> out;
        for (const Report& r : reports) {
            if (r.msg == msg && r.id == id) out.push_back(r.code);
        }
        return out;
    }
    int Count(UINT msg, int id) const { return static_cast<int>(Codes(msg, id).size()); }
    // A standard control on the parent.
    HWND Make(const char* cls, int id, std::uint32_t style, RECT r, const char* text = "") const {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, hwnd, id);
    }

    HWND hwnd = nullptr;
    std::uint32_t background = 0xFFFF00FFu;
    std::vector<Report> reports;
};

}  // namespace dlgtest
