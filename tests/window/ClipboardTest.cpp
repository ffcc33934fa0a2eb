// The clipboard's text on both backends: kept in memory by the null backend, handed to SDL by
// the real one (SDL's offscreen driver keeps it inside SDL).

#include <cstdlib>

#include "platform/window/Clipboard.h"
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

TEST(Clipboard, TheNullBackendKeepsTheTextWhileTheLayerRuns) {
    ASSERT_TRUE(wnd::Init("null"));
    EXPECT_EQ(GetClipboardText(), "");
    ExpectRoundTrips();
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
    wnd::Shutdown();
}

}  // namespace
}  // namespace wndtest
