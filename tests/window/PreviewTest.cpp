// Preview embedding: a window of ours inside another program's window, ending with it.

#include <cstdlib>

#include "platform/window/ForeignHost.h"
#include "tests/support/ChildProcess.h"
#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

using PreviewTest = WindowTest;

TEST_F(PreviewTest, WrapperTakesTheHostsSizeAndEndsWithIt) {
    null::AddForeignWindow(0x1234, 160, 120);
    HWND host = CreateWindowFromForeign(0x1234);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(IsForeignWindow(host));
    RECT client;
    ASSERT_TRUE(GetClientRect(host, &client));
    EXPECT_EQ(client, (RECT{0, 0, 160, 120}));
    HWND preview = Child("P", host, client);
    EXPECT_TRUE(IsWindowVisible(preview));
    Drain();
    EXPECT_EQ(CreateWindowFromForeign(0x999), nullptr);  // no such window

    rec.Clear();
    null::RemoveForeignWindow(0x1234);
    Drain();
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_EQ(rec.Sequence({WM_DESTROY, WM_NCDESTROY}),
              (std::vector<std::string>{Msg("P", WM_DESTROY), Msg("P", WM_NCDESTROY)}));
}

// The real thing: an X11 window of another client, SDL's X11 driver, and the host destroying
// its window while we draw into it. Uses $DISPLAY, or a virtual display of its own.
class X11PreviewTest : public X11WindowTest {
protected:
    // Pumps messages until `done` or about two seconds have passed; false on the time-out.
    template <typename Fn>
    bool PumpUntil(Fn done) {
        const std::uint64_t start = GetMessageClockMs();
        MSG m;
        while (!done()) {
            if (GetMessageClockMs() - start > 2000) return false;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
            WaitMessage(20);
        }
        return true;
    }
};

// A toolkit host fills its window with a widget of its own: the picture must still show
// above it, so it is read back through the host's window, children included.
TEST_F(X11PreviewTest, PreviewDrawsIntoTheHostAndEndsWhenItIsDestroyed) {
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "host covered by its own child" : "bare host");
        const unsigned long id = foreignhost::Create(160, 120, false, covered);
        ASSERT_NE(id, 0u);
        HWND host = CreateWindowFromForeign(id);
        ASSERT_NE(host, nullptr);
        RECT client;
        ASSERT_TRUE(GetClientRect(host, &client));
        EXPECT_EQ(client, (RECT{0, 0, 160, 120}));

        int destroyed = 0;
        HWND preview = CreateWindowEx(0, "", "", WS_CHILD | WS_VISIBLE, 0, 0, 160, 120, host, 0);
        ASSERT_NE(preview, nullptr);
        SetWindowProc(preview, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_DESTROY) ++destroyed;
            if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            FillRect(ps.dc, {0, 0, 160, 120}, 0xFFFF0000u);
            FillRect(ps.dc, {0, 0, 10, 10}, 0xFF0000FFu);
            EndPaint(h, &ps);
            return 0;
        });
        std::uint32_t rgb = 0;
        EXPECT_TRUE(PumpUntil([&] { return foreignhost::ReadPixel(id, 50, 50, &rgb) && rgb == 0xFF0000u; }))
            << std::hex << rgb;
        ASSERT_TRUE(foreignhost::ReadPixel(id, 5, 5, &rgb));
        EXPECT_EQ(rgb, 0x0000FFu);
        ASSERT_TRUE(foreignhost::ReadPixel(id, 159, 119, &rgb));
        EXPECT_EQ(rgb, 0xFF0000u) << "the picture does not reach the host's far corner";

        ASSERT_TRUE(foreignhost::Destroy(id));
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(host); }));
        EXPECT_FALSE(IsWindow(preview));
        EXPECT_EQ(destroyed, 1);
        // Painting and pumping on go on quietly after the host is gone.
        HWND other = CreateWindowEx(0, "", "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
        EXPECT_NE(other, nullptr);
        WaitMessage(50);
        DestroyWindow(other);
    }
}

TEST_F(X11PreviewTest, AHostThatTakesButtonPressesCanStillBeWrapped) {
    const unsigned long id = foreignhost::Create(64, 48, true);
    ASSERT_NE(id, 0u);
    HWND host = CreateWindowFromForeign(id);
    ASSERT_NE(host, nullptr);
    HWND preview = CreateWindowEx(0, "", "", WS_CHILD | WS_VISIBLE, 0, 0, 64, 48, host, 0);
    ASSERT_NE(preview, nullptr);
    PumpUntil([] { return false; });
    EXPECT_TRUE(IsWindow(host));
    ASSERT_TRUE(foreignhost::Destroy(id));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(preview); }));
}

TEST_F(X11PreviewTest, AnIdThatNamesNoWindowFailsWithoutHarm) {
    const unsigned long id = foreignhost::Create(20, 20);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(foreignhost::Destroy(id));
    EXPECT_EQ(CreateWindowFromForeign(id), nullptr);
    EXPECT_EQ(CreateWindowFromForeign(0x3FFFFFFF), nullptr);
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
}

}  // namespace
}  // namespace wndtest
