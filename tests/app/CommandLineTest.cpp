/*
 * Builds an App from argument lists and checks the global switches it leaves behind, then the text
 * it keeps of its command line. The globals are reset before each App, because a new one does not
 * start them afresh for the test, and again at the end for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"

namespace {

// One command line and the state of every switch after it; `parent` is the preview window's
// number, 0 for none.
struct Row {
    std::vector<std::string> args;
    bool config, preview, software, windowed, crashtest, fps;
    unsigned long parent;
};

TEST(CommandLine, ModesSwitchesAndPreviewWindow) {
    // The rows also fix the finer rules: a later mode replaces an earlier one ("/s" "/c" ends in
    // config), an unknown switch changes nothing, and the preview number may follow colons, spaces
    // or come as the next argument. A number too large to hold gives 0, as does a file name in its
    // place.
    const Row rows[] = {
        // args                          config preview sw     win    crash  fps    parent
        {{}, true, false, false, false, false, false, 0},
        {{"/c:1234"}, true, false, false, false, false, false, 0},
        {{"-C"}, true, false, false, false, false, false, 0},
        {{"/s"}, false, false, false, false, false, false, 0},
        {{"/p:4567"}, false, true, false, false, false, false, 4567},
        {{"/p 4567"}, false, true, false, false, false, false, 4567},
        {{"/p", "4567"}, false, true, false, false, false, false, 4567},
        {{"/P::  89"}, false, true, false, false, false, false, 89},
        {{"/p"}, false, true, false, false, false, false, 0},
        {{"/p", "garden.tks"}, false, true, false, false, false, false, 0},
        {{"-SOFTWARE", "/s"}, false, false, true, false, false, false, 0},
        {{"/s", "/window", "/fps"}, false, false, false, true, false, true, 0},
        {{"/s", "/crashtest"}, false, false, false, false, true, false, 0},
        {{"/s", "garden.tks"}, false, false, false, false, false, false, 0},
        {{"/x", "/s"}, false, false, false, false, false, false, 0},
        {{"/s", "/c"}, true, false, false, false, false, false, 0},
        {{"/p", "99999999999999999999"}, false, true, false, false, false, false, 0},
        // not the whole word "software": judged by its first letter, so saver mode
        {{"/softwarex"}, false, false, false, false, false, false, 0},
    };
    for (const Row& r : rows) {
        // Without this a switch set by one row, such as "/window", would still be on in the next.
        ResetAppGlobals();
        App app(r.args);
        // Names the failing row in the output, since the checks are shared by all rows.
        std::string label;
        for (const auto& a : r.args) label += a + " ";
        EXPECT_EQ(gConfigMode, r.config) << label;
        EXPECT_EQ(gPreviewMode, r.preview) << label;
        EXPECT_EQ(gSoftwareDevice, r.software) << label;
        EXPECT_EQ(gWindowed, r.windowed) << label;
        EXPECT_EQ(gCrashTestEnabled, r.crashtest) << label;
        EXPECT_EQ(gShowFps, r.fps) << label;
        EXPECT_EQ(gPreviewParent, r.parent) << label;
    }
    ResetAppGlobals();
}

TEST(CommandLine, LoggedTextQuotesArgumentsWithSpaces) {
    ResetAppGlobals();
    App app({"/s", "my garden.tks"});
    EXPECT_EQ(app.CommandLine(), "/s \"my garden.tks\"");
    ResetAppGlobals();
}

}  // namespace
