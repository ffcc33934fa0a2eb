// Copying out of the contents dialog's file viewer: Ctrl+C gets through the viewer's key
// filter onto the clipboard, and nothing the user presses changes the shown file.

#include "faultpost/ReportContentsDlg.h"
#include "platform/window/Clipboard.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/faultpost/FaultpostTestSupport.h"

namespace fptest {
namespace {

using namespace wnd;

class ViewerClipboardTest : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        resources = std::make_unique<FaultpostResourcesScope>();
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        resources.reset();
        DialogTest::TearDown();
    }

    testsupport::TempDir dir;
    std::unique_ptr<FaultpostResourcesScope> resources;
};

TEST_F(ViewerClipboardTest, CtrlCCopiesTheViewersSelectionAndNothingElseChangesIt) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += "Line " + std::to_string(i) + " of the log\r\n";
    testsupport::WriteWholeFile(dir.File("log.txt"), text);
    std::vector<ReportFile> files{{dir.File("log.txt"), "Log", "1 KB ", "Text", true}};
    ReportContentsDlg contents(files, nullptr);
    bool ran = false;
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        if (&d != &contents) return d.EndDialog(IDOK);
        ran = true;
        contents.ShowFile(files[0]);
        HWND viewer = contents.GetDlgItem(ReportContentsDlg::kViewerId);
        ASSERT_EQ(GetWindowText(viewer), text);
        Click(viewer);
        ASSERT_EQ(GetFocus(), viewer);

        // The first two lines, selected by keys the filter lets through.
        ASSERT_TRUE(SetClipboardText("before"));
        KeyWith(VK_CONTROL, VK_HOME);
        events::Key(VK_SHIFT, true);
        Key(VK_DOWN);
        Key(VK_DOWN);
        events::Key(VK_SHIFT, false);
        Pump();
        KeyWith(VK_CONTROL, 'C');
        EXPECT_EQ(GetClipboardText(), "Line 0 of the log\nLine 1 of the log\n");

        // Cut, paste, deleting and typing leave the file as it is, and the clipboard too.
        KeyWith(VK_CONTROL, 'X');
        KeyWith(VK_CONTROL, 'V');
        Key(VK_DELETE);
        Key(VK_BACK);
        Char(U'x');
        EXPECT_EQ(GetWindowText(viewer), text);
        EXPECT_EQ(GetClipboardText(), "Line 0 of the log\nLine 1 of the log\n");
        SendMessage(viewer, WM_PASTE, 0, 0);
        SendMessage(viewer, WM_CUT, 0, 0);
        EXPECT_EQ(GetWindowText(viewer), text);
        contents.EndDialog(IDCANCEL);
    });
    contents.DoModal();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace fptest
