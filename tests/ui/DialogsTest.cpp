// The prompt, the progress window, the shade window and the hardware settings.

#include "app/App.h"
#include "ui/dialogs/HardwareSettings.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/PromptDlg.h"
#include "ui/dialogs/ShadeWin.h"
#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// Drives the prompt, the progress window, the shade, the hardware settings and the fatal error box
// with clicks, keys and messages, then checks the answer, the stored values and the state of the
// parent window. A modal dialog blocks its caller, so the tests install a hook first and act on
// the dialog from inside it; the modeless windows are worked directly, with their own pumping
// between steps. Hooks and handlers are global and hold references to locals of the test, so they
// must be replaced or cleared before those locals go. Visible keeps the order of the ids it is
// given, so expected lists must follow that order too.
std::vector<int> Visible(const dlg::Dialog& d, const std::vector<int>& ids) {
    std::vector<int> out;
    for (int id : ids) {
        if (IsWindowVisible(d.GetDlgItem(id))) out.push_back(id);
    }
    return out;
}

// Button 1 is the lone OK; the other ids belong to the combinations. Ascending order matters here,
// because the results of Visible are compared as whole vectors.
const std::vector<int> kPromptButtons = {1, 4250, 4251, 4252, 4253, 4254, 4255, 4256};

// ButtonsFor is compared in order as well as content, so OK/Cancel must answer {4256, 4251}, which
// is not ascending.
TEST(PromptTables, FlagsChooseButtonsAnswersAndIcons) {
    struct Row {
        unsigned flags;
        std::vector<int> buttons;
        int icon;
    };
    // The low bits choose the buttons and the next hex digit the icon: 0x24 is MB_YESNO (4) with
    // MB_ICONQUESTION (0x20). Sets without buttons of their own, such as 0x05 (retry/cancel), come
    // down to the single OK, and an absent or unknown icon, as in 0x50, to 32515.
    const Row rows[] = {
        {0x00, {1}, 32515},
        {wnd::MB_OK | wnd::MB_ICONERROR, {1}, 32513},
        {wnd::MB_OKCANCEL | wnd::MB_ICONQUESTION, {4256, 4251}, 32514},
        {0x02, {1}, 32515},  // abort/retry/ignore falls back to one OK
        {wnd::MB_YESNOCANCEL | wnd::MB_ICONWARNING, {4254, 4255, 4250}, 32515},
        {0x24, {4252, 4253}, 32514},
        {0x05 | wnd::MB_ICONINFORMATION, {1}, 32516},
        {0x50, {1}, 32515},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(PromptDlg::ButtonsFor(r.flags), r.buttons) << std::hex << r.flags;
        EXPECT_EQ(PromptDlg::IconFor(r.flags), r.icon) << std::hex << r.flags;
    }
    // Each combination has its own button ids, so several ids share an answer: Yes is 4252 in
    // yes/no and 4254 in yes/no/cancel, and both must give IDYES.
    const std::pair<int, int> answers[] = {{1, wnd::IDOK},     {4256, wnd::IDOK},  {4251, wnd::IDCANCEL}, {4250, wnd::IDCANCEL},
                                           {4252, wnd::IDYES}, {4254, wnd::IDYES}, {4253, wnd::IDNO},     {4255, wnd::IDNO}};
    for (auto [button, answer] : answers) EXPECT_EQ(PromptDlg::AnswerOf(button), answer) << button;
}

class PromptTest : public UiTest {
protected:
    // Runs a prompt with `act` on the shown dialog; answers what the prompt answered.
    int Run(unsigned flags, const std::function<void(dlg::Dialog&)>& act, int stringId = 1100,
            const std::string& argument = "x.tks") {
        // The hook has to be set before the prompt runs, since act can reach the dialog only from
        // within the modal call. Pumping first handles the messages still queued from showing it,
        // so keys sent by act find the dialog ready.
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            Pump();
            act(d);
        });
        PromptDlg prompt(nullptr, stringId, argument, flags);
        return prompt.Run();
    }
};

// Escape and the close box must answer IDCANCEL even though yes/no has no Cancel button; a caller
// that tests only for IDNO would miss these two ways out.
TEST_F(PromptTest, YesNoShowsExactlyItsButtonsAndAnswers) {
    struct Case {
        const char* name;
        std::function<void(dlg::Dialog&)> act;
        int answer;
    };
    const Case cases[] = {
        {"Enter takes the default, Yes", [](dlg::Dialog&) { Key(VK_RETURN); }, wnd::IDYES},
        {"a click on No", [](dlg::Dialog& d) { Click(d.GetDlgItem(4253)); }, wnd::IDNO},
        {"Escape", [](dlg::Dialog&) { Key(VK_ESCAPE); }, wnd::IDCANCEL},
        {"the close box",
         [](dlg::Dialog& d) {
             events::CloseRequested(d.GetHwnd());
             Pump();
         },
         wnd::IDCANCEL},
    };
    for (const Case& c : cases) {
        // The buttons are checked before each action, because afterwards the dialog has ended and
        // its items can no longer be asked.
        EXPECT_EQ(Run(0x24,
                      [&](dlg::Dialog& d) {
                          EXPECT_EQ(Visible(d, kPromptButtons), (std::vector<int>{4252, 4253}));
                          c.act(d);
                      }),
                  c.answer)
            << c.name;
    }
}

TEST_F(PromptTest, TheTextTheIconAndTheCaption) {
    // String 1100 takes the argument "x.tks" into its text. The focus is checked on button 1 just
    // before Enter is sent, as that is the button Enter has to press.
    EXPECT_EQ(Run(0, [](dlg::Dialog& d) {
                  EXPECT_EQ(Visible(d, kPromptButtons), std::vector<int>{1});
                  EXPECT_EQ(GetWindowText(d.GetHwnd()), "Tarnwick Studio");
                  EXPECT_EQ(GetWindowText(d.GetDlgItem(-1)), "Error opening x.tks");
                  HWND icon = d.GetDlgItem(4249);
                  EXPECT_TRUE(IsWindowVisible(icon));
                  EXPECT_NE(SendMessage(icon, dlg::STM_GETICON, 0, 0), 0);
                  EXPECT_EQ(GetFocus(), d.GetDlgItem(1));
                  Key(VK_RETURN);
              }),
              wnd::IDOK);
    EXPECT_EQ(Run(0x02, [](dlg::Dialog& d) {
                  EXPECT_EQ(Visible(d, kPromptButtons), std::vector<int>{1});
                  Click(d.GetDlgItem(1));
              }),
              wnd::IDOK);
    EXPECT_EQ(Run(wnd::MB_YESNOCANCEL, [](dlg::Dialog& d) { Click(d.GetDlgItem(4250)); }), wnd::IDCANCEL);
    EXPECT_EQ(Run(wnd::MB_OKCANCEL, [](dlg::Dialog& d) { Click(d.GetDlgItem(4256)); }), wnd::IDOK);
    // An unknown string gives an empty text.
    Run(0, [](dlg::Dialog& d) {
        EXPECT_EQ(GetWindowText(d.GetDlgItem(-1)), "");
        // Ends the dialog directly, since this run is only about the text; without it the modal
        // call would have no answer to return.
        d.EndDialog(wnd::IDOK);
    }, 99);
}

TEST_F(PromptTest, WithoutAnyoneToAnswerThePlatformBoxAnswers) {
    std::vector<std::string> boxes;
    // The lambda appends to the local vector, so the hook is replaced further down, before the
    // vector goes out of scope.
    SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned style) {
        boxes.push_back(caption + "|" + text + "|" + std::to_string(style));
        return wnd::IDNO;
    });
    // No modal hook is set in this test, so the question goes to the platform's message box. The
    // style arrives unchanged: MB_YESNO (4) plus MB_ICONQUESTION (32) is the 36 expected below.
    EXPECT_EQ(App::Prompt(3504, "Noon", wnd::MB_YESNO | wnd::MB_ICONQUESTION), wnd::IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Tarnwick Studio|File Noon is not a valid tarnwick.|36");
    // Abort/retry/ignore is a single OK there too.
    SetMessageBoxHook({});
    EXPECT_EQ(App::Prompt(1100, "", 0x02), wnd::IDOK);
}

// The parent window from the base fixture plays the main window, which a progress window disables
// while it is open and must enable again however it closes.
class ProgressTest : public ParentTest {};

TEST_F(ProgressTest, CancelSetsTheFlagClosesAtOnceAndGivesTheMainWindowBack) {
    // Starts as true on purpose: Open has to clear the flag, or a value left from an earlier run
    // would look like a cancel at once.
    bool cancel = true;
    ProgressDlg progress(parent);
    ASSERT_TRUE(progress.Open("Calculating shadows & lighting...", &cancel));
    EXPECT_FALSE(cancel);
    EXPECT_FALSE(IsWindowEnabled(parent));
    EXPECT_EQ(GetWindowText(progress.GetHwnd()), "Calculating shadows & lighting...");
    progress.Bar().SetRange(100);
    progress.Bar().SetPos(40);
    EXPECT_EQ(progress.Bar().Pos(), 40);
    // True means the application is still running, so the caller may go on with its work; the quit
    // test below covers false.
    EXPECT_TRUE(progress.PumpMessages());
    Click(progress.GetDlgItem(wnd::IDCANCEL));
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_TRUE(IsWindowEnabled(parent));

    bool second = false;
    {
        ProgressDlg other(parent);
        ASSERT_TRUE(other.Open("Busy", &second));
        Key(VK_ESCAPE);
        EXPECT_TRUE(second) << "Escape cancels too";
    }
    // The third way to close is destruction without a cancel. The flag must stay false there, so
    // that work that simply finished is not taken for work that was broken off, while the parent
    // is still enabled again.
    bool third = false;
    {
        ProgressDlg closing(parent);
        ASSERT_TRUE(closing.Open("Busy", &third));
        EXPECT_FALSE(IsWindowEnabled(parent));
    }
    EXPECT_FALSE(third);
    EXPECT_TRUE(IsWindowEnabled(parent)) << "destruction gives the main window back";
}

// The fill runs one image width past the position's share: at the end of the range it stops
// at the inside of the frame (3 pixels) instead of running over its right edge.
TEST_F(ProgressTest, AFullBarFillsItsInsideAndLeavesTheFrameAlone) {
    bool cancel = false;
    ProgressDlg progress(parent);
    ASSERT_TRUE(progress.Open("Busy", &cancel));
    progress.Bar().SetRange(100);
    progress.PumpMessages();
    const HWND bar = progress.Bar().GetHwnd();
    RECT client{};
    GetClientRect(bar, &client);
    // Reads a whole column from top to bottom, so a change in a single pixel of it is enough to
    // tell two readings apart.
    auto column = [&](int x) {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < client.bottom; ++y) pixels.push_back(ReadPixel(bar, x, y));
        return pixels;
    };
    // With a frame of 3 pixels, a client width of 200 has its frame in columns 197 to 199; right -
    // 4 is then 196, the last column inside, and right - 3 is 197, the first of the frame.
    const int lastInside = client.right - 4;
    const int frameEdge = client.right - 3;
    const std::vector<std::uint32_t> inside = column(lastInside);
    const std::vector<std::uint32_t> edge = column(frameEdge);
    progress.Bar().SetPos(100);
    // The bar limits how often it repaints, so the clock is moved past the longer limit of 500 ms;
    // otherwise the pixels could still be those of the old position.
    null::AdvanceTimeMs(600);
    progress.PumpMessages();
    EXPECT_NE(column(lastInside), inside) << "the fill reaches the end of the inside";
    EXPECT_EQ(column(frameEdge), edge) << "the frame's right edge is left as it was";
}

// PumpMessages may not swallow the quit: it answers false to stop the work, and WM_QUIT has to
// stay queued for the outer message loop, which ends the program on it. PM_NOREMOVE looks without
// taking it.
TEST_F(ProgressTest, PumpingStopsWhenTheApplicationQuitsAndLeavesTheQuitQueued) {
    bool cancel = false;
    ProgressDlg progress(parent);
    ASSERT_TRUE(progress.Open("Busy", &cancel));
    PostQuitMessage(5);
    EXPECT_FALSE(progress.PumpMessages());
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
}

TEST_F(ProgressTest, TheBarRepaintsAtMostEveryHundredMillisecondsWhileMoving) {
    bool cancel = false;
    ProgressDlg progress(parent);
    ASSERT_TRUE(progress.Open("Busy", &cancel));
    progress.Bar().SetRange(1000);
    progress.PumpMessages();
    // Read after the first pump, so that the paint from opening the window is not counted.
    const int before = progress.Bar().PaintCount();
    // One unit every 5 ms for a second.
    for (int i = 1; i <= 200; ++i) {
        null::AdvanceTimeMs(5);
        progress.Bar().SetPos(i);
        progress.PumpMessages();
    }
    // 200 steps of 5 ms make 1000 ms, which at one paint per 100 ms is 10; the upper bound of 11
    // leaves room for one more at the edge of the interval.
    const int moving = progress.Bar().PaintCount() - before;
    EXPECT_GE(moving, 5);
    EXPECT_LE(moving, 11);
    // Held still, at most every 500 ms.
    const int still = progress.Bar().PaintCount();
    // 100 steps of 10 ms are again 1000 ms, so a limit of 500 ms allows about 2 paints, with 3 as
    // the bound. At least one is needed, as the last move may have been held back by the shorter
    // limit.
    for (int i = 0; i < 100; ++i) {
        null::AdvanceTimeMs(10);
        progress.Bar().SetPos(200);
        progress.PumpMessages();
    }
    EXPECT_LE(progress.Bar().PaintCount() - still, 3);
    EXPECT_GE(progress.Bar().PaintCount() - still, 1) << "the last position is shown";
}

TEST_F(ParentTest, TheShadeIsAChequeredDimPictureThatNeverTakesTheActivation) {
    // The parent is painted in a known colour before the shade is created, because the snapshot is
    // compared with that colour.
    SetBackground(0xFFC86432u);
    InvalidateRect(parent, nullptr, true);
    Pump();
    ShadeWin shade(parent);
    shade.Create();
    ASSERT_NE(shade.GetHwnd(), nullptr);
    const gdi::Bitmap& snap = shade.Snapshot();
    RECT client{};
    GetClientRect(parent, &client);
    ASSERT_EQ(snap.Width(), client.right);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pixels with an odd x + y keep the parent's colour and the others turn black: (0,0)
            // is black, (1,0) is kept, (1,1) is black.
            const bool kept = (x + y) % 2 == 1;
            EXPECT_EQ(snap.At(x, y) & 0xFFFFFFu, kept ? 0xC86432u : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(GetActiveWindow(), parent);
    // 3 is MA_NOACTIVATE: a click on the shade does not activate it, and the message is not
    // discarded.
    EXPECT_EQ(SendMessage(shade.GetHwnd(), WM_MOUSEACTIVATE, 0, 0), 3);
    // The handle is copied first, since it is needed after the destruction of the parent has taken
    // the shade with it.
    HWND shadeHwnd = shade.GetHwnd();
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(shadeHwnd)) << "it goes with its owner";
}

TEST_F(UiTest, HardwareSettingsStoreTheirThreeValuesOnOkOnly) {
    // Each run builds a new dialog, so nothing passes from one run to the next except through the
    // profile.
    auto run = [&](const std::function<void(dlg::Dialog&)>& act) {
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            Pump();
            act(d);
        });
        HardwareSettings hw(nullptr);
        return hw.DoModal();
    };
    EXPECT_EQ(run([](dlg::Dialog& d) {
                  EXPECT_EQ(SendMessage(d.GetDlgItem(4099), dlg::BM_GETCHECK, 0, 0), 1);
                  EXPECT_EQ(SendMessage(d.GetDlgItem(4100), dlg::BM_GETCHECK, 0, 0), 1);
                  EXPECT_EQ(SendMessage(d.GetDlgItem(4265), dlg::BM_GETCHECK, 0, 0), 0);
                  Click(d.GetDlgItem(4099));
                  Key(VK_ESCAPE);
              }),
              wnd::IDCANCEL);
    // Escape after a change must leave all three keys unwritten, which also shows that the states
    // checked above were defaults and not stored values.
    for (const char* key : {"Coronas", "Gamma", "AntiAliasing"}) EXPECT_FALSE(Profile().HasValue("Settings", key)) << key;
    EXPECT_EQ(run([](dlg::Dialog& d) {
                  Click(d.GetDlgItem(4099));
                  Click(d.GetDlgItem(4265));
                  Click(d.GetDlgItem(1));
              }),
              wnd::IDOK);
    // OK writes all three values, Gamma too, although its box was not touched. The fallback of -1
    // tells a stored 0 from a missing key.
    EXPECT_EQ(Profile().GetInt("Settings", "Coronas", -1), 0);
    EXPECT_EQ(Profile().GetInt("Settings", "Gamma", -1), 1);
    EXPECT_EQ(Profile().GetInt("Settings", "AntiAliasing", -1), 1);
    // F1 does nothing: the dialog has no help topic.
    int helped = 0;
    dlg::SetHelpHandler([&](int) { ++helped; });
    run([](dlg::Dialog& d) {
        Key(VK_F1);
        d.EndDialog(wnd::IDCANCEL);
    });
    // The handler counts into a local variable, so it is removed before the test returns.
    dlg::SetHelpHandler({});
    EXPECT_EQ(helped, 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Fatal ends the process, so the whole scene runs in a child; with the threadsafe style the child
// runs the test again from its start, and the null platform is set up there. Exit code 3 marks a
// window that never was full screen, which fails the test instead of passing it for nothing.
TEST(FatalErrorBox, AFullScreenWindowGoesOutOfTheWayBeforeTheBoxShows) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            wnd::Init("null");
            const RECT desk = GetDesktopRect();
            HWND walk = CreateWindowEx(0, "", "walkthrough", WS_POPUP | WS_VISIBLE, desk.left, desk.top,
                                       RectWidth(desk), RectHeight(desk), nullptr, 0);
            if (!walk || !IsFullscreenDesktop(walk)) std::_Exit(3);
            SetMessageBoxHook([walk](const std::string& text, const std::string& caption, unsigned style) {
                // The window's state is read while the box is being shown and goes to stderr, the
                // only output the death test matches. Style 16 is MB_ICONERROR with a plain OK.
                std::fprintf(stderr, "box '%s' '%s' %u over: visible %d full screen %d\n", caption.c_str(),
                             text.c_str(), style, IsWindowVisible(walk) ? 1 : 0, IsFullscreenDesktop(walk) ? 1 : 0);
                return wnd::IDOK;
            });
            App::Fatal("Error opening %s", "x");
        },
        ::testing::ExitedWithCode(1), "box 'Error' 'Error opening x' 16 over: visible 0 full screen 0");
}

}  // namespace
}  // namespace uitest
