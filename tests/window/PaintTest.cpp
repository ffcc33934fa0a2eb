// Painting: update regions, WM_PAINT order, erasing, drawing into shared surfaces.

#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

class PaintTest : public WindowTest {
protected:
    // A window whose WM_PAINT fills its update area with one colour.
    HWND Painter(const std::string& name, HWND parent, RECT r, std::uint32_t colour) {
        HWND h = parent ? Child(name, parent, r) : Top(name, r, WS_POPUP | WS_VISIBLE);
        SetWindowProc(h, [this, name, colour, prev = rec.Proc(name)](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m != WM_PAINT) return prev(w, m, wp, lp);
            rec.log.push_back({name, m, wp, lp});
            PAINTSTRUCT ps;
            BeginPaint(w, &ps);
            RECT client;
            GetClientRect(w, &client);
            FillRect(ps.dc, client, colour);
            EndPaint(w, &ps);
            return 0;
        });
        return h;
    }
};

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndChildrenStayOnTop) {
    HWND top = Painter("T", nullptr, {0, 0, 100, 80}, 0xFF0000FFu);
    HWND child = Painter("C", top, {10, 10, 40, 30}, 0xFF00FF00u);
    HWND grand = Painter("G", child, {5, 5, 50, 50}, 0xFFFF0000u);  // partly outside its parent
    rec.Clear();
    Drain();
    EXPECT_EQ(rec.Who(WM_PAINT), (std::vector<std::string>{"T", "C", "G"}));
    EXPECT_EQ(ReadPixel(top, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(ReadPixel(top, 12, 12), 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(child, 6, 6), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(top, 39, 29), 0xFFFF0000u);  // the grandchild's last visible pixel
    EXPECT_EQ(ReadPixel(top, 45, 20), 0xFF0000FFu);  // clipped by the child's edge
    EXPECT_EQ(ReadPixel(grand, 40, 40), 0u);         // outside what can be seen

    // Repainting the parent repaints what lies over it too.
    rec.Clear();
    InvalidateRect(top, nullptr, true);
    Drain();
    EXPECT_EQ(rec.Who(WM_PAINT), (std::vector<std::string>{"T", "C", "G"}));
    EXPECT_EQ(ReadPixel(child, 6, 6), 0xFFFF0000u);

    // A child's own invalidation leaves its parent alone.
    rec.Clear();
    const RECT part{0, 0, 2, 2};
    InvalidateRect(child, &part, false);
    Drain();
    EXPECT_EQ(rec.Who(WM_PAINT), std::vector<std::string>{"C"});
}

TEST_F(PaintTest, HiddenAndMinimisedWindowsWaitWithTheirPaint) {
    HWND top = Painter("T", nullptr, {0, 0, 100, 80}, 0xFF000001u);
    HWND child = Painter("C", top, {0, 0, 10, 10}, 0xFF000002u);
    Drain();
    ShowWindow(child, SW_HIDE);
    Drain();  // the parent repaints where the child was
    InvalidateRect(child, nullptr, false);
    rec.Clear();
    Drain();
    EXPECT_TRUE(rec.Who(WM_PAINT).empty());
    RECT owed;
    EXPECT_TRUE(GetUpdateRect(child, &owed));
    EXPECT_EQ(owed, (RECT{0, 0, 10, 10}));
    ShowWindow(child, SW_SHOW);
    Drain();
    EXPECT_EQ(rec.Who(WM_PAINT), std::vector<std::string>{"C"});
    EXPECT_FALSE(GetUpdateRect(child, nullptr));

    // Painting at once waits too while an ancestor is hidden, and leaves the surface alone.
    HWND inner = Painter("I", child, {0, 0, 4, 4}, 0xFF000003u);
    Drain();
    ShowWindow(child, SW_HIDE);
    Drain();
    rec.Clear();
    InvalidateRect(inner, nullptr, false);
    EXPECT_TRUE(UpdateWindow(inner));
    EXPECT_TRUE(rec.Who(WM_PAINT).empty());
    EXPECT_EQ(ReadPixel(top, 1, 1), 0xFF000001u);
    ShowWindow(child, SW_SHOW);
    Drain();
    EXPECT_EQ(ReadPixel(top, 1, 1), 0xFF000003u);
}

TEST_F(PaintTest, DefaultEraseFillsTheClassBackgroundAndUpdateWindowPaintsNow) {
    WNDCLASS cls;
    cls.name = "test.black";
    cls.background = 0xFF000000u;
    ASSERT_TRUE(RegisterClass(cls));
    classes.push_back(cls.name);
    HWND top = Top("T", {0, 0, 64, 48}, WS_POPUP | WS_VISIBLE);
    HWND plain = Child("P", top, {0, 0, 10, 10});
    HWND black = CreateWindowEx(0, "test.black", "", WS_CHILD | WS_VISIBLE, 20, 20, 10, 10, top, 0);
    DrawContext dc = GetDrawContext(top);
    FillRect(dc, {0, 0, 64, 48}, 0xFFFFFFFFu);
    ReleaseDrawContext(dc);
    InvalidateRect(top, nullptr, true);
    ASSERT_TRUE(UpdateWindow(top));  // no message loop needed
    EXPECT_FALSE(GetUpdateRect(black, nullptr));
    EXPECT_EQ(ReadPixel(black, 5, 5), 0xFF000000u);
    EXPECT_EQ(ReadPixel(plain, 5, 5), 0xFFFFFFFFu);  // no background: left as it was
}

TEST_F(PaintTest, DrawPixelsClipsToTheClientArea) {
    HWND top = Top("T", {0, 0, 40, 40}, WS_POPUP | WS_VISIBLE);
    HWND child = Child("C", top, {10, 10, 20, 20});
    Drain();
    // A 4 x 4 image with distinct pixels, drawn hanging over the child's top-left corner.
    std::uint32_t image[16];
    for (int i = 0; i < 16; ++i) image[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    DrawContext dc = GetDrawContext(child);
    ASSERT_TRUE(dc.IsValid());
    DrawPixels(dc, -2, -1, 4, 4, image, 4);
    EXPECT_EQ(ReadPixel(child, 0, 0), 0xFF000000u | (1 * 4 + 2));
    EXPECT_EQ(ReadPixel(child, 1, 2), 0xFF000000u | (3 * 4 + 3));
    EXPECT_EQ(ReadPixel(top, 9, 9), 0xFF000000u);  // outside the child: untouched
    EXPECT_FALSE(GetDrawContext(Top("hidden")).IsValid());
}

TEST_F(PaintTest, ResizingAWindowAsksForAFullRepaint) {
    HWND top = Painter("T", nullptr, {0, 0, 30, 30}, 0xFF123456u);
    Drain();
    rec.Clear();
    MoveWindow(top, 0, 0, 60, 50, true);
    Drain();
    EXPECT_EQ(rec.Who(WM_PAINT), std::vector<std::string>{"T"});
    EXPECT_EQ(ReadPixel(top, 59, 49), 0xFF123456u);
}

}  // namespace
}  // namespace wndtest
