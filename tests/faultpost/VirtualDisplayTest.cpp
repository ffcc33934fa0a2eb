// Faultpost on a virtual X display: its two dialogs as they reach the screen, compared with
// reference pictures within a tolerance, and the whole road from a faulting saver to the
// report dialog that opens with the saver's title.
//
// TW_UPDATE_REFERENCES=1 writes the pictures taken as the new references (look at them before
// they are committed).

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "faultpost/ReportContentsDlg.h"
#include "faultpost/ReportDlg.h"
#include "platform/dialog/ListView.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/sdl/SdlTesting.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/faultpost/FaultpostTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace fptest {
namespace {

namespace fs = std::filesystem;
using namespace wnd;

testsupport::VirtualDisplay& Screen() {
    static testsupport::VirtualDisplay display(1024, 768);
    return display;
}

bool Installed(const char* program) { return access(program, X_OK) == 0; }

// The dialog tests' message pump and control geometry, for real windows.
struct DialogInput : dlgtest::DialogTest {
    using DialogTest::CentreOf;
    using DialogTest::Pump;
};

// Runs a helper program against the virtual display; its exit code, or -1 when it did not end.
int RunOnScreen(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 20000) {
    testsupport::ChildProcess child(program, args, {{"DISPLAY", Screen().Name()}});
    int code = -1;
    if (!child.Wait(timeoutMs, &code)) return -1;
    return code;
}

// What the X server shows inside `area`.
std::optional<img::Image> TakeShot(const RECT& area) {
    testsupport::TempDir dir;
    const std::string file = dir.File("screen.png");
    if (RunOnScreen("/usr/bin/import", {"-window", "root", file}) != 0) return std::nullopt;
    const std::string png = testsupport::ReadWholeFile(file);
    img::Image screen;
    if (!img::DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), screen)) return std::nullopt;
    img::Image shot(RectWidth(area), RectHeight(area));
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const int sx = area.left + x, sy = area.top + y;
            const bool on = sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height;
            shot.At(x, y) = on ? screen.At(sx, sy) : 0xFF000000u;
        }
    }
    return shot;
}

void WritePng(const img::Image& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = img::EncodePng(image, false);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The shot must have the reference's size; at most 1% of its pixels may be off by more than 48
// in a channel (text rendering differs slightly between FreeType builds; layout and colours
// may not), and the mean difference must stay small.
void ExpectLooksLikeReference(const img::Image& shot, const std::string& name) {
    const fs::path reference = fs::path(TW_SOURCE_DIR) / "tests/faultpost/reference" / name;
    const char* update = std::getenv("TW_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        fs::create_directories(reference.parent_path());
        WritePng(shot, reference.string());
        std::fprintf(stderr, "wrote %s\n", reference.c_str());
        return;
    }
    const std::string png = testsupport::ReadWholeFile(reference.string());
    img::Image expected;
    ASSERT_TRUE(img::DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), expected)) << reference;
    ASSERT_EQ(shot.width, expected.width) << name;
    ASSERT_EQ(shot.height, expected.height) << name;
    std::size_t far = 0;
    double sum = 0;
    for (std::size_t i = 0; i < shot.texels.size(); ++i) {
        int worst = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const int a = static_cast<int>((shot.texels[i] >> (8 * channel)) & 0xFF);
            const int b = static_cast<int>((expected.texels[i] >> (8 * channel)) & 0xFF);
            worst = std::max(worst, std::abs(a - b));
            sum += std::abs(a - b);
        }
        if (worst > 48) ++far;
    }
    const double pixels = static_cast<double>(shot.texels.size());
    const bool ok = far <= pixels / 100 && sum / (3 * pixels) <= 3.0;
    if (!ok) {
        const std::string actual = (fs::temp_directory_path() / ("faultpost-" + name)).string();
        WritePng(shot, actual);
        ADD_FAILURE() << name << ": " << far << " pixels differ, mean difference " << sum / (3 * pixels)
                      << "; the shot is " << actual;
    }
}

class FaultpostScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Screen().Ok()) GTEST_SKIP() << "no Xvfb";
        if (!Installed("/usr/bin/import")) GTEST_SKIP() << "no ImageMagick import";
        const char* display = std::getenv("DISPLAY");
        savedDisplay = display ? display : "";
        setenv("DISPLAY", Screen().Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(wnd::Init("sdl"));
        if (VideoDriverName() != "x11") GTEST_SKIP() << "SDL's X11 driver is not available";
        resources = std::make_unique<FaultpostResourcesScope>();
        SetCursorPos(2, 2);  // out of the way of every hover look
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        resources.reset();
        wnd::Shutdown();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (savedDisplay.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", savedDisplay.c_str(), 1);
    }

    // Dispatches messages for `ms` milliseconds, so that painting and presentation settle.
    static void Settle(int ms = 500) {
        const std::uint64_t until = GetMessageClockMs() + static_cast<std::uint64_t>(ms);
        while (GetMessageClockMs() < until) {
            DialogInput::Pump();
            WaitMessage(10);
        }
    }
    static RECT OnScreen(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    // A press of the left button through SDL's own queue, at a point of the window's client area.
    static void ClickAt(HWND top, POINT p, int clicks = 1) {
        sdl::PushMouseMotionEvent(top, p.x, p.y);
        sdl::PushMouseButtonEvent(top, p.x, p.y, 1, true, clicks);
        sdl::PushMouseButtonEvent(top, p.x, p.y, 1, false, clicks);
    }

    std::string savedDisplay;
    std::unique_ptr<FaultpostResourcesScope> resources;
};

TEST_F(FaultpostScreenTest, BothDialogsLookRight) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("ERRORLOG.TXT"), "Tarnwick crashed.\r\n");
    WriteFileOfSize(dir.File("CRASH.DMP"), 5000, true);
    ReportFolders folders{testsupport::BinDir(), dir.Path()};
    ReportDlg report(kCrashedName, folders);
    bool sawContents = false;
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Settle();
        const auto shot = TakeShot(OnScreen(d.GetHwnd()));
        ASSERT_TRUE(shot.has_value());
        if (auto* c = dynamic_cast<ReportContentsDlg*>(&d)) {
            // The dump of the crash file in the viewer, then Escape.
            HWND list = c->GetDlgItem(ReportContentsDlg::kListId);
            RECT row{};
            ASSERT_TRUE(dlg::ListView_GetRowRect(list, 1, &row));
            POINT p{150, (row.top + row.bottom) / 2};
            ClientToScreen(list, &p);
            ScreenToClient(c->GetHwnd(), &p);
            ClickAt(c->GetHwnd(), p, 1);
            ClickAt(c->GetHwnd(), p, 2);
            Settle();
            const auto withDump = TakeShot(OnScreen(d.GetHwnd()));
            ASSERT_TRUE(withDump.has_value());
            ExpectLooksLikeReference(*withDump, "contents.png");
            sdl::PushKeyEvent("Escape", true);
            sdl::PushKeyEvent("Escape", false);
            Settle(200);
            EXPECT_TRUE(c->Ended());
            sawContents = true;
            return;
        }
        ExpectLooksLikeReference(*shot, "report.png");
        ClickAt(d.GetHwnd(), DialogInput::CentreOf(d.GetDlgItem(ReportDlg::kLinkId)));
        Settle(300);
        if (!d.Ended()) d.EndDialog(IDCANCEL);
    });
    report.DoModal();
    EXPECT_TRUE(sawContents);
}

// A display stays reachable while short-lived clients come and go, each of them at times the
// only one (as a helper program that starts just as the program under test ends).
TEST(VirtualDisplay, ClientsComingAndGoingAllReachIt) {
    testsupport::VirtualDisplay display(640, 480);
    if (!display.Ok() || !Installed("/usr/bin/xdotool")) GTEST_SKIP() << "no Xvfb or xdotool";
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                testsupport::ChildProcess query("/usr/bin/xdotool", {"getmouselocation"}, {{"DISPLAY", display.Name()}});
                int code = -1;
                if (!query.Wait(20000, &code) || code != 0) ++refused;
            }
        });
    }
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(refused.load(), 0);
}

// The saver's own folder layout for one run: a base folder that the data store takes as its
// data folder, and private config and runtime folders.
class CrashToReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Screen().Ok()) GTEST_SKIP() << "no Xvfb";
        if (!Installed("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
        for (const char* program : {"tarnwick", "faultpost"}) {
            if (!fs::exists(testsupport::BinDir() + "/" + program)) GTEST_SKIP() << program << " is not built";
        }
        base = dir.Path();
        fs::create_directories(base + "/data/default");
        fs::create_directories(base + "/config");
        fs::create_directories(base + "/run");
    }
    // Waits until a visible window's name matches `pattern` (or the time is up).
    static bool WindowShows(const std::string& pattern, int timeoutMs = 20000) {
        return RunOnScreen("/usr/bin/xdotool", {"search", "--sync", "--onlyvisible", "--name", pattern}, timeoutMs) == 0;
    }
    static bool WindowGone(const std::string& pattern, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (RunOnScreen("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", pattern}) == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    testsupport::TempDir dir;
    std::string base;
};

TEST_F(CrashToReportTest, ASaverThatFaultsLeavesItsReportAndFaultpostOpensWithTheSaversTitle) {
    const std::map<std::string, std::string> env = {
        {"XDG_CONFIG_HOME", base + "/config"}, {"XDG_RUNTIME_DIR", base + "/run"},
        {"TW_SYSTEM_PROFILE", base + "/no-system.ini"}, {"TW_MESSAGE_BOX", ""}, {"TW_FAULTPOST", ""},
        {"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", Screen().Name()}};
    testsupport::ChildProcess saver(testsupport::BinDir() + "/tarnwick", {"/c"}, env, base);
    ASSERT_TRUE(saver.Started());
    ASSERT_TRUE(WindowShows("^Settings$")) << "the saver's settings did not appear";
    ASSERT_EQ(kill(saver.Pid(), SIGSEGV), 0);
    int code = -1;
    ASSERT_TRUE(saver.Wait(20000, &code)) << "the saver did not end after the fault";

    const std::string errorLog = testsupport::ReadWholeFile(base + "/ERRORLOG.TXT");
    EXPECT_NE(errorLog.find("Exception handler called in"), std::string::npos) << errorLog.substr(0, 400);
    EXPECT_EQ(testsupport::ReadWholeFile(base + "/CRASH.DMP").substr(0, 4), "MDMP");

    // Faultpost, started by the crash handler in the base folder, has the saver's title and
    // has made the archive of the two crash files there.
    ASSERT_TRUE(WindowShows("^Tarnwick Screen Saver$")) << "Faultpost did not open with the saver's title";
    EXPECT_EQ(ZipEntries(base + "/tarnwick.zip").value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"ERRORLOG.TXT", "CRASH.DMP"}));

    // Without a window manager the keyboard follows the pointer: over the dialog, then Escape.
    // The key goes through the pointer on its own: chained to the search, xdotool would send it
    // to every window the search listed, and a window of the ended saver that the server has
    // not yet taken down makes it stop with BadWindow before Faultpost gets the key.
    RunOnScreen("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Tarnwick Screen Saver$", "mousemove",
                                     "--window", "%1", "40", "40", "sleep", "0.3"});
    RunOnScreen("/usr/bin/xdotool", {"key", "Escape"});
    const bool closed = WindowGone("^Tarnwick Screen Saver$", 10000);
    if (!closed) {
        RunOnScreen("/usr/bin/xdotool", {"search", "--name", "^Tarnwick Screen Saver$", "windowkill"});
    }
    EXPECT_TRUE(closed) << "Escape did not close Faultpost";
}

}  // namespace
}  // namespace fptest
