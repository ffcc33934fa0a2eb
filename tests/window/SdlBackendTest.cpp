// The SDL backend under SDL's offscreen driver: key translation and real SDL events reaching
// windows through the same routing as everything else.

#include <cstdlib>

#include "platform/window/Cursor.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/sdl/SdlTesting.h"
#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

// Runs a table of key names through VirtualKeyFromKeyName. A letter gives its upper-case code
// whichever case the name has ("z" gives 'Z'), and Return and Keypad Enter share VK_RETURN, but
// keypad digits stay apart from the top row ("0" gives '0', "Keypad 0" gives VK_NUMPAD0). An
// unknown name gives 0.
TEST(SdlKeys, KeyNamesMapToVirtualKeys) {
    struct Case { const char* name; int vk; };
    const Case cases[] = {
        {"Escape", VK_ESCAPE},  {"Return", VK_RETURN},     {"Keypad Enter", VK_RETURN}, {"Space", VK_SPACE},
        {"Tab", VK_TAB},        {"Backspace", VK_BACK},    {"Left", VK_LEFT},           {"Up", VK_UP},
        {"Right", VK_RIGHT},    {"Down", VK_DOWN},         {"PageUp", VK_PRIOR},        {"PageDown", VK_NEXT},
        {"Home", VK_HOME},      {"End", VK_END},           {"Insert", VK_INSERT},       {"Delete", VK_DELETE},
        {"Left Shift", VK_LSHIFT}, {"Right Ctrl", VK_RCONTROL}, {"Left Alt", VK_LMENU},  {"F1", VK_F1},
        {"F10", VK_F10},        {"F12", VK_F12},           {"F13", VK_F1 + 12},         {"A", 'A'},
        {"z", 'Z'},             {"0", '0'},                {"9", '9'},                  {"Keypad 0", VK_NUMPAD0},
        {"Keypad 4", VK_NUMPAD4}, {"Keypad +", VK_ADD},    {"Keypad -", VK_SUBTRACT},   {"Keypad *", VK_MULTIPLY},
        {"Keypad /", VK_DIVIDE}, {";", VK_OEM_1},          {"=", VK_OEM_PLUS},          {",", VK_OEM_COMMA},
        {"-", VK_OEM_MINUS},    {".", VK_OEM_PERIOD},      {"/", VK_OEM_2},             {"`", VK_OEM_3},
        {"[", VK_OEM_4},        {"\\", VK_OEM_5},          {"]", VK_OEM_6},             {"'", VK_OEM_7},
        {"CapsLock", VK_CAPITAL}, {"Pause", VK_PAUSE},     {"No such key", 0},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(sdl::VirtualKeyFromKeyName(c.name), c.vk) << c.name;
}

// An unknown backend name makes Init fail and leaves the layer uninitialised. Without an argument,
// the name comes from TW_WINDOW_BACKEND.
TEST(WindowBackend, ChosenByArgumentThenEnvironment) {
    EXPECT_FALSE(wnd::Init("nonsense"));
    EXPECT_FALSE(IsInitialised());
    setenv("TW_WINDOW_BACKEND", "null", 1);
    ASSERT_TRUE(wnd::Init());
    EXPECT_EQ(BackendName(), "null");
    EXPECT_FALSE(HasRealDisplay());
    EXPECT_TRUE(wnd::Init("sdl"));  // already running: unchanged
    EXPECT_EQ(BackendName(), "null");
    wnd::Shutdown();
    unsetenv("TW_WINDOW_BACKEND");
    EXPECT_FALSE(IsInitialised());
}

class SdlOffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver from this variable when video starts, so it must be set
        // before Init.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(wnd::Init("sdl"));
        // A skip here keeps the test body from running, but GoogleTest still calls TearDown.
        if (!CanCreateWindows()) GTEST_SKIP() << "SDL's offscreen driver is not available";
    }
    void TearDown() override { wnd::Shutdown(); }

    // Pumps until PeekMessage finds nothing more and returns the number dispatched.
    // TranslateMessage has to come before DispatchMessage is done with the key: it turns the
    // Escape key press into the WM_CHAR the first test looks for.
    int Drain() {
        int n = 0;
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            ++n;
        }
        return n;
    }

    // Procedures made by rec.Proc hold a pointer to this recorder, so it belongs to the fixture
    // and outlives the Shutdown in TearDown.
    Recorder rec;
};

TEST_F(SdlOffscreenTest, SdlEventsReachTheRightWindows) {
    EXPECT_FALSE(HasRealDisplay());
    EXPECT_EQ(VideoDriverName(), "offscreen");
    HWND top = CreateWindowEx(0, "", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 100, nullptr, 0);
    ASSERT_NE(top, nullptr);
    HWND child = CreateWindowEx(0, "", "", WS_CHILD | WS_VISIBLE, 20, 10, 50, 50, top, 0);
    SetWindowProc(top, rec.Proc("T"));
    SetWindowProc(child, rec.Proc("C"));
    EXPECT_EQ(GetActiveWindow(), top);
    // Key and wheel events carry no target child, so the focus decides that "C" gets them. The
    // drain and clear below drop the messages this causes.
    SetFocus(child);
    Drain();
    rec.Clear();

    // Positions are in the client area of top. The child covers x 20 to 70 and y 10 to 60, so (30,
    // 15) falls in it and arrives as (10, 5), while (150, 90) misses it and goes to "T".
    ASSERT_TRUE(sdl::PushMouseMotionEvent(top, 30, 15));
    ASSERT_TRUE(sdl::PushMouseButtonEvent(top, 30, 15, 1, true));
    ASSERT_TRUE(sdl::PushMouseButtonEvent(top, 150, 90, 3, false));
    ASSERT_TRUE(sdl::PushMouseWheelEvent(top, 2));
    ASSERT_TRUE(sdl::PushKeyEvent("Escape", true));
    ASSERT_TRUE(sdl::PushTextEvent("\xC3\xA9"));  // é
    Drain();

    ASSERT_NE(rec.Last(WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(rec.Last(WM_LBUTTONDOWN)->window, "C");
    EXPECT_EQ(rec.Last(WM_LBUTTONDOWN)->lParam, MAKELPARAM(10, 5));
    EXPECT_EQ(rec.Last(WM_RBUTTONUP)->window, "T");
    // Two wheel steps of 120 make 240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(rec.Last(WM_MOUSEWHEEL, "C")->wParam), 240);
    EXPECT_EQ(rec.Last(WM_KEYDOWN)->window, "C");
    EXPECT_EQ(rec.Last(WM_KEYDOWN)->wParam, static_cast<WPARAM>(VK_ESCAPE));
    std::vector<WPARAM> chars;
    for (const Received& r : rec.log) {
        if (r.msg == WM_CHAR) chars.push_back(r.wParam);
    }
    // 27 comes from translating the Escape key press. The two UTF-8 bytes of the text event arrive
    // as one character, 0xE9.
    EXPECT_EQ(chars, (std::vector<WPARAM>{27, 0xE9}));
}

TEST_F(SdlOffscreenTest, LosingTheFocusDeactivatesAfterAGracePeriod) {
    HWND top = CreateWindowEx(0, "", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0);
    ASSERT_NE(top, nullptr);
    SetWindowProc(top, rec.Proc("T"));
    ASSERT_TRUE(sdl::PushFocusEvent(top, false));
    Drain();
    EXPECT_EQ(GetActiveWindow(), top);  // another window of ours may be about to gain it
    // The deactivation comes with time, not with a message already queued, so the loop keeps
    // waiting and pumping. The limit of 2000 ms makes a missing deactivation fail the test instead
    // of hanging it.
    const std::uint64_t start = GetMessageClockMs();
    while (GetActiveWindow() && GetMessageClockMs() - start < 2000) {
        WaitMessage(50);
        Drain();
    }
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_NE(rec.Last(WM_ACTIVATEAPP), nullptr);
    EXPECT_EQ(rec.Last(WM_ACTIVATEAPP)->wParam, 0u);
    // Gaining the focus takes effect in a single drain, without the delay that losing it has.
    ASSERT_TRUE(sdl::PushFocusEvent(top, true));
    Drain();
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(SdlOffscreenTest, DesktopSizedPopupCoversTheDesktopAndPaintsReachTheWindow) {
    const RECT desk = GetDesktopRect();
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), RectHeight(desk));
    HWND cover = CreateWindowEx(WS_EX_TOPMOST, "", "", WS_POPUP | WS_VISIBLE, 0, 0, RectWidth(desk), RectHeight(desk),
                                nullptr, 0);
    ASSERT_NE(cover, nullptr);
    // A popup of the desktop's size counts as fullscreen without a call to SetFullscreenDesktop.
    EXPECT_TRUE(IsFullscreenDesktop(cover));
    DrawContext dc = GetDrawContext(cover);
    FillRect(dc, {0, 0, 10, 10}, 0xFF00FF00u);
    ReleaseDrawContext(dc);
    EXPECT_TRUE(UpdateWindow(cover));
    // The pixel at (5, 5) lies inside the 10 by 10 fill, so it shows that the drawing reached the
    // window.
    EXPECT_EQ(ReadPixel(cover, 5, 5), 0xFF00FF00u);

    HWND windowed = CreateWindowEx(0, "", "", WS_POPUP, 0, 0, 320, 200, nullptr, 0);
    ASSERT_TRUE(SetFullscreenDesktop(windowed, true));
    RECT r;
    GetClientRect(windowed, &r);
    EXPECT_EQ(RectWidth(r), RectWidth(desk));
    ASSERT_TRUE(SetFullscreenDesktop(windowed, false));
    GetClientRect(windowed, &r);
    // Leaving fullscreen brings back the 320 by 200 size the window was created with.
    EXPECT_EQ(r, (RECT{0, 0, 320, 200}));

    // Cursors work as objects even where the driver has none to show.
    HCURSOR wait = LoadSystemCursor(IDC_WAIT);
    SetCursor(wait);
    EXPECT_EQ(GetCursor(), wait);
}

}  // namespace
}  // namespace wndtest
