// The view's commands on the editor stage: the frame's commands reaching the view, the
// walkthrough's settings, printing through the system's print command, and files dropped on
// the view.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/ImageFilters.h"
#include "app/Scene.h"
#include "editor/ViewCommands.h"
#include "editor/dialogs/RealtimeSettings.h"
#include "platform/dialog/Controls.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/FileDialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/image/Image.h"
#include "platform/system/Paths.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/AppWin.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "render/Viewport.h"
#include "tests/editor/StageCommandTest.h"
#include "tests/support/TestSupport.h"
#include "ui/bars/TabBar.h"
#include "ui/skin/Skin.h"

namespace {

// A stand-in for the print command, alone on PATH (or nothing at all there): it records its
// arguments and keeps a copy of the file it was given, which the program removes afterwards.
class PrintStandIn {
public:
    explicit PrintStandIn(bool present, int exitCode = 0)
        : mOldPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
        if (present) {
            const std::string script = mDir.File("lp");
            testsupport::WriteWholeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + mDir.File("args.txt") +
                                                    "'\nfor last; do :; done\ncp \"$last\" '" + mDir.File("printed") +
                                                    "'\nexit " + std::to_string(exitCode) + "\n");
            chmod(script.c_str(), 0755);
        }
        // The program is found on PATH only; /bin stays for the stand-in's own commands.
        setenv("PATH", (mDir.Path() + ":/bin:/usr/bin").c_str(), 1);
        if (!present) setenv("PATH", mDir.Path().c_str(), 1);
    }
    ~PrintStandIn() { setenv("PATH", mOldPath.c_str(), 1); }
    std::string Args() const { return testsupport::ReadWholeFile(mDir.File("args.txt")); }
    // The picture printed, decoded; empty when none was.
    img::Image Printed() const {
        const std::string bytes = testsupport::ReadWholeFile(mDir.File("printed"));
        img::Image image;
        if (bytes.empty() ||
            !img::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image)) {
            return {};
        }
        return image;
    }

private:
    testsupport::TempDir mDir;
    std::string mOldPath;
};

class ViewCommandsTest : public editortest::StageCommandTest {
protected:
    void SetUp() override {
        StageCommandTest::SetUp();
        StartNewDocument();
        if (HasFatalFailure()) return;
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
        stage.Tick();
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        StageCommandTest::TearDown();
    }
    void Command(int id) {
        wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(id, 0), 0);
        stage.Pump();
    }
    // Every temporary file of the program's: they all begin with its name.
    static int ProgramTempFiles(const std::string& folder) {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("tarnwick-", 0) == 0) ++count;
        }
        return count;
    }

    testsupport::TempDir dir;
};

// The view tabs and the zoom command reach the view through the frame; the realtime tab opens
// the walkthrough's settings over the tab of the setting shown, and OK starts the walkthrough.
TEST_F(ViewCommandsTest, TheFramesCommandsReachTheView) {
    Command(View::kCommandPerspective);
    EXPECT_FALSE(gView->IsTopDown());
    Command(View::kCommandTopDown);
    EXPECT_TRUE(gView->IsTopDown());
    EXPECT_EQ(gAppWin->ViewTabs()->GetSelectedId(), View::kCommandTopDown);

    std::vector<int> shown;
    for (int answer : {wnd::IDCANCEL, wnd::IDOK}) {
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            shown.push_back(d.TemplateId());
            // The tab of the setting shown, whatever the realtime tab's click selected.
            EXPECT_EQ(gAppWin->ViewTabs()->GetSelectedId(), View::kCommandTopDown);
            // A second request while it is open opens nothing more.
            Command(View::kCommandRealtime);
            d.EndDialog(answer);
        });
        Command(View::kCommandRealtime);
        EXPECT_EQ(scene->IsRealtime(), answer == wnd::IDOK);
    }
    EXPECT_EQ(shown, (std::vector<int>{RealtimeSettings::kTemplate, RealtimeSettings::kTemplate}));
    // While realtime runs the command does nothing.
    Command(View::kCommandRealtime);
    EXPECT_EQ(shown.size(), 2u);
    scene->StopRealtime();
    stage.Tick();

    // The view's child controls take the skin's colours.
    gdi::Bitmap canvas(4, 4, 0);
    gdi::DC dc(canvas);
    const wnd::LRESULT brush = wnd::SendMessage(gView->GetHwnd(), wnd::WM_CTLCOLORSTATIC, reinterpret_cast<wnd::WPARAM>(&dc),
                                                wnd::HandleToParam(gView->GetHwnd()));
    EXPECT_NE(brush, 0);
    EXPECT_EQ(brush, reinterpret_cast<wnd::LRESULT>(gSkin->CtlColor(dc, gView->GetHwnd(), dlg::CTLCOLOR_STATIC)));
}

// Print sends the view as it stands to the print command as a picture, in a private file that
// is gone afterwards; a saved screen shot goes as it is; an unreadable one, a missing print
// command and a failing one are each told.
TEST_F(ViewCommandsTest, PrintingHandsAPictureToThePrintCommandAndTellsWhenItCannot) {
    testsupport::TempDir temp;
    const editortest::TempFolderVariable tmpdir(temp.Path());
    wnd::RECT client{};
    wnd::GetClientRect(gView->GetViewport()->GetHwnd(), &client);
    {
        PrintStandIn lp(true);
        Command(View::kCommandPrint);
        const std::string text = lp.Args();
        EXPECT_EQ(text.rfind("-o\nfit-to-page\n" + temp.Path() + "/tarnwick-print-", 0), 0u) << text << (prompts.empty() ? "" : prompts.front());
        const img::Image printed = lp.Printed();
        EXPECT_EQ(printed.width, wnd::RectWidth(client));
        EXPECT_EQ(printed.height, wnd::RectHeight(client));
        int lit = 0;
        for (std::uint32_t texel : printed.texels) lit += (texel & 0xFFFFFFu) != 0 ? 1 : 0;
        EXPECT_GT(lit, printed.width * printed.height / 2) << "the scene is in the picture";
        EXPECT_EQ(ProgramTempFiles(temp.Path()), 0);
        EXPECT_TRUE(prompts.empty());
        EXPECT_FALSE(gView->HasPrintBitmap());
    }
    {
        // A saved screen shot, chosen in the screen-shot dialog.
        Bitmap shot(40, 30, 24);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) shot.SetPixel(x, y, y < 15 ? 0xFF0000u : 0x0000FFu);
        }
        const std::string file = dir.File("shot.bmp");
        ASSERT_TRUE(SaveBitmapFile(file, shot, nullptr));
        PrintStandIn lp(true);
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            auto* chooser = dynamic_cast<dlg::FileDialog*>(&d);
            if (!chooser) {
                ADD_FAILURE() << "dialog " << d.TemplateId();
                d.EndDialog(wnd::IDCANCEL);
                return;
            }
            dlg::GotoDlgCtrl(d.GetDlgItem(dlg::kFileNameId));
            for (char c : file) wnd::events::Char(static_cast<unsigned char>(c));
            wnd::events::Key(wnd::VK_RETURN, true);
            wnd::events::Key(wnd::VK_RETURN, false);
        });
        PrintScreenShotCommand(frame);
        dlg::SetModalHookForTesting({});
        const img::Image printed = lp.Printed();
        ASSERT_EQ(printed.width, 40);
        ASSERT_EQ(printed.height, 30);
        EXPECT_EQ(printed.At(5, 5) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(printed.At(5, 25) & 0xFFFFFFu, 0x0000FFu);
        EXPECT_TRUE(prompts.empty());

        testsupport::WriteWholeFile(dir.File("notes.bmp"), "not a picture");
        gView->PrintScreenShot(dir.File("notes.bmp"));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], "Error reading " + dir.File("notes.bmp") + ". Invalid format?");
        prompts.clear();
    }
    for (bool present : {false, true}) {
        PrintStandIn lp(present, 1);
        Command(View::kCommandPrint);
        ASSERT_EQ(prompts.size(), 1u) << present;
        EXPECT_EQ(prompts[0].rfind("Unable to print.", 0), 0u) << prompts[0];
        EXPECT_EQ(ProgramTempFiles(temp.Path()), 0);
        prompts.clear();
    }
}

// A scene file dropped on the view is opened; while realtime runs, or dropped where nothing takes
// files, nothing happens.
TEST_F(ViewCommandsTest, AFileDroppedOnTheViewOpensAsTheScene) {
    // A scene of the package, named as the desktop names the file under the base folder.
    const std::string name = "Noon Cottage.tks";
    const std::string file = platform::ToNativePath(gBaseDir + "data\\" + name);
    scene->SetModified(false);
    const std::string before = scene->Path();
    const wnd::POINT inView = stage.StagePoint(200, 200);

    // The panel column takes no files.
    const wnd::RECT panel = gAppWin->GetPropDlg() ? stage.StageRect(gAppWin->GetPropDlg()->GetHwnd()) : wnd::RECT{};
    if (!wnd::IsRectEmpty(panel)) {
        wnd::events::DropFiles(frame, panel.left + 5, panel.top + 5, {file});
        stage.Pump();
        EXPECT_EQ(scene->Path(), before);
    }
    ASSERT_TRUE(scene->StartRealtime());
    wnd::events::DropFiles(frame, inView.x, inView.y, {file});
    stage.Pump();
    EXPECT_EQ(scene->Path(), before);
    scene->StopRealtime();
    stage.Tick();

    wnd::events::DropFiles(frame, inView.x, inView.y, {file, file + ".other"});
    stage.Pump();
    const std::string opened = scene->Path();
    EXPECT_TRUE(opened.size() >= name.size() && EqualsNoCase(opened.substr(opened.size() - name.size()), name)) << opened;
    EXPECT_TRUE(prompts.empty()) << prompts.front();
}

}  // namespace
