// The saver as a user runs it: the real program in saver mode over packages made from the
// build's data, on SDL's offscreen driver or, where the mouse must move, on a virtual display.

#include <unistd.h>

#include <array>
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
    bool WaitForDrawnFrame(int timeoutMs = 60000) { return savertest::WaitForDrawnFrame(*display, timeoutMs); }

    SaverBase saver;
    std::unique_ptr<testsupport::VirtualDisplay> display;
};

TEST_F(SaverRunProcessTest, TheDefaultSceneRunsUntilTheMouseMoves) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));

    ChildProcess program(SaverBase::Program(), {"/s"}, saver.env, saver.base);
    ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
    // A few frames of the walk, then the user touches the mouse. The walkthrough measures the
    // movement between its frames, and a slow build on a busy machine may still be on its first
    // frame: the user goes on moving the mouse until the saver ends, within a bound.
    std::this_thread::sleep_for(std::chrono::seconds(2));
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
    std::this_thread::sleep_for(std::chrono::seconds(2));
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
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the dialog makes its start folder";
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "Escape wrote a picture";

    ASSERT_TRUE(answerDialog("type garden")) << saver.Log();
    ASSERT_EQ(Xdotool("key Return"), 0);
    const std::string shot = folder + "/garden.bmp";
    for (int waited = 0; waited < 15000 && !std::filesystem::exists(shot); waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the file is written at once
    const std::string bytes = testsupport::ReadWholeFile(shot);
    img::Image picture;
    ASSERT_TRUE(img::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), picture))
        << "no screen shot at " << shot << "\n" << saver.Log();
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

TEST_F(SaverRunProcessTest, TheCrashTestKeyCrashesOnlyWithTheCrashTestWord) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    for (const bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "with crashtest" : "without crashtest");
        std::vector<std::string> args = {"/s"};
        if (armed) args.push_back("/crashtest");
        std::filesystem::remove(saver.base + "/log.txt");  // the wait must see this run's lines
        ChildProcess program(SaverBase::Program(), args, saver.env, saver.base);
        ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
        ASSERT_TRUE(WaitForDrawnFrame()) << saver.Log();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_EQ(Xdotool("keydown ctrl keydown shift keydown a sleep 0.4 keydown F1 sleep 0.4 keyup F1 keyup a keyup shift keyup ctrl"), 0);
        int code = -1;
        const bool ended = program.Wait(armed ? 40000 : 3000, &code);
        if (!ended) program.Kill();
        const std::string log = saver.Log();
        const bool crashed = log.find("CrashTest: Forcing a crash") != std::string::npos;
        EXPECT_EQ(crashed, armed) << log;
        if (armed) {
            EXPECT_TRUE(ended);
            EXPECT_EQ(code, 128 + 11) << log;
            EXPECT_TRUE(std::filesystem::exists(saver.base + "/ERRORLOG.TXT"));
        }
    }
}

// The frame rate in the lower left corner, on both devices, through the program's own start-up
// (which installs the text drawing); without the word the corner shows only the dark ground.
TEST_F(SaverRunProcessTest, TheFpsWordShowsTheFrameRateInTheCorner) {
    if (!UseVirtualDisplay()) GTEST_SKIP() << "no Xvfb or xdotool here";
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    struct Case {
        std::vector<std::string> args;
        bool shown;
    };
    const Case cases[] = {{{"/s", "/fps"}, true}, {{"/s", "/software", "/fps"}, true}, {{"/s"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() == 3 ? "software" : c.shown ? "hardware" : "without the word");
        std::filesystem::remove(saver.base + "/log.txt");
        ChildProcess program(SaverBase::Program(), c.args, saver.env, saver.base);
        ASSERT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
        // "%.1f fps" at (10, height - 20) of the picture, which is scaled to the 1024 x 768
        // screen: white letters within the lowest 60 rows and the first 160 columns.
        const auto whiteInCorner = [](const img::Image& screen) {
            int white = 0;
            for (int y = screen.height - 60; y < screen.height; ++y) {
                for (int x = 0; x < 160; ++x) {
                    const std::uint32_t p = screen.At(x, y);
                    white += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
                }
            }
            return white;
        };
        // The rate shows once the frame statistics hold frames, which a slow build (the
        // sanitizers) on a busy machine takes a while to reach: look again until it shows or
        // the bound passes. Without the word, two seconds of frames must show nothing.
        int white = 0;
        bool captured = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.shown ? 25 : 2);
        do {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            img::Image screen;
            captured = display->Capture(screen);
            if (captured) white = whiteInCorner(screen);
        } while (captured && c.shown && white <= 40 && std::chrono::steady_clock::now() < deadline);
        program.Kill();
        int code = 0;
        program.Wait(5000, &code);
        if (!captured) GTEST_SKIP() << "no ImageMagick import";
        if (c.shown) {
            EXPECT_GT(white, 40) << saver.Log();
        } else {
            EXPECT_EQ(white, 0);
        }
    }
}

TEST_F(SaverRunProcessTest, TheSoftwareWordRunsTheSoftwareDevice) {
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    ChildProcess program(SaverBase::Program(), {"/S", "-SOFTWARE"}, saver.env, saver.base);
    EXPECT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
    program.Kill();
    const std::string log = saver.Log();
    EXPECT_NE(log.find("Software renderer: Creating device."), std::string::npos) << log;
    EXPECT_EQ(log.find("Hardware renderer"), std::string::npos) << log;
}

TEST_F(SaverRunProcessTest, AResolutionTheDeviceLacksFallsBackWithALogLine) {
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    saver.WriteSettings("ResX=1280\nResY=1024\n");
    // The software device offers 640 x 480 and 800 x 600 only; its fallback is the smaller.
    ChildProcess program(SaverBase::Program(), {"/s", "/software"}, saver.env, saver.base);
    EXPECT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
    program.Kill();
    const std::string log = saver.Log();
    const size_t line = log.find("Resolution 1280x1024 not supported by device. Using 640x480");
    EXPECT_NE(line, std::string::npos) << log;
    EXPECT_LT(line, log.find("*** Starting Realtime ***"));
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

TEST_F(SaverRunProcessTest, AStoredSceneNameCannotClimbOutOfTheDataFolder) {
    ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    // As the profile file stores them: backslashes escaped.
    for (const char* stored : {"..\\\\..\\\\secret", "/etc/passwd", "c:\\\\x", "scenes\\\\..\\\\..\\\\x"}) {
        SCOPED_TRACE(stored);
        saver.WriteSettings(std::string("Scene=\"") + stored + "\"\n");
        std::filesystem::remove(saver.base + "/log.txt");
        ChildProcess program(SaverBase::Program(), {"/s", "/software"}, saver.env, saver.base);
        EXPECT_TRUE(WaitForLog(program, "*** Starting Realtime ***")) << saver.Log();
        program.Kill();
        int code = 0;
        program.Wait(5000, &code);
        EXPECT_EQ(LoadedScene(), kDefault) << saver.Log();
        EXPECT_NE(saver.Log().find("is not a data file name; using Tranquil Garden Sunrise"), std::string::npos);
    }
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
