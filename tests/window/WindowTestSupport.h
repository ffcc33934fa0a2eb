#pragma once

// Shared pieces of the window-layer tests: a fixture on the in-memory backend and a recorder
// of the messages windows receive.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window/Display.h"
#include "platform/window/ForeignHost.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/null/NullBackend.h"
#include "tests/support/ChildProcess.h"

namespace wndtest {

using namespace wnd;

struct Received {
    std::string window;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every message of the windows whose procedures it made, in arrival order, then
// lets DefWindowProc have them.
class Recorder {
public:
    WNDPROC Proc(const std::string& name) {
        return [this, name](HWND h, UINT m, WPARAM w, LPARAM l) {
            log.push_back({name, m, w, l});
            return DefWindowProc(h, m, w, l);
        };
    }
    // The names of the windows that received `msg`, in order.
    std::vector<std::string> Who(UINT msg) const {
        std::vector<std::string> out;
        for (const Received& r : log) {
            if (r.msg == msg) out.push_back(r.window);
        }
        return out;
    }
    // The messages of interest, as "window:msg" texts, in order.
    std::vector<std::string> Sequence(const std::vector<UINT>& of) const {
        std::vector<std::string> out;
        for (const Received& r : log) {
            for (UINT m : of) {
                if (r.msg == m) out.push_back(r.window + ":" + std::to_string(m));
            }
        }
        return out;
    }
    const Received* Last(UINT msg, const std::string& window = "") const {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->msg == msg && (window.empty() || it->window == window)) return &*it;
        }
        return nullptr;
    }
    void Clear() { log.clear(); }

    std::vector<Received> log;
};

inline std::string Msg(const std::string& window, UINT msg) { return window + ":" + std::to_string(msg); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wnd::Init("null")); }
    void TearDown() override {
        wnd::SetMessageBoxHook({});
        wnd::Shutdown();
        for (const std::string& name : classes) UnregisterClass(name);
    }

    // A window class per window name, so that the recorder sees the creation messages too.
    std::string ClassFor(const std::string& name, UINT classStyle = 0) {
        WNDCLASS cls;
        cls.name = "test." + name;
        cls.style = classStyle;
        cls.proc = rec.Proc(name);
        if (RegisterClass(cls)) classes.push_back(cls.name);
        return cls.name;
    }
    // A top-level window whose messages the recorder sees.
    HWND Top(const std::string& name, RECT r = {100, 100, 500, 400}, std::uint32_t style = WS_OVERLAPPEDWINDOW,
             HWND owner = nullptr) {
        HWND h = CreateWindowEx(0, ClassFor(name), name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                owner, 0);
        EXPECT_NE(h, nullptr);
        return h;
    }
    HWND Child(const std::string& name, HWND parent, RECT r, int id = 0, std::uint32_t style = WS_CHILD | WS_VISIBLE,
               std::uint32_t exStyle = 0, UINT classStyle = 0) {
        HWND h = CreateWindowEx(exStyle, ClassFor(name, classStyle), name, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent, id);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Dispatches until the queue is empty (paints and due timers included); answers how many.
    int Drain(int limit = 1000) {
        int n = 0;
        MSG m;
        while (n < limit && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                lastQuit = static_cast<int>(m.wParam);
                continue;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
            ++n;
        }
        return n;
    }

    Recorder rec;
    std::vector<std::string> classes;
    int lastQuit = -1;
};

// Tests on SDL's X11 driver and a real X server: $DISPLAY, or a virtual display of the test
// program's own when there is none or when `privateDisplay` asks never to touch the user's
// desktop (its clipboard, say). Skipped where neither an X server nor SDL's X11 driver is.
class X11WindowTest : public ::testing::Test {
protected:
    explicit X11WindowTest(bool privateDisplay = false) : mPrivate(privateDisplay) {}
    void SetUp() override {
        const char* given = std::getenv("DISPLAY");
        if (given) mSavedDisplay = given;
        if (mPrivate || !given) {
            static testsupport::VirtualDisplay own;
            if (own.Ok()) setenv("DISPLAY", own.Name().c_str(), 1);
        }
        if (!foreignhost::Available()) GTEST_SKIP() << "no X display";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(wnd::Init("sdl"));
        if (VideoDriverName() != "x11") GTEST_SKIP() << "SDL's X11 driver is not available";
    }
    void TearDown() override {
        wnd::Shutdown();
        foreignhost::CloseAll();
        if (mSavedDisplay.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", mSavedDisplay.c_str(), 1);
        }
    }

private:
    bool mPrivate;
    std::string mSavedDisplay;
};

}  // namespace wndtest
