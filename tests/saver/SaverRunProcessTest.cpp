// The saver as a user runs it: the real program in saver mode over packages made from the
// build's data, on SDL's offscreen driver or, where the mouse must move, on a virtual display.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/image/Image.h"
#include "tests/saver/SaverTestSupport.h"

namespace savertest {
namespace {

using testsupport::ChildProcess;

constexpr const char* kDefault = "Tranquil Garden Sunrise";

class SaverRunProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(SaverBase::StagedData()) + "/" + kDefault + ".bin")) {
            GTEST_SKIP() << "the build staged no realtime data for the default scene";
        }
    }

    // Waits until the log holds `line` (true) or the program ended or the time ran out.
    bool WaitForLog(ChildProcess& program, const std::string& line, int timeoutMs = 30000) {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            if (saver.Log().find(line) != std::string::npos) return true;
            int code = 0;
            if (program.Wait(100, &code)) return saver.Log().find(line) != std::string::npos;
        }
        return false;
    }
    int RunToEnd(const std::vector<std::string>& args) {
        ChildProcess p(SaverBase::Program(), args, saver.env, saver.base);
        int code = -1;
        EXPECT_TRUE(p.Wait(60000, &code)) << "the program did not end";
        return code;
    }
    // The scene of the "Loading data\%s.bin" line.
    std::string LoadedScene() const {
        const std::string log = saver.Log();
        const std::string mark = "Loading data\\";
        const size_t at = log.find(mark);
        if (at == std::string::npos) return "";
        const size_t end = log.find(".bin", at);
        return log.substr(at + mark.size(), end - at - mark.size());
    }

    // The program goes to the virtual display, where xdotool can move its mouse and press its
    // keys; false without Xvfb or xdotool (the test then skips).
    bool UseVirtualDisplay() {
        display = std::make_unique<testsupport::VirtualDisplay>(1024, 768);
        if (!display->Ok() || std::system("command -v xdotool >/dev/null 2>&1") != 0) return false;
        saver.env["SDL_VIDEODRIVER"] = "x11";
        saver.env["DISPLAY"] = display->Name();
        return true;
    }
    int Xdotool(const std::string& commands) {
        return std::system(("DISPLAY=" + display->Name() + " xdotool " + commands).c_str());
    }
    // See savertest::WaitForDrawnFrame; keys are then held for a few of the walkthrough's
    // frames: a slow build draws a handful a second.
    bool WaitForDrawnFrame(int timeoutMs = 60000) { return savertest::WaitForDrawnFrame(*display, timeoutMs); }
    // White texels in the screen's lower left corner, where the frame rate is written: "%.1f fps"
    // at (10, height - 20) of the picture, scaled to the 1024 x 768 screen, within the lowest 60
    // rows and the first 160 columns.
    static int WhiteInCorner(const img::Image& screen) {
        int white = 0;
        for (int y = screen.height - 60; y < screen.height; ++y) {
            for (int x = 0; x < 160; ++x) {
                const std::uint32_t p = screen.At(x, y);
                white += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
            }
        }
        return white;
    }
    // The crash-test key: Ctrl+Shift+A+F1, each held over a few frames.
    int PressCrashTestKey() {
        return Xdotool("keydown ctrl keydown shift keydown a sleep 0.4 keydown F1 sleep 0.4 keyup F1 keyup a keyup shift "
                       "keyup ctrl");
    }

    SaverBase saver;
    std::unique_ptr<testsupport::VirtualDisplay> display;
};

// One run of the default scene checks what a run without the words shows: the walkthrough goes
// on through the crash-test key, the corner holds no frame rate, and a touch of the mouse ends it.
TEST_F(SaverRunProcessTest, TheDefaultSceneRunsUntilTheMouseMovesWithoutCrashKeyOrFrameRate) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));

    ChildProcess program(SaverBase::Program(), {"/s"}, saver.env, saver.base);
    ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
    ASSERT_TRUE(WaitForDrawnFrame()) << saver.Log();
    const auto drawn = std::chrono::steady_clock::now();
    // Without "/crashtest" the key does nothing; without "/fps" two seconds of frames write no
    // rate into the corner.
    ASSERT_EQ(PressCrashTestKey(), 0);
    std::this_thread::sleep_until(drawn + std::chrono::seconds(2));
    img::Image screen;
    if (display->Capture(screen)) {
        EXPECT_EQ(WhiteInCorner(screen), 0);
    }

    // The walkthrough measures the movement between its frames, and a slow build on a busy
    // machine draws few: the user goes on moving the mouse until the saver ends, within a bound.
    int code = -1;
    bool ended = false;
    for (int attempt = 0; attempt < 15 && !ended; ++attempt) {
        const char* move = attempt % 2 ? "mousemove 400 300 sleep 0.3 mousemove 40 40"
                                       : "mousemove 40 40 sleep 0.3 mousemove 400 300";
        ASSERT_EQ(Xdotool(move), 0);
        ended = program.Wait(2000, &code);
    }
    ASSERT_TRUE(ended) << "the saver outlived the mouse movement\n" << saver.Log();
    EXPECT_EQ(code, 0);

    const std::string log = saver.Log();
    EXPECT_EQ(log.find("CrashTest: Forcing a crash"), std::string::npos) << log;
    size_t at = log.find(std::string("Loading data\\") + kDefault + ".bin");
    for (const char* line : {"*** Starting Realtime ***", "*** Stopping Realtime ***", "Force-closing screensaver"}) {
        const size_t next = FindAfter(log, line, at);
        EXPECT_NE(next, std::string::npos) << "'" << line << "' missing or out of order\n" << log;
        at = next;
    }
    EXPECT_NE(log.find("Hardware renderer: Creating device."), std::string::npos) << log;
    EXPECT_NE(log.find("RealtimeWin: Setting size to"), std::string::npos) << log;
}

TEST_F(SaverRunProcessTest, F5SavesTheFrameWhereTheDialogSaysAndTheSaverGoesOn) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    saver.env["TW_MESSAGE_BOX"] = "";  // somebody answers the dialog
    ChildProcess program(SaverBase::Program(), {"/s"}, saver.env, saver.base);
    ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
    ASSERT_TRUE(WaitForDrawnFrame()) << saver.Log();
    const std::string folder = saver.base + "/Screen Shots";
    // Each time: F5, then the keys once the save dialog has come (a bounded wait for it).
    auto answerDialog = [&](const std::string& keys) {
        return Xdotool("keydown F5 sleep 0.4 keyup F5") == 0 &&
               std::system(("DISPLAY=" + display->Name() + " timeout 20 xdotool search --sync --name 'Save As'"
                            " >/dev/null")
                               .c_str()) == 0 &&
               Xdotool("sleep 0.5 " + keys) == 0;
    };

    ASSERT_TRUE(answerDialog("key Escape")) << saver.Log();
    // Escape has been answered once the dialog is gone.
    bool gone = false;
    for (int waited = 0; waited < 20000 && !gone; waited += 100) {
        gone = std::system(("DISPLAY=" + display->Name() + " xdotool search --name 'Save As' >/dev/null").c_str()) != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(gone) << "Escape did not close the dialog\n" << saver.Log();
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the dialog makes its start folder";
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "Escape wrote a picture";

    ASSERT_TRUE(answerDialog("type garden")) << saver.Log();
    ASSERT_EQ(Xdotool("key Return"), 0);
    // The picture, once it is whole.
    const std::string shot = folder + "/garden.bmp";
    img::Image picture;
    bool decoded = false;
    for (int waited = 0; waited < 15000 && !decoded; waited += 100) {
        const std::string bytes = testsupport::ReadWholeFile(shot);
        decoded = img::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), picture);
        if (!decoded) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(decoded) << "no screen shot at " << shot << "\n" << saver.Log();
    EXPECT_GE(picture.width, 640);
    EXPECT_GE(picture.height, 480);
    // The scene, not a blank frame: the sky at the top differs from the ground at the bottom.
    const auto sky = MeanOfRows(picture, 0, picture.height / 10);
    const auto ground = MeanOfRows(picture, picture.height * 9 / 10, picture.height);
    EXPECT_GT(std::abs(sky[2] - ground[2]) + std::abs(sky[0] - ground[0]), 60.0)
        << "sky " << sky[0] << "," << sky[1] << "," << sky[2] << " ground " << ground[0] << "," << ground[1] << ","
        << ground[2];

    // Back in full screen, and the saver still ends on a movement of the mouse.
    int code = -1;
    EXPECT_FALSE(program.Wait(1000, &code)) << "the saver ended after the screen shot\n" << saver.Log();
    ASSERT_EQ(Xdotool("mousemove 40 40 sleep 0.3 mousemove 400 300"), 0);
    ASSERT_TRUE(program.Wait(30000, &code)) << "the saver outlived the mouse movement\n" << saver.Log();
    EXPECT_EQ(code, 0);
    const std::string log = saver.Log();
    const size_t back = log.rfind("Setting fullscreen mode");
    EXPECT_NE(back, std::string::npos) << log;
    EXPECT_NE(FindAfter(log, "*** Stopping Realtime ***", back), std::string::npos) << log;
}

// (Without the word the key does nothing: see the default scene's run.)
TEST_F(SaverRunProcessTest, TheCrashTestKeyCrashesWithTheCrashTestWord) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    ChildProcess program(SaverBase::Program(), {"/s", "/crashtest"}, saver.env, saver.base);
    ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
    ASSERT_TRUE(WaitForDrawnFrame()) << saver.Log();
    ASSERT_EQ(PressCrashTestKey(), 0);
    int code = -1;
    const bool ended = program.Wait(40000, &code);
    if (!ended) program.Kill();
    const std::string log = saver.Log();
    EXPECT_NE(log.find("CrashTest: Forcing a crash"), std::string::npos) << log;
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 128 + 11) << log;
    EXPECT_TRUE(std::filesystem::exists(saver.base + "/ERRORLOG.TXT"));
}

// The frame rate in the lower left corner, on both devices, through the program's own start-up
// (which installs the text drawing). (Without the word the corner shows only the dark ground:
// see the default scene's run.)
TEST_F(SaverRunProcessTest, TheFpsWordShowsTheFrameRateInTheCorner) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "hardware");
        std::vector<std::string> args = {"/s", "/fps"};
        if (software) args.push_back("/software");
        std::filesystem::remove(saver.base + "/log.txt");
        ChildProcess program(SaverBase::Program(), args, saver.env, saver.base);
        ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
        ASSERT_TRUE(WaitForDrawnFrame()) << saver.Log();
        // The rate shows once the frame statistics hold frames, which a slow build (the
        // sanitizers) on a busy machine takes a while to reach: look again until it shows or
        // the bound passes.
        int white = 0;
        bool captured = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        do {
            img::Image screen;
            captured = display->Capture(screen);
            if (captured) white = WhiteInCorner(screen);
            if (white <= 40) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        } while (captured && white <= 40 && std::chrono::steady_clock::now() < deadline);
        program.Kill();
        int code = 0;
        program.Wait(5000, &code);
        if (!captured) GTEST_SKIP() << "no ImageMagick import";
        EXPECT_GT(white, 40) << saver.Log();
    }
}

// One software run checks the word in capitals and the resolution fallback; every run of the
// table checks that a stored scene name cannot climb out of the data folder.
TEST_F(SaverRunProcessTest, TheSoftwareWordFallsBackToItsResolutionAndAStoredSceneNameCannotClimbOut) {
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    // As the profile file stores them: backslashes escaped.
    bool first = true;
    for (const char* stored : {"..\\\\..\\\\secret", "/etc/passwd", "c:\\\\x", "scenes\\\\..\\\\..\\\\x"}) {
        SCOPED_TRACE(stored);
        // The software device offers 640 x 480 and 800 x 600 only; its fallback is the smaller.
        saver.WriteSettings(std::string(first ? "ResX=1280\nResY=1024\n" : "") + "Scene=\"" + stored + "\"\n");
        std::filesystem::remove(saver.base + "/log.txt");
        const std::vector<std::string> args = first ? std::vector<std::string>{"/S", "-SOFTWARE"}
                                                    : std::vector<std::string>{"/s", "/software"};
        ChildProcess program(SaverBase::Program(), args, saver.env, saver.base);
        EXPECT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
        program.Kill();
        int code = 0;
        program.Wait(5000, &code);
        const std::string log = saver.Log();
        EXPECT_EQ(LoadedScene(), kDefault) << log;
        EXPECT_NE(log.find("is not a data file name; using Tranquil Garden Sunrise"), std::string::npos) << log;
        if (first) {
            EXPECT_NE(log.find("Software renderer: Creating device."), std::string::npos) << log;
            EXPECT_EQ(log.find("Hardware renderer"), std::string::npos) << log;
            const size_t line = log.find("Resolution 1280x1024 not supported by device. Using 640x480");
            EXPECT_NE(line, std::string::npos) << log;
            EXPECT_LT(line, log.find("*** Starting Realtime ***"));
        }
        first = false;
    }
}

TEST_F(SaverRunProcessTest, AMissingRealtimeDataFileEndsTheRunWithBothMessages) {
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}, {kDefault}));
    EXPECT_EQ(RunToEnd({"/s"}), 1);
    const std::string log = saver.Log();
    const size_t reading = log.find(std::string("Error reading data\\") + kDefault + ".bin. Invalid format?");
    EXPECT_NE(reading, std::string::npos) << log;
    EXPECT_NE(FindAfter(log, std::string("Error opening ") + kDefault, reading), std::string::npos) << log;
    EXPECT_EQ(log.find("*** Starting Realtime ***"), std::string::npos) << log;
}

TEST_F(SaverRunProcessTest, ASceneFileThatDoesNotOpenEndsTheRunInsteadOfPlayingAnEmptyDocument) {
    // Realtime data without its scene file.
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}, {}, {kDefault}));
    EXPECT_EQ(RunToEnd({"/s"}), 1);
    const std::string log = saver.Log();
    const size_t opening = log.find(std::string("Error opening data\\") + kDefault + ".tks");
    EXPECT_NE(opening, std::string::npos) << log;
    EXPECT_NE(FindAfter(log, std::string("Error opening ") + kDefault + "\n", opening), std::string::npos) << log;
    EXPECT_EQ(log.find("*** Starting Realtime ***"), std::string::npos) << log;
}

TEST_F(SaverRunProcessTest, ChooseRandomlyRunsOneOfThePackagesScenesAndAFailureNamesIt) {
    const std::set<std::string> names = {"Alder Walk", "Birch Court", "Cedar Pond"};
    std::map<std::string, std::string> scenes;
    for (const std::string& n : names) scenes[n] = kDefault;
    ASSERT_TRUE(saver.Pack(scenes));
    saver.WriteSettings("Scene=\"choose randomly\"\n");
    {
        ChildProcess program(SaverBase::Program(), {"/s", "/software"}, saver.env, saver.base);
        EXPECT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
        program.Kill();
    }
    EXPECT_EQ(names.count(LoadedScene()), 1u) << saver.Log();

    // Without realtime data the run fails, and the message names the scene that was drawn.
    ASSERT_TRUE(saver.Pack(scenes, {names.begin(), names.end()}));
    EXPECT_EQ(RunToEnd({"/s"}), 1);
    const std::string chosen = LoadedScene();
    EXPECT_EQ(names.count(chosen), 1u) << saver.Log();
    EXPECT_NE(saver.Log().find("Error opening " + chosen + "\n"), std::string::npos) << saver.Log();
}

}  // namespace
}  // namespace savertest
