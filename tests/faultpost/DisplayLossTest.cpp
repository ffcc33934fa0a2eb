// Faultpost whose X server goes away under its report dialog: it ends at once with one line
// on standard error, instead of waiting for ever on the dead connection.

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace fptest {
namespace {

TEST(FaultpostDisplayLossTest, LosingTheDisplayEndsFaultpostAtOnce) {
    testsupport::VirtualDisplay display(1024, 768);
    if (!display.Ok() || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool here";
    testsupport::TempDir dir;
    const std::string output = dir.File("output.txt");
    testsupport::ChildProcess faultpost(testsupport::BinDir() + "/faultpost", {"tarnwick"},
                                        {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display.Name()}, {"TW_MESSAGE_BOX", ""}},
                                        dir.Path(), output);
    testsupport::ChildProcess search("/usr/bin/xdotool", {"search", "--sync", "--onlyvisible", "--name", "."},
                                     {{"DISPLAY", display.Name()}});
    int found = -1;
    ASSERT_TRUE(search.Wait(30000, &found) && found == 0) << "Faultpost showed no window";

    display.Stop();
    int code = -1;
    ASSERT_TRUE(faultpost.Wait(10000, &code)) << "Faultpost outlived its display";
    EXPECT_EQ(code, 1);
    EXPECT_NE(testsupport::ReadWholeFile(output).find("Display connection lost"), std::string::npos)
        << testsupport::ReadWholeFile(output);
}

}  // namespace
}  // namespace fptest
