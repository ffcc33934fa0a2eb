// The configure dialog and the prompt in real windows on a virtual X display: what reaches the
// screen is compared with reference pictures within a tolerance, and synthetic input drives
// them (SDL's own event queue in process; xdotool against the real program).
//
// TW_UPDATE_REFERENCES=1 writes the pictures taken as the new references (look at them before
// they are committed).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/App.h"
#include "app/DataStore.h"
#include "program/SaverSettings.h"
#include "platform/image/Image.h"
#include "platform/window/sdl/SdlTesting.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/dialogs/PromptDlg.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

testsupport::VirtualDisplay& Display() {
    static testsupport::VirtualDisplay display(kScreenWidth, kScreenHeight);
    return display;
}

std::string ReferencePath(const std::string& name) { return std::string(TW_SOURCE_DIR) + "/tests/ui/reference/" + name; }

bool Have(const char* program) { return access(program, X_OK) == 0; }

// The screen as the X server shows it (ImageMagick's import), cropped to `area`.
bool Screenshot(const RECT& area, img::Image& out, const std::string& display) {
    testsupport::TempDir dir;
    const std::string file = dir.File("screen.png");
    testsupport::ChildProcess import("/usr/bin/import", {"-window", "root", file}, {{"DISPLAY", display}});
    int code = -1;
    if (!import.Wait(20000, &code) || code != 0) return false;
    const std::string bytes = testsupport::ReadWholeFile(file);
    img::Image screen;
    if (!img::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), screen)) return false;
    out = img::Image(RectWidth(area), RectHeight(area));
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int sx = area.left + x, sy = area.top + y;
            out.At(x, y) = (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height) ? screen.At(sx, sy) : 0;
        }
    }
    return true;
}

// Compares with the reference: the same size, at most 1% of the pixels off by more than 48 in
// a channel, and a small mean difference (font rendering may differ a little between builds
// of FreeType; the layout, the wood and the faces may not).
void CompareWithReference(const img::Image& shot, const std::string& name) {
    const std::string path = ReferencePath(name);
    if (const char* update = std::getenv("TW_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        fs::create_directories(fs::path(path).parent_path());
        const auto png = img::EncodePng(shot, false);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        GTEST_SKIP() << "wrote the reference " << path;
    }
    const std::string bytes = testsupport::ReadWholeFile(path);
    img::Image ref;
    ASSERT_TRUE(img::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ref)) << path;
    ASSERT_EQ(shot.width, ref.width) << name;
    ASSERT_EQ(shot.height, ref.height) << name;
    long long off = 0, total = 0;
    for (std::size_t i = 0; i < shot.texels.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = std::abs(static_cast<int>((shot.texels[i] >> shift) & 0xFF) -
                                   static_cast<int>((ref.texels[i] >> shift) & 0xFF));
            worst = std::max(worst, d);
            total += d;
        }
        off += worst > 48;
    }
    const double pixels = static_cast<double>(shot.texels.size());
    EXPECT_LE(off / pixels, 0.01) << name << ": " << off << " pixels differ";
    EXPECT_LE(total / (pixels * 3), 3.0) << name;
}

class ScreenshotTest : public UiTest {
protected:
    void SetUp() override {
        if (!Display().Ok()) GTEST_SKIP() << "no Xvfb";
        if (!Have("/usr/bin/import")) GTEST_SKIP() << "no ImageMagick import";
        savedDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        setenv("DISPLAY", Display().Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_TRUE(wnd::Init("sdl"));
        if (VideoDriverName() != "x11") GTEST_SKIP() << "SDL's X11 driver is not available";
        profile::SetProfilesForTesting(profile::CreateMemoryProfile(), profile::CreateMemoryProfile());
        ASSERT_TRUE(CreateInterface());
        // The pointer out of the way, so that nothing shows its hover look.
        SetCursorPos(2, 2);
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        wnd::Shutdown();
        profile::ResetProfiles();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (savedDisplay.empty()) unsetenv("DISPLAY");
        else setenv("DISPLAY", savedDisplay.c_str(), 1);
    }

    // Dispatches until `done` or the time-out; false on the time-out.
    template <typename Fn>
    static bool PumpUntil(Fn done, int timeoutMs = 3000) {
        const std::uint64_t start = GetMessageClockMs();
        while (!done()) {
            if (GetMessageClockMs() - start > static_cast<std::uint64_t>(timeoutMs)) return false;
            DialogTest::Pump();
            WaitMessage(10);
        }
        return true;
    }
    // Lets painting, presentation and the hover timers settle.
    static void Settle() {
        const std::uint64_t start = GetMessageClockMs();
        PumpUntil([&] { return GetMessageClockMs() - start > 400; }, 1000);
    }
    static RECT ScreenRect(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    static void ClickWithSdl(HWND control) {
        HWND top = GetAncestor(control, GA_ROOT);
        const POINT p = CentreOf(control);
        wnd::sdl::PushMouseMotionEvent(top, p.x, p.y);
        wnd::sdl::PushMouseButtonEvent(top, p.x, p.y, 1, true);
        wnd::sdl::PushMouseButtonEvent(top, p.x, p.y, 1, false);
    }

    std::string savedDisplay;
};

TEST_F(ScreenshotTest, TheSettingsDialogLooksRightAndOkWritesTheValues) {
    DataStore empty;
    DataStore* saved = gDataStore;
    gDataStore = &empty;
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Settle();
        img::Image shot;
        ASSERT_TRUE(Screenshot(ScreenRect(d.GetHwnd()), shot, Display().Name()));
        CompareWithReference(shot, "settings.png");
        ClickWithSdl(d.GetDlgItem(1));
        EXPECT_TRUE(PumpUntil([&] { return d.Ended(); }));
    });
    SaverSettings settings(nullptr);
    const int answer = settings.DoModal();
    gDataStore = saved;
    if (IsSkipped()) return;
    EXPECT_EQ(answer, wnd::IDOK);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "ResX", -1), 640);
    EXPECT_EQ(profile::UserProfile().GetString("Settings", "Scene", ""), "Tranquil Garden Sunrise");
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "HWAccelAllowed", -1), 1);
}

TEST_F(ScreenshotTest, ThePromptLooksRightAndEscapeAnswersCancel) {
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Settle();
        img::Image shot;
        ASSERT_TRUE(Screenshot(ScreenRect(d.GetHwnd()), shot, Display().Name()));
        CompareWithReference(shot, "prompt.png");
        wnd::sdl::PushKeyEvent("Escape", true);
        wnd::sdl::PushKeyEvent("Escape", false);
        EXPECT_TRUE(PumpUntil([&] { return d.Ended(); }));
    });
    PromptDlg prompt(nullptr, 3501, "", wnd::MB_YESNOCANCEL | wnd::MB_ICONQUESTION);
    const int answer = prompt.Run();
    if (IsSkipped()) return;
    EXPECT_EQ(answer, wnd::IDCANCEL);
}

// The real program in configure mode, driven from outside through the X server.
class ConfigureModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Display().Ok()) GTEST_SKIP() << "no Xvfb";
        if (!Have("/usr/bin/xdotool")) GTEST_SKIP() << "no xdotool";
        base = dir.Path();
        fs::create_directories(base + "/data/default");
        fs::create_directories(base + "/config");
        fs::create_directories(base + "/run");
        env = {{"XDG_CONFIG_HOME", base + "/config"}, {"XDG_RUNTIME_DIR", base + "/run"},
               {"TW_SYSTEM_PROFILE", base + "/no-system.ini"}, {"TW_MESSAGE_BOX", ""},
               {"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", Display().Name()}};
    }
    std::string Settings() const {
        return testsupport::ReadWholeFile(base + "/config/Korvane/Tarnwick Screen Saver.ini");
    }
    // Starts `tarnwick /c`, finds its window, runs the xdotool commands in turn (the first acts
    // on the window found), and answers the program's exit code.
    int RunWith(const std::vector<std::vector<std::string>>& commands) {
        testsupport::ChildProcess program(testsupport::BinDir() + "/tarnwick", {"/c"}, env, base);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            std::vector<std::string> args;
            if (i == 0) args = {"search", "--sync", "--onlyvisible", "--name", "^Settings$"};
            args.insert(args.end(), commands[i].begin(), commands[i].end());
            testsupport::ChildProcess input("/usr/bin/xdotool", args, {{"DISPLAY", Display().Name()}});
            int code = -1;
            EXPECT_TRUE(input.Wait(20000, &code)) << "xdotool did not finish; the window did not appear?";
            EXPECT_EQ(code, 0) << args.back();
        }
        int exit = -1;
        if (!program.Wait(20000, &exit)) {
            program.Kill();
            ADD_FAILURE() << "the program did not end";
        }
        return exit;
    }
    // Where a control of the settings dialog lies in the window, in pixels.
    static POINT ControlCentre(int id) {
        const auto t = dlg::DialogTemplate::FromResource(2149);
        const gdi::Font* font = dlg::DialogFont(t->face, t->pointSize);
        const SIZE units = gdi::GetAverageCharSize(*font);
        const dlg::DialogItemTemplate* item = t->Item(id);
        const RECT r = dlg::MapDialogRect({item->x, item->y, item->x + item->cx, item->y + item->cy}, units);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    testsupport::TempDir dir;
    std::string base;
    std::map<std::string, std::string> env;
};

TEST_F(ConfigureModeTest, AClickOnOkWritesTheSevenValues) {
    const POINT ok = ControlCentre(1);
    EXPECT_EQ(RunWith({{"mousemove", "--window", "%1", std::to_string(ok.x), std::to_string(ok.y), "click", "1"}}), 0);
    const std::string ini = Settings();
    for (const char* line : {"ResX=640", "ResY=480", "Volume=100", "Wind=0", "Wildlife=1",
                             "Scene=\"Tranquil Garden Sunrise\"", "HWAccelAllowed=1"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
}

TEST_F(ConfigureModeTest, EscapeWritesNothing) {
    // Without a window manager the keyboard follows the pointer: it goes over the dialog first.
    EXPECT_EQ(RunWith({{"mousemove", "--window", "%1", "40", "40", "sleep", "0.3"}, {"key", "Escape"}}), 0);
    EXPECT_EQ(Settings(), "");
}

}  // namespace
}  // namespace uitest
