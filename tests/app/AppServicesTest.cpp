#include <gtest/gtest.h>

#include "app/LogFile.h"
#include "platform/system/ScreenSaver.h"
#include "platform/window/Cursor.h"
#include "program/HeadlessProgram.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(DisplayTimeouts, NestedPairsHoldTheScreenSaverOffUntilTheLastRestore) {
    {
        DisplayTimeouts t;
        EXPECT_FALSE(platform::ScreenSaverInhibitWanted());
        t.Disable();
        t.Disable();
        EXPECT_TRUE(platform::ScreenSaverInhibitWanted());
        t.Restore();
        EXPECT_TRUE(platform::ScreenSaverInhibitWanted());
        t.Restore();
        EXPECT_FALSE(platform::ScreenSaverInhibitWanted());
        t.Restore();  // an unpaired restore changes nothing
        EXPECT_EQ(t.Count(), 0);
        t.Disable();
    }
    // Still disabled when it went away: the destructor gives the desktop its time-outs back.
    EXPECT_FALSE(platform::ScreenSaverInhibitWanted());
}

// The plain entry the walkthrough's and the movie's ends reach: one restore per pair. A
// restore without its pair must not leave a debt that swallows the next Disable.
TEST(DisplayTimeouts, TheAppsRestoreEntryEndsOnePairAndNeverRunsAhead) {
    RestoreDisplayTimeouts();  // no App: nothing to do
    {
        HeadlessProgram program;
        ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
        App& app = program.GetApp();
        RestoreDisplayTimeouts();
        RestoreDisplayTimeouts();
        EXPECT_EQ(app.Timeouts().Count(), 0);
        app.Timeouts().Disable();
        EXPECT_TRUE(platform::ScreenSaverInhibitWanted());
        RestoreDisplayTimeouts();
        EXPECT_FALSE(platform::ScreenSaverInhibitWanted());
        EXPECT_EQ(app.Timeouts().Count(), 0);
    }
    ResetAppGlobals();
}

TEST(CursorTable, AllThirtyThreeCursorsLoadWithoutALogLine) {
    ResetAppGlobals();
    testsupport::TempDir dir;
    ASSERT_TRUE(gLog.Open(dir.File("log.txt").c_str()));
    {
        HeadlessProgram program;
        ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
        App& app = program.GetApp();
        AppTestAccess::LoadCursors(app);
        for (int i = 0; i < 33; ++i) EXPECT_NE(app.GetCursor(i), nullptr) << "cursor " << i;
        EXPECT_EQ(app.GetCursor(33), nullptr);
        int w = 0, h = 0, hx = -1, hy = -1;
        ASSERT_TRUE(wnd::GetCursorInfo(app.GetCursor(2), &w, &h, &hx, &hy));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(h, 32);
    }
    gLog.Close();
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("log.txt")), "");
}

}  // namespace
