// The open and save dialogs on the in-memory window backend, driven by keys and control ids:
// the folder list, typed names, folders and patterns, and the checks before a name is chosen.

#include <filesystem>
#include <functional>

#include "platform/dialog/FileDialog.h"
#include "platform/dialog/ListView.h"
#include "platform/system/FileSystem.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/support/TestSupport.h"

namespace dlgtest {
namespace {

namespace fs = std::filesystem;
using dlg::FileDialog;

// The helpers for filters, patterns and typed paths are checked first, on plain strings and
// without a window. The fixture then builds a small folder tree and shows real modal dialogs, with
// a hook playing the user from inside Show. That one hook also receives the message boxes a dialog
// opens, so pressing Enter in the name field can re-enter it before the key helper returns. Tests
// check the list and folder while the dialog is up, and the answer, the chosen path and the
// recorded box texts afterwards.
constexpr const char* kFilter = "Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*||";
constexpr int kBoxTextId = 0xFFFF;  // the message box's text

TEST(FileDialogText, FilterTextsBecomeTypeChoices) {
    // Descriptions and patterns alternate between the bars, so the four fields here make two
    // choices, and the closing double bar adds none.
    const auto two = dlg::ParseFileFilter(kFilter);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].description, "Bitmap files (*.bmp)");
    EXPECT_EQ(two[0].patterns, std::vector<std::string>{"*.bmp"});
    EXPECT_EQ(two[1].patterns, std::vector<std::string>{"*.*"});
    // Several patterns, and a description left without its pattern.
    const auto images = dlg::ParseFileFilter("Images|*.png; *.jpg|Broken|");
    // The space after the semicolon is not part of the second pattern, and "Broken" is dropped
    // because its pattern is empty, leaving one choice.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].patterns, (std::vector<std::string>{"*.png", "*.jpg"}));
    EXPECT_TRUE(dlg::ParseFileFilter("").empty());
}

TEST(FileDialogText, PatternsMatchWithoutCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A pattern has to cover the whole name, so "shot.bmp.txt" fails "*.bmp". "*.*" accepts names
    // without a dot, "?" takes exactly one character, and "a*b*c*d" fails on "abc" because nothing
    // is left for the d.
    const Case cases[] = {
        {"Shot.BMP", "*.bmp", true},   {"shot.bmp.txt", "*.bmp", false}, {"README", "*.*", true},
        {"a1.tks", "a?.tks", true},    {"ab.tks", "a?c.tks", false},     {"garden pond.tks", "*pond*", true},
        {"", "*", true},               {"abc", "a*b*c*d", false},        {"aXbYc", "a*b*c", true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    EXPECT_TRUE(dlg::IsFilePattern("*.bmp"));
    EXPECT_FALSE(dlg::IsFilePattern("shot.bmp"));
}

TEST(FileDialogText, TypedNamesResolveAgainstTheFolderShown) {
    struct Case {
        const char* folder;
        const char* typed;
        const char* full;
    };
    // Both kinds of slash separate folders, "." and ".." are folded away, and a trailing slash is
    // dropped. An absolute name replaces the folder shown, and going up from the root stays at the
    // root.
    const Case cases[] = {
        {"/base/Screen Shots", "shot", "/base/Screen Shots/shot"},
        {"/base/Screen Shots", "..\\elsewhere\\shot.bmp", "/base/elsewhere/shot.bmp"},
        {"/base/Screen Shots", "../elsewhere/./shot", "/base/elsewhere/shot"},
        {"/base", "/abs/name", "/abs/name"},
        {"/", "..", "/"},
        {"/base", "sub/", "/base/sub"},
    };
    for (const Case& c : cases) EXPECT_EQ(dlg::ResolveTypedName(c.folder, c.typed), c.full) << c.typed;
}

class FileDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The canonical form has symbolic links resolved. The working directory is reported that
        // way too, so a temporary folder reached through a link still compares equal in the test
        // that relies on it.
        root = fs::canonical(dir.Path()).string();
        // The folders come first because one of the files below is written into "sub".
        fs::create_directories(root + "/sub/deeper");
        fs::create_directories(root + "/Zeta");
        for (const char* f : {"b.BMP", "a.bmp", "c.txt", ".hidden.bmp", "sub/inner.bmp"}) {
            testsupport::WriteWholeFile(root + "/" + f, "x");
        }
    }

    // Runs `dialog`, with `drive` acting on it once it is shown. Message boxes it opens are
    // recorded (their text) and answered with the next key of `boxKeys`.
    int Run(FileDialog& dialog, const std::function<void(FileDialog&)>& drive, std::vector<int> boxKeys = {}) {
        // The hook holds `drive` and `boxKeys` by reference, and both live only as long as this
        // call. Showing a dialog after Run has returned needs a hook of its own.
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            if (auto* file = dynamic_cast<FileDialog*>(&d)) {
                drive(*file);
                // Each drive has to finish the dialog, by choosing, cancelling or EndDialog. One
                // that does not is reported as a failure and the dialog is cancelled.
                if (!file->Ended()) {
                    ADD_FAILURE() << "the dialog is still open";
                    file->EndDialog(IDCANCEL);
                }
                return;
            }
            boxes.push_back(GetWindowText(d.GetDlgItem(kBoxTextId)));
            // A box without a planned key fails the test and is cancelled, so an extra question
            // cannot pass unnoticed; the check after Show catches the opposite case, a box that
            // never came.
            if (boxKeys.empty()) {
                ADD_FAILURE() << "unexpected message box: " << boxes.back();
                d.EndDialog(IDCANCEL);
                return;
            }
            const int key = boxKeys.front();
            boxKeys.erase(boxKeys.begin());
            // Adding 32 turns the capital into its small letter, 'Y' (89) into 'y' (121), sent as
            // a typed character. Other entries, such as VK_RETURN, go in as key presses.
            if (key == 'Y' || key == 'N') Char(static_cast<char32_t>(key + 32));  // the button's mnemonic
            else Key(key);
        });
        dialog.SetInitialFolder(root);
        const int answer = dialog.Show();
        EXPECT_TRUE(boxKeys.empty()) << "a message box that was expected did not come";
        return answer;
    }
    // Going to the field this way lets the typed text replace what it held: after "missing",
    // typing "nowhere/a" leaves only the new name. Characters are sent byte by byte, so `text` has
    // to be ASCII. The final Enter may open a message box, which the hook answers before this
    // returns.
    static void Type(FileDialog& d, const std::string& text) {
        dlg::GotoDlgCtrl(d.GetDlgItem(dlg::kFileNameId));
        for (char c : text) Char(static_cast<char32_t>(c));
        Key(VK_RETURN);
    }
    static void ChooseType(FileDialog& d, int index) {
        HWND types = d.GetDlgItem(dlg::kFileTypeId);
        SendMessage(types, dlg::CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL does not notify the parent, so the change message a user's choice would
        // cause is sent by hand. `index` counts from 0 in the order of the filter text.
        SendMessage(d.GetHwnd(), WM_COMMAND, MAKEWPARAM(dlg::kFileTypeId, dlg::CBN_SELCHANGE), HandleToParam(types));
        Pump();
    }
    // These are the texts the list control displays, where folders have no trailing slash, unlike
    // in ListedNames.
    static std::vector<std::string> Rows(FileDialog& d) {
        HWND list = d.GetDlgItem(dlg::kFileListId);
        std::vector<std::string> rows;
        for (int i = 0; i < dlg::ListView_GetItemCount(list); ++i) rows.push_back(dlg::ListView_GetItemText(list, i, 0));
        return rows;
    }

    testsupport::TempDir dir;
    std::string root;
    std::vector<std::string> boxes;
};

TEST_F(FileDialogTest, TheListShowsFoldersThenTheFilesOfTheChosenType) {
    FileDialog dialog(true, ".bmp", "*.bmp", dlg::OFN_FILEMUSTEXIST, kFilter);
    Run(dialog, [&](FileDialog& d) {
        EXPECT_EQ(d.Folder(), root);
        EXPECT_EQ(GetWindowText(d.GetDlgItem(dlg::kFileNameId)), "*.bmp");
        // Folders precede files and sorting ignores case: by byte value "Zeta" would come before
        // "sub". The type "*.bmp" takes b.BMP as well, while .hidden.bmp stays out, even under
        // "All files" below.
        EXPECT_EQ(d.ListedNames(), (std::vector<std::string>{"sub/", "Zeta/", "a.bmp", "b.BMP"}));
        EXPECT_EQ(Rows(d), (std::vector<std::string>{"sub", "Zeta", "a.bmp", "b.BMP"}));
        ChooseType(d, 1);
        EXPECT_EQ(d.ListedNames(), (std::vector<std::string>{"sub/", "Zeta/", "a.bmp", "b.BMP", "c.txt"}));
        // A typed pattern filters the list and keeps the dialog open.
        Type(d, "*.txt");
        EXPECT_FALSE(d.Ended());
        // The pattern applies to files only; the folders stay listed so that the user can still
        // move around.
        EXPECT_EQ(d.ListedNames(), (std::vector<std::string>{"sub/", "Zeta/", "c.txt"}));
        d.EndDialog(IDCANCEL);
    });
}

TEST_F(FileDialogTest, FoldersOpenByNameByTheListAndByTheUpButton) {
    FileDialog dialog(false, ".bmp", "*.bmp", dlg::OFN_OVERWRITEPROMPT | dlg::OFN_PATHMUSTEXIST, kFilter);
    const int answer = Run(dialog, [&](FileDialog& d) {
        Type(d, "sub");
        EXPECT_EQ(d.Folder(), root + "/sub");
        EXPECT_EQ(d.ListedNames(), (std::vector<std::string>{"deeper/", "inner.bmp"}));
        // Enter on a folder row of the list opens it.
        HWND list = d.GetDlgItem(dlg::kFileListId);
        dlg::GotoDlgCtrl(list);
        // Home selects the first row, which is the folder "deeper" because folders are listed
        // first.
        Key(VK_HOME);
        Key(VK_RETURN);
        EXPECT_EQ(d.Folder(), root + "/sub/deeper");
        Click(d.GetDlgItem(dlg::kFileUpId));
        EXPECT_EQ(d.Folder(), root + "/sub");
        // A file row chosen in the list fills the name field.
        dlg::GotoDlgCtrl(list);
        Key(VK_END);
        EXPECT_EQ(GetWindowText(d.GetDlgItem(dlg::kFileNameId)), "inner.bmp");
        // From "/sub" this resolves to "/Zeta/new", and the default extension makes it "new.bmp".
        // The folder exists and the file does not, so neither the path check nor the overwrite
        // question opens a box.
        Type(d, "..\\Zeta\\new");
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dialog.PathName(), root + "/Zeta/new.bmp");
    EXPECT_EQ(dialog.Folder(), root + "/Zeta");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileDialogTest, OpeningNeedsAFileThatExists) {
    FileDialog dialog(true, ".bmp", "*.bmp", dlg::OFN_FILEMUSTEXIST, kFilter);
    const int answer = Run(
        dialog,
        [&](FileDialog& d) {
            Type(d, "missing");
            EXPECT_FALSE(d.Ended());
            Type(d, "nowhere/a");
            EXPECT_FALSE(d.Ended());
            Type(d, "a");  // the default extension finds a.bmp
        },
        {VK_RETURN, VK_RETURN});
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dialog.PathName(), root + "/a.bmp");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], root + "/missing.bmp\nFile not found.\nCheck the file name and try again.");
    // The folder is checked before the file, so a name in a missing folder is reported as a bad
    // path. Both texts show the name with the default extension already added.
    EXPECT_EQ(boxes[1], root + "/nowhere/a.bmp\nPath does not exist.\nCheck the path and try again.");
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirstAndNoIsTheDefault) {
    FileDialog dialog(false, ".bmp", "*.bmp", dlg::OFN_OVERWRITEPROMPT | dlg::OFN_PATHMUSTEXIST, kFilter);
    const int answer = Run(
        dialog,
        [&](FileDialog& d) {
            // The extension is added before the check, so "a" asks about the existing a.bmp just
            // as the full name does.
            Type(d, "a");
            EXPECT_FALSE(d.Ended()) << "Enter answers No: the name is not taken";
            Type(d, "a.bmp");
        },
        {VK_RETURN, 'Y'});
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dialog.PathName(), root + "/a.bmp");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "a.bmp already exists.\nDo you want to replace it?");
}

TEST_F(FileDialogTest, EscapeCancelsWithNoName) {
    FileDialog dialog(false, ".bmp", "*.bmp", dlg::OFN_OVERWRITEPROMPT, kFilter);
    const int answer = Run(dialog, [&](FileDialog& d) {
        // Opening a folder is not a choice: the path is still empty after the cancel.
        Type(d, "sub");
        Key(VK_ESCAPE);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(dialog.PathName().empty());
}

TEST_F(FileDialogTest, AnInitialFolderThatIsMissingShowsTheWorkingDirectory) {
    FileDialog dialog(true, ".bmp", "*.bmp", 0, kFilter);
    const std::string saved = fs::current_path().string();
    // The working directory belongs to the whole process, so it is put back after Show; otherwise
    // later tests would start inside this test's temporary folder.
    fs::current_path(root + "/sub");
    // This test sets its own hook because Run would set the initial folder to `root`. The plain
    // cast holds as long as the file dialog is the only dialog shown here.
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        EXPECT_EQ(static_cast<FileDialog&>(d).Folder(), root + "/sub");
        d.EndDialog(IDCANCEL);
    });
    dialog.SetInitialFolder(root + "/not here");
    dialog.Show();
    fs::current_path(saved);
}

TEST_F(FileDialogTest, NobodyToAnswerMeansCancelWithoutAWindow) {
    // The in-memory backend has no person in front of it, and no test hook drives it.
    FileDialog dialog(false, ".bmp", "*.bmp", dlg::OFN_OVERWRITEPROMPT, kFilter);
    // No hook is left from an earlier test, since the base TearDown clears it each time.
    EXPECT_EQ(dialog.Show(), IDCANCEL);
    EXPECT_EQ(dialog.GetHwnd(), nullptr);
}

}  // namespace
}  // namespace dlgtest
