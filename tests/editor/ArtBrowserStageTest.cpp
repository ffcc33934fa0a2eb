// The art browser on the editor stage: opened over the main frame on the package's rock
// models, it lists them in natural order with their packed thumbnails, looks as its reference
// picture does, and a double-click on a cell answers that file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/FileHelpers.h"
#include "platform/dialog/Dialog.h"
#include "platform/image/Image.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/HeadlessProgram.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/TestSupport.h"
#include "ui/art/ArtBrowser.h"
#include "ui/art/ArtThumbnails.h"

namespace {

class ArtBrowserStageTest : public ::testing::TestWithParam<HeadlessDevice> {
protected:
    void SetUp() override {
        if (!CanStartHeadlessDevice(GetParam())) GTEST_SKIP() << "no such device here";
        setenv("ALSOFT_DRIVERS", "null", 0);
        HeadlessOptions options =
            HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat", GetParam());
        options.unseenPrompts = true;
        if (!stage.Start(std::move(options))) {
            if (GetParam() == HeadlessDevice::kHardware && stage.Error().find("fell back") != std::string::npos) {
                GTEST_SKIP() << stage.Error();
            }
            FAIL() << stage.Error();
        }
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        stage.End();
    }

    // The dialog's client area as it is drawn.
    static img::Image Picture(wnd::HWND dialog) {
        wnd::RECT client{};
        wnd::GetClientRect(dialog, &client);
        img::Image out(client.right, client.bottom);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) out.At(x, y) = wnd::ReadPixel(dialog, x, y) | 0xFF000000u;
        }
        return out;
    }

    HeadlessProgram stage;
};

TEST_P(ArtBrowserStageTest, OpensOnTheRockModelsInNaturalOrderAndADoubleClickAnswersTheFile) {
    std::vector<std::string> listed;
    int loaded = 0;
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        auto& browser = static_cast<ArtBrowser&>(d);
        ArtThumbnails& grid = *browser.Thumbnails();
        for (const std::string& name : grid.Names()) listed.push_back(SplitPath(name).name);
        // The timer fills the grid in while the dialog runs.
        for (int i = 0; i < 200 && grid.LoadedCount() < static_cast<int>(grid.Names().size()); ++i) {
            wnd::WaitMessage(50);
            stage.Pump();
        }
        loaded = grid.LoadedCount();
        wnd::UpdateWindow(browser.GetHwnd());
        testsupport::PictureTolerance tolerance;
        // The text is FreeType's, which may round a glyph's edge differently from one build to
        // the next; the layout, the wood and the pictures may not change.
        tolerance.channel = 48;
        tolerance.offShare = 0.01;
        tolerance.meanPerChannel = 2.0;
        testsupport::ExpectMatchesReference(Picture(browser.GetHwnd()), "tests/editor/reference", "art_browser", tolerance);

        // rock2: the second cell.
        const wnd::RECT cell = grid.CellRect(1);
        wnd::POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        wnd::ClientToScreen(grid.GetHwnd(), &p);
        wnd::ScreenToClient(browser.GetHwnd(), &p);
        wnd::events::MouseMove(browser.GetHwnd(), p.x, p.y);
        for (int click = 1; click <= 2; ++click) {
            wnd::events::MouseButtonEvent(browser.GetHwnd(), p.x, p.y, wnd::events::MouseButton::Left, true, click);
            wnd::events::MouseButtonEvent(browser.GetHwnd(), p.x, p.y, wnd::events::MouseButton::Left, false, click);
        }
    });
    std::string chosen;
    EXPECT_TRUE(BrowseArt(stage.StageFrame(), kFileKindModel, "", "data\\rock\\model\\", chosen));
    EXPECT_EQ(listed, (std::vector<std::string>{"rock1", "rock2", "rock3"}));
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(chosen, "data\\rock\\model\\rock2.ism");
}

INSTANTIATE_TEST_SUITE_P(Devices, ArtBrowserStageTest,
                         ::testing::Values(HeadlessDevice::kExactSoftware, HeadlessDevice::kHardware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>& info) {
                             return info.param == HeadlessDevice::kHardware ? "Hardware" : "Software";
                         });

}  // namespace
