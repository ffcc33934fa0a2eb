// The art browser: the natural order of its names, and the dialog driven as a user drives it
// (clicks, double-clicks, the wheel, sizing) over a folder of the test's own.

#include <algorithm>
#include <functional>
#include <random>

#include "app/FramePlacement.h"
#include "platform/dialog/Controls.h"
#include "platform/profile/Profile.h"
#include "platform/window/Input.h"
#include "platform/window/WindowEvents.h"
#include "tests/ui/ThumbnailTestSupport.h"
#include "ui/art/ArtBrowser.h"
#include "ui/art/ArtThumbnails.h"
#include "ui/art/NaturalOrder.h"
#include "ui/skin/Skin.h"

namespace uitest {
namespace {

// Natural order ----------------------------------------------------------------------------------

TEST(NaturalOrderTest, NumbersCompareByValueAndTheRestWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"data\\rock\\rock2.ism", "data\\rock\\rock10.ism", -1},
        {"rock1", "rock2", -1},
        {"Rock10", "rock9", 1},
        {"rock", "rock1", -1},         // a name without digits among the numbered ones
        {"rock10", "rockery", -1},     // digits come before letters, as in plain text order
        {"boulder", "rock1", -1},
        {"ROCK2", "rock2", 0},         // the same name in other letters
        {"rock01", "rock1", -1},       // equal numbers: the leading zero first
        {"a2b7", "a2b10", -1},
        {"wall 9 brick", "wall 10 brick", -1},
        {"x99999999999999999999", "x100000000000000000000", -1},  // longer than any integer
        {"c:\\art\\z1.jpg", "d:\\other\\a1.jpg", 1},  // folders play no part
        {"stone.jpg", "stone.png", -1},  // one base name: the whole name decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " : " + c.b);
        const int got = NaturalCompare(c.a, c.b);
        EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.expected);
        const int back = NaturalCompare(c.b, c.a);
        EXPECT_EQ(back < 0 ? -1 : (back > 0 ? 1 : 0), -c.expected);
    }
}

// The order the browser was designed with compares trailing numbers only when both names end
// in digits, and else compares the text: a2 < a10 and a10 < a10b but a10b < a2, a cycle that
// leaves std::sort free to do anything. The order here is transitive over every triple.
TEST(NaturalOrderTest, IsAStrictWeakOrderOverAllSortsOfNames) {
    EXPECT_TRUE(NaturalLess("a2", "a10"));
    EXPECT_TRUE(NaturalLess("a10", "a10b"));
    EXPECT_TRUE(NaturalLess("a2", "a10b"));

    std::vector<std::string> names;
    const char* pieces[] = {"a", "A", "b", "0", "1", "2", "10", "01", "9", " ", "_", "-", "x"};
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i) {
        std::string name;
        const int parts = 1 + static_cast<int>(random() % 4);
        for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
        names.push_back(name);
    }
    const auto less = [](const std::string& a, const std::string& b) { return NaturalLess(a, b); };
    const auto same = [&](const std::string& a, const std::string& b) { return !less(a, b) && !less(b, a); };
    for (const std::string& a : names) {
        ASSERT_FALSE(less(a, a)) << a;
        for (const std::string& b : names) {
            if (less(a, b)) {
                ASSERT_FALSE(less(b, a)) << a << " / " << b;
            }
            for (const std::string& c : names) {
                if (less(a, b) && less(b, c)) {
                    ASSERT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
                }
                if (same(a, b) && same(b, c)) {
                    ASSERT_TRUE(same(a, c)) << a << " ~ " << b << " ~ " << c;
                }
            }
        }
    }
    SortNatural(names);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), less));
}

// The dialog ---------------------------------------------------------------------------------

class ArtBrowserTest : public ThumbnailTest {
protected:
    void SetUp() override {
        ThumbnailTest::SetUp();
        ASSERT_TRUE(CreateInterface());
        profile::SetProfilesForTesting(profile::CreateMemoryProfile(), profile::CreateMemoryProfile());
        fs::create_directories(dir.File("data/rocks"));
        for (const char* name : {"rock10", "rock2", "Rock1", "boulder", "rock3"}) {
            WriteImage(std::string("data/rocks/") + name + ".png");
        }
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        profile::ResetProfiles();
        ThumbnailTest::TearDown();
    }
    // Runs the browser with `drive` as the user; answers what DoModal answered.
    int Run(ArtBrowser& browser, const std::function<void(ArtBrowser&)>& drive) {
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            if (&d == &browser) drive(browser);
        });
        return browser.DoModal();
    }
    void Pump() { program.Pump(); }
    // Runs the grid's timer until every picture is taken.
    static void LoadAll(ArtThumbnails& grid) {
        for (int i = 0; i < 50 && grid.LoadedCount() < static_cast<int>(grid.Names().size()); ++i) grid.LoadSome();
    }
    // A press (twice: a double click) on a point of the grid's client area.
    static void ClickGrid(ArtBrowser& browser, wnd::POINT p, int clicks = 1) {
        wnd::HWND top = browser.GetHwnd();
        wnd::ClientToScreen(browser.Thumbnails()->GetHwnd(), &p);
        wnd::ScreenToClient(top, &p);
        wnd::events::MouseMove(top, p.x, p.y);
        for (int i = 1; i <= clicks; ++i) {
            wnd::events::MouseButtonEvent(top, p.x, p.y, wnd::events::MouseButton::Left, true, i);
            wnd::events::MouseButtonEvent(top, p.x, p.y, wnd::events::MouseButton::Left, false, i);
        }
    }
    static std::vector<std::string> BaseNames(const ArtThumbnails& grid) {
        std::vector<std::string> out;
        for (const std::string& n : grid.Names()) out.push_back(SplitPath(n).name);
        return out;
    }
};

TEST_F(ArtBrowserTest, TheFolderIsListedInNaturalOrderAndADoubleClickAnswersTheFile) {
    ArtBrowser browser(nullptr, kFileKindImage, "", "data\\rocks\\");
    const int answer = Run(browser, [&](ArtBrowser& b) {
        ArtThumbnails& grid = *b.Thumbnails();
        EXPECT_EQ(BaseNames(grid), (std::vector<std::string>{"boulder", "Rock1", "rock2", "rock3", "rock10"}));
        EXPECT_EQ(grid.Folder(), gBaseDir + "data\\rocks\\");
        EXPECT_EQ(grid.Selected(), -1);
        EXPECT_FALSE(wnd::IsWindowEnabled(b.GetDlgItem(wnd::IDOK)));
        // The pictures come a few at a time; the first tick takes at least one.
        EXPECT_EQ(grid.LoadedCount(), 0);
        EXPECT_GE(grid.LoadSome(), 1);
        LoadAll(grid);
        ASSERT_EQ(grid.LoadedCount(), 5);
        EXPECT_NE(grid.PictureAt(4)->GetBitmap(), nullptr);
        // Double-clicking empty space does nothing; double-clicking rock10 chooses it.
        const wnd::RECT last = grid.CellRect(4);
        ClickGrid(b, {last.left + 10, last.bottom + 20}, 2);
        Pump();
        EXPECT_FALSE(b.Ended());
        ClickGrid(b, {(last.left + last.right) / 2, (last.top + last.bottom) / 2}, 2);
        Pump();
    });
    EXPECT_EQ(answer, wnd::IDOK);
    EXPECT_EQ(browser.Selection(), "data\\rocks\\rock10.png");
    std::string chosen;
    dlg::SetModalHookForTesting([](dlg::Dialog& d) { d.EndDialog(wnd::IDCANCEL); });
    EXPECT_FALSE(BrowseArt(nullptr, kFileKindImage, "data\\rocks\\rock2.png", "data\\rocks\\", chosen));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(ArtBrowserTest, TheCurrentFileIsSelectedAndOkWithoutTouchingAnythingAnswersIt) {
    for (int i = 0; i < 40; ++i) WriteImage("data/rocks/pebble" + std::to_string(i) + ".png");
    std::string chosen;
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        auto& b = static_cast<ArtBrowser&>(d);
        ArtThumbnails& grid = *b.Thumbnails();
        ASSERT_GE(grid.Selected(), 0);
        EXPECT_EQ(grid.Names()[static_cast<std::size_t>(grid.Selected())], gBaseDir + "data\\rocks\\pebble33.png");
        // Scrolled to the page that holds it.
        const int perPage = grid.Columns() * grid.VisibleRows();
        EXPECT_EQ(grid.ScrollPosition(), std::min(grid.Selected() / perPage * grid.VisibleRows(),
                                                  grid.Rows() - grid.VisibleRows()));
        EXPECT_FALSE(wnd::IsRectEmpty(grid.CellRect(grid.Selected())));
        // The name as the caller spelt it.
        EXPECT_EQ(wnd::GetWindowText(b.GetDlgItem(ArtBrowser::kNameStatic)), gBaseDir + "data\\rocks\\PEBBLE33.png");
        EXPECT_TRUE(wnd::IsWindowEnabled(b.GetDlgItem(wnd::IDOK)));
        wnd::SendMessage(b.GetHwnd(), wnd::WM_COMMAND, wnd::MAKEWPARAM(wnd::IDOK, dlg::BN_CLICKED),
                         wnd::HandleToParam(b.GetDlgItem(wnd::IDOK)));
    });
    EXPECT_TRUE(BrowseArt(nullptr, kFileKindImage, "data\\rocks\\PEBBLE33.png", "data\\rocks\\", chosen));
    EXPECT_EQ(chosen, "data\\rocks\\PEBBLE33.png");
}

TEST_F(ArtBrowserTest, WithoutAFolderTheGridIsEmptyAndOkDoesNothingUntilANameIsChosen) {
    ArtBrowser browser(nullptr, kFileKindImage, "", "");
    const int answer = Run(browser, [&](ArtBrowser& b) {
        EXPECT_TRUE(b.Thumbnails()->Names().empty());
        EXPECT_FALSE(wnd::IsWindowEnabled(b.GetDlgItem(wnd::IDOK)));
        b.PressOK();
        Pump();
        EXPECT_FALSE(b.Ended());
        b.EndDialog(wnd::IDCANCEL);
    });
    EXPECT_EQ(answer, wnd::IDCANCEL);
}

TEST_F(ArtBrowserTest, TheGridScrollsByItsBarAndTheWheelAndReflowsWhenSized) {
    for (int i = 0; i < 40; ++i) WriteImage("data/rocks/pebble" + std::to_string(i) + ".png");
    ArtBrowser browser(nullptr, kFileKindImage, "", "data\\rocks\\");
    Run(browser, [&](ArtBrowser& b) {
        ArtThumbnails& grid = *b.Thumbnails();
        const int columns = grid.Columns();
        const int visible = grid.VisibleRows();
        ASSERT_GT(grid.Rows(), visible);
        dlg::SCROLLINFO info;
        info.fMask = dlg::SIF_ALL;
        ASSERT_TRUE(dlg::GetScrollInfo(grid.ScrollBar(), info));
        EXPECT_EQ(info.nMax, grid.Rows() - 1);
        EXPECT_EQ(info.nPage, static_cast<unsigned>(visible));
        EXPECT_EQ(grid.ScrollPosition(), 0);
        // The bar's arrow: one row. The wheel: three rows a notch, back up by the same.
        wnd::RECT bar{};
        wnd::GetWindowRect(grid.ScrollBar(), &bar);
        wnd::POINT arrow{(bar.left + bar.right) / 2, bar.bottom - 4};
        wnd::ScreenToClient(b.GetHwnd(), &arrow);
        wnd::events::MouseMove(b.GetHwnd(), arrow.x, arrow.y);
        wnd::events::MouseButtonEvent(b.GetHwnd(), arrow.x, arrow.y, wnd::events::MouseButton::Left, true);
        wnd::events::MouseButtonEvent(b.GetHwnd(), arrow.x, arrow.y, wnd::events::MouseButton::Left, false);
        Pump();
        EXPECT_EQ(grid.ScrollPosition(), 1);
        grid.Wheel(-wnd::WHEEL_DELTA);
        EXPECT_EQ(grid.ScrollPosition(), std::min(4, grid.Rows() - visible));
        wnd::SetFocus(grid.GetHwnd());
        wnd::events::MouseWheel(b.GetHwnd(), 2 * wnd::WHEEL_DELTA);
        Pump();
        EXPECT_EQ(grid.ScrollPosition(), 0);
        // The names the first row shows after scrolling one row.
        grid.Wheel(-wnd::WHEEL_DELTA / 3);
        EXPECT_EQ(grid.ScrollPosition(), 1);
        EXPECT_EQ(grid.CellAt({5, 5}), columns);

        // Narrower: fewer columns, more rows; never below 300 x 300.
        wnd::RECT r{};
        wnd::GetWindowRect(b.GetHwnd(), &r);
        wnd::MoveWindow(b.GetHwnd(), r.left, r.top, 3 * ArtThumbnails::kCellWidth + 40, wnd::RectHeight(r), true);
        Pump();
        EXPECT_LT(grid.Columns(), columns);
        EXPECT_EQ(grid.Rows(), (static_cast<int>(grid.Names().size()) + grid.Columns() - 1) / grid.Columns());
        wnd::MoveWindow(b.GetHwnd(), r.left, r.top, 120, 100, true);
        wnd::GetWindowRect(b.GetHwnd(), &r);
        EXPECT_EQ(wnd::RectWidth(r), ArtBrowser::kMinTrackSize);
        EXPECT_EQ(wnd::RectHeight(r), ArtBrowser::kMinTrackSize);
        // The buttons keep to the bottom right corner.
        wnd::RECT ok{};
        wnd::GetWindowRect(b.GetDlgItem(wnd::IDOK), &ok);
        EXPECT_EQ(r.right - ok.left, 110 * gCharWidth / 4);
        EXPECT_EQ(r.bottom - ok.top, 17 * gCharHeight / 8);
        b.EndDialog(wnd::IDCANCEL);
    });
}

TEST_F(ArtBrowserTest, TheDialogComesBackWhereItWasAndOnlyToAPlaceOnTheDesktop) {
    const wnd::RECT desktop = wnd::GetDesktopRect();
    const wnd::RECT moved{desktop.left + 30, desktop.top + 40, desktop.left + 30 + 500, desktop.top + 40 + 420};
    ArtBrowser first(nullptr, kFileKindImage, "", "data\\rocks\\");
    Run(first, [&](ArtBrowser& b) {
        wnd::MoveWindow(b.GetHwnd(), moved.left, moved.top, wnd::RectWidth(moved), wnd::RectHeight(moved), true);
        b.EndDialog(wnd::IDCANCEL);
    });
    const std::optional<FramePlacement> stored = FramePlacement::Load(ArtBrowser::kPlacementKey);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->normalPosition, moved);

    const auto openedAt = [&] {
        wnd::RECT at{};
        ArtBrowser again(nullptr, kFileKindImage, "", "data\\rocks\\");
        Run(again, [&](ArtBrowser& b) {
            wnd::GetWindowRect(b.GetHwnd(), &at);
            b.EndDialog(wnd::IDCANCEL);
        });
        return at;
    };
    EXPECT_EQ(openedAt(), moved);

    // A record from a screen that is not there, or one that does not decode, is not taken.
    FramePlacement away;
    away.normalPosition = {desktop.right + 100, desktop.bottom + 100, desktop.right + 600, desktop.bottom + 500};
    away.Store(ArtBrowser::kPlacementKey);
    wnd::RECT at = openedAt();
    EXPECT_FALSE(wnd::IsRectEmpty(wnd::IntersectRect(desktop, at)));
    EXPECT_NE(at.left, away.normalPosition.left);
    profile::UserProfile().WriteBinary("Settings", ArtBrowser::kPlacementKey, std::vector<std::uint8_t>(44, 0xFF));
    at = openedAt();
    EXPECT_FALSE(wnd::IsRectEmpty(wnd::IntersectRect(desktop, at)));
}

}  // namespace
}  // namespace uitest
