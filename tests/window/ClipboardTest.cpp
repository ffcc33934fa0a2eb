// The clipboard's text on both backends: kept in memory by the null backend, handed to SDL by
// the real one (SDL's offscreen driver keeps it inside SDL). Data of the program's own types:
// in memory on both there, and over X11's selection with other programs on a virtual display.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/window/Clipboard.h"
#include "platform/window/ForeignHost.h"
#include "tests/support/ChildProcess.h"
#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

// What a round trip through the clipboard gives back, on the running backend.
void ExpectRoundTrips() {
    using namespace std::string_literals;
    struct Case {
        std::string put;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"two\nlines\r\nand\rmore", "two\nlines\r\nand\rmore"},
        {"gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        {"cut\0here"s, "cut"},
        {std::string(100000, 'x'), std::string(100000, 'x')},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetClipboardText(c.put)) << c.expected.substr(0, 20);
        EXPECT_EQ(GetClipboardText(), c.expected) << c.expected.substr(0, 20);
    }
    // Emptying it leaves no text behind.
    EXPECT_TRUE(SetClipboardText(""));
    EXPECT_EQ(GetClipboardText(), "");
}

constexpr const char* kSceneType = "application/x-tarnwick-scene";

// Data of our own type: kept byte for byte (NUL bytes too), one thing at a time with the text,
// and refused beyond the limit.
void ExpectDataRoundTrips() {
    using namespace std::string_literals;
    const std::string binary = "FileVersion=102\n\0\xFF\x01tail"s;
    ASSERT_TRUE(SetClipboardData(kSceneType, binary));
    EXPECT_TRUE(HasClipboardData(kSceneType));
    EXPECT_FALSE(HasClipboardData("application/x-other"));
    EXPECT_EQ(GetClipboardText(), "");  // the data replaced the text
    std::string got;
    ASSERT_TRUE(GetClipboardData(kSceneType, &got));
    EXPECT_EQ(got, binary);
    EXPECT_FALSE(GetClipboardData("application/x-other", &got));

    EXPECT_FALSE(SetClipboardData("", "x"));
    EXPECT_FALSE(SetClipboardData(kSceneType, std::string(kMaxClipboardDataBytes + 1, 'x')));

    ASSERT_TRUE(SetClipboardText("words"));  // text replaces the data
    EXPECT_FALSE(HasClipboardData(kSceneType));
    EXPECT_FALSE(GetClipboardData(kSceneType, &got));
    EXPECT_EQ(GetClipboardText(), "words");
}

TEST(Clipboard, TheNullBackendKeepsTheTextWhileTheLayerRuns) {
    ASSERT_TRUE(wnd::Init("null"));
    EXPECT_EQ(GetClipboardText(), "");
    ExpectRoundTrips();
    ExpectDataRoundTrips();
    ASSERT_TRUE(SetClipboardText("left over"));
    wnd::Shutdown();
    // A new run starts with an empty clipboard: nothing of an earlier test leaks into the next.
    ASSERT_TRUE(wnd::Init("null"));
    EXPECT_EQ(GetClipboardText(), "");
    wnd::Shutdown();
}

TEST(Clipboard, TheSdlBackendGoesThroughSdl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(wnd::Init("sdl"));
    if (!CanCreateWindows()) {
        wnd::Shutdown();
        GTEST_SKIP() << "SDL's offscreen driver is not available";
    }
    ExpectRoundTrips();
    ExpectDataRoundTrips();
    wnd::Shutdown();
}

// Other programs on the same X display: they paste what we copied, and we paste theirs.
class X11ClipboardTest : public X11WindowTest {
protected:
    X11ClipboardTest() : X11WindowTest(true) {}
    // Another program that owns the clipboard with `bytes` under `type` for a few seconds.
    pid_t OtherProgramOffers(const std::string& type, const std::string& bytes) {
        const pid_t pid = fork();
        if (pid == 0) {
            foreignhost::OfferClipboard(type, bytes, 3000);
            _exit(0);
        }
        return pid;
    }
    static void EndOtherProgram(pid_t pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
};

TEST_F(X11ClipboardTest, AnotherProgramPastesWhatWeCopied) {
    const std::string scene = "FileVersion=102\n[SceneObjects]=0\n";
    ASSERT_TRUE(SetClipboardData(kSceneType, scene));
    std::string got;
    ASSERT_TRUE(foreignhost::ReadClipboard(kSceneType, &got, &Pump));
    EXPECT_EQ(got, scene);
    // Nothing else is on offer, and asking for it is refused rather than left unanswered.
    EXPECT_FALSE(foreignhost::ReadClipboard("UTF8_STRING", &got, &Pump));
    EXPECT_EQ(GetClipboardText(), "");  // without waiting on ourselves
}

TEST_F(X11ClipboardTest, WePasteWhatAnotherProgramCopiedAndOnlyOurType) {
    struct Case {
        const char* what;
        std::string type;
        std::string bytes;
        bool offered;
    };
    const Case cases[] = {
        {"our type", kSceneType, std::string("FileVersion=102\n") + std::string(200000, 'x'), true},
        {"text only", "UTF8_STRING", "FileVersion=102\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t other = OtherProgramOffers(c.type, c.bytes);
        ASSERT_GT(other, 0);
        for (int i = 0; i < 300 && foreignhost::ClipboardOwner() == 0; ++i) usleep(10000);
        ASSERT_NE(foreignhost::ClipboardOwner(), 0ul) << "the other program never took the clipboard";
        EXPECT_EQ(HasClipboardData(kSceneType), c.offered);
        std::string got;
        EXPECT_EQ(GetClipboardData(kSceneType, &got), c.offered);
        if (c.offered) {
            EXPECT_EQ(got, c.bytes);
        }
        EndOtherProgram(other);
        for (int i = 0; i < 300 && foreignhost::ClipboardOwner() != 0; ++i) usleep(10000);
    }
}

}  // namespace
}  // namespace wndtest
