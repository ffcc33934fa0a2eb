// The program's nine file dialogs over a private base folder, on the in-memory window backend
// and driven by keys: start folders, remembered folders, the working directory, the typed name
// taken as typed, and the base folder standing in for a start folder that cannot be made.

#include <filesystem>
#include <functional>

#include "app/FileDialogs.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "platform/dialog/FileDialog.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using dlg::FileDialog;
using namespace wnd;

// Gives each test an empty base folder of its own and drives the dialogs through a modal hook. The
// base folder, the remembered folders and the working directory belong to the whole process, so
// SetUp and TearDown save, clear and restore them.
class FileDialogsTest : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        savedDir = fs::current_path().string();
        savedBase = gBaseDir;
        // Canonical, because the tests compare this text with the folder a dialog reports; a
        // symbolic link in the temporary path would make equal folders look different.
        root = fs::canonical(dir.Path()).string();
        // Ends in a backslash, so Designed can append a relative path directly.
        gBaseDir = ToDesignedPath(root) + "\\";
        ForgetDialogFolders();
    }
    void TearDown() override {
        ForgetDialogFolders();
        gBaseDir = savedBase;
        // Leaves the temporary folder before `dir` removes it when the fixture is destroyed.
        fs::current_path(savedDir);
        DialogTest::TearDown();
    }

    // What a dialog saw while it was open.
    struct Seen {
        std::string folder;      // the folder its list showed first
        std::string workingDir;  // designed form
        std::string caption;
        std::vector<std::string> types;
    };
    // Runs `open` with the file dialog driven by `drive`; message boxes get the keys of `boxKeys`.
    bool Run(const std::function<bool(std::string&)>& open, std::string& path,
             const std::function<void(FileDialog&)>& drive, std::vector<int> boxKeys = {}) {
        // Called for every modal dialog that opens while `open` runs, so a message box raised by
        // the file dialog comes through here as well and the cast tells them apart.
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            if (auto* file = dynamic_cast<FileDialog*>(&d)) {
                // Recorded before `drive` acts, since typing a folder's name changes what the
                // dialog shows.
                seen.folder = file->Folder();
                seen.workingDir = CurrentDirectory();
                seen.caption = d.Template().caption;
                seen.types.clear();
                HWND types = d.GetDlgItem(dlg::kFileTypeId);
                for (LRESULT i = 0; i < SendMessage(types, dlg::CB_GETCOUNT, 0, 0); ++i) {
                    std::string text;
                    // This backend's list box writes into a std::string whose address is passed,
                    // not into a character buffer.
                    SendMessage(types, dlg::CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text));
                    seen.types.push_back(text);
                }
                drive(*file);
                // A drive that leaves the dialog open is a failure; cancelling it lets `open`
                // return, so the test can go on.
                if (!file->Ended()) {
                    ADD_FAILURE() << "the dialog is still open";
                    file->EndDialog(IDCANCEL);
                }
                return;
            }
            ++boxes;
            // A box that no test key was given for is cancelled, but it has been counted, so a
            // test can still notice it.
            if (boxKeys.empty()) {
                d.EndDialog(IDCANCEL);
                return;
            }
            const int key = boxKeys.front();
            boxKeys.erase(boxKeys.begin());
            // 'Y' is sent as a typed character and the others as key presses; each box uses up one
            // entry.
            if (key == 'Y') Char(U'y');
            else Key(key);
        });
        return open(path);
    }
    // Puts the text in the name field and presses Enter. Each byte is sent as one character, so
    // names must be plain ASCII. Depending on the name, the dialog may still be open afterwards.
    static void Type(FileDialog& d, const std::string& text) {
        dlg::GotoDlgCtrl(d.GetDlgItem(dlg::kFileNameId));
        for (char c : text) Char(static_cast<char32_t>(c));
        Key(VK_RETURN);
    }
    std::string Designed(const std::string& relative) const { return gBaseDir + relative; }
    void CheckDialogs();


    testsupport::TempDir dir;
    std::string root;
    std::string savedDir;
    std::string savedBase;
    Seen seen;
    // Counts over all runs of a test and is not reset by Run.
    int boxes = 0;
};

// What one dialog is expected to do. `folder` ends in a backslash and `remembered` is the kind
// number passed to RememberedDialogFolder; the open and save dialogs of one sort share it.
struct DialogCase {
    const char* name;
    std::function<bool(std::string&)> open;
    bool opens;             // an open dialog: the file must exist
    const char* folder;     // the start folder under the base folder
    const char* extension;
    const char* types;      // the first type's text
    int remembered;         // -1: not remembered
    bool made;              // the start folder is made when missing
};

std::vector<DialogCase> Dialogs() {
    return {
        {"OpenSampleScene", [](std::string& p) { return OpenSampleSceneDialog(p); }, true, "Sample Tarnwicks\\", ".tks",
         "Sample Tarnwicks (*.tks)", -1, false},
        {"OpenScene", [](std::string& p) { return OpenSceneDialog(p); }, true, "Tarnwicks\\", ".tks",
         "Tarnwick Studio Files (*.tks)", 0, true},
        {"SaveScene", [](std::string& p) { return SaveSceneDialog(p); }, false, "Tarnwicks\\", ".tks",
         "Tarnwick Studio Files (*.tks)", 0, true},
        {"OpenMovie", [](std::string& p) { return OpenMovieDialog(p); }, true, "movies\\", ".avi", "Movie files (*.avi)",
         1, false},
        {"SaveMovie", [](std::string& p) { return SaveMovieDialog(p); }, false, "movies\\", ".avi", "Movie files (*.avi)",
         1, true},
        {"OpenScreenShot", [](std::string& p) { return OpenScreenShotDialog(p); }, true, "Screen Shots\\", ".bmp",
         "Bitmap files (*.bmp)", 2, true},
        {"SaveScreenShot", [](std::string& p) { return SaveScreenShotDialog(p); }, false, "Screen Shots\\", ".bmp",
         "Bitmap files (*.bmp)", 2, true},
        {"SaveModel", [](std::string& p) { return SaveModelDialog(p); }, false, "data\\tree\\", ".ism",
         "Model files (*.ism)", 3, true},
        {"SaveStyle", [](std::string& p) { return SaveStyleDialog(p, nullptr, "data\\styles"); }, false,
         "data\\styles\\", ".sty", "Style files (*.sty)", -1, false},
    };
}

// Each dialog of the table: where it starts, a typed name, the working directory during and
// after, the folders remembered.
void FileDialogsTest::CheckDialogs() {
    for (const DialogCase& c : Dialogs()) {
        SCOPED_TRACE(c.name);
        // Otherwise a dialog could start in the folder remembered from the case before it, and the
        // default start folder would go untested.
        ForgetDialogFolders();
        const std::string native = platform::ToNativePath(Designed(c.folder));
        // Folders are prepared for the open dialogs, which need a file to pick, and for SaveStyle,
        // which is not expected to make its own. For a dialog such as SaveModel the folder is
        // missing at this point, so the directory check below proves that the dialog made it.
        if (!c.made || c.opens) fs::create_directories(native);  // the save dialogs make their own
        if (c.opens) testsupport::WriteWholeFile(native + "/pick" + c.extension, "x");
        // A leftover value, to show that the dialog replaces the path and does not add to it.
        std::string path = "stale";
        ASSERT_TRUE(Run(c.open, path, [&](FileDialog& d) { Type(d, "pick"); }));
        // Only "pick" was typed: the dialog adds the folder and the extension, so SaveMovie gives
        // "movies\pick.avi" under the base folder.
        EXPECT_EQ(path, Designed(c.folder) + "pick" + c.extension);
        // Folder() has no closing slash, while the native form of the start folder does.
        EXPECT_EQ(seen.folder + "/", native) << "the list started elsewhere";
        EXPECT_EQ(seen.workingDir, Designed(c.folder));
        EXPECT_EQ(CurrentDirectory(), gBaseDir);
        EXPECT_TRUE(fs::is_directory(native));
        EXPECT_EQ(boxes, 0);
        EXPECT_EQ(seen.caption, c.opens ? "Open" : "Save As");
        EXPECT_EQ(seen.types, (std::vector<std::string>{c.types, "All files (*.*)"}));
        // Checks the other kinds too: one dialog may change its own kind and no other. With -1 no
        // kind matches, so all four must be empty.
        for (int kind = 0; kind < 4; ++kind) {
            EXPECT_EQ(RememberedDialogFolder(kind), kind == c.remembered ? Designed(c.folder) : "") << kind;
        }
        // A folder made by one case must not serve the next: OpenScene leaves "Tarnwicks" behind,
        // which SaveScene has to make for itself.
        fs::remove_all(root);
        fs::create_directories(root);
    }
}

TEST_F(FileDialogsTest, EachDialogStartsInItsFolderTakesATypedNameAndPutsTheWorkingDirectoryBack) { CheckDialogs(); }

// The same through SDL's windows (its offscreen driver), as the program runs them.
class FileDialogsOnSdlTest : public FileDialogsTest {
protected:
    void SetUp() override {
        FileDialogsTest::SetUp();
        // The base SetUp has started the in-memory backend, so it is shut down before another is
        // started.
        wnd::Shutdown();
        // Set before Init, because SDL reads the driver's name when its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(wnd::Init("sdl"));
        // A skip in SetUp also keeps the test body from running, so a machine without the driver
        // reports a skip and not a failure.
        if (!wnd::CanCreateWindows()) GTEST_SKIP() << "SDL's offscreen driver is not available";
    }
};

TEST_F(FileDialogsOnSdlTest, EachDialogWorksInRealWindows) { CheckDialogs(); }

// Cancelling clears the path the caller passed in and leaves the remembered folder empty, but the
// start folder has been made by then and stays.
TEST_F(FileDialogsTest, CancelGivesAnEmptyPathAndRemembersNothing) {
    std::string path = "stale";
    EXPECT_FALSE(Run([](std::string& p) { return SaveScreenShotDialog(p); }, path, [&](FileDialog&) { Key(VK_ESCAPE); }));
    EXPECT_EQ(path, "");
    EXPECT_EQ(RememberedDialogFolder(2), "");
    EXPECT_EQ(CurrentDirectory(), gBaseDir);
    EXPECT_TRUE(fs::is_directory(root + "/Screen Shots")) << "the start folder is made before the dialog shows";
}

TEST_F(FileDialogsTest, TheFolderOfTheChosenFileIsWhereTheNextDialogStarts) {
    fs::create_directories(root + "/Screen Shots/june");
    auto save = [](std::string& p) { return SaveScreenShotDialog(p); };
    std::string path;
    ASSERT_TRUE(Run(save, path, [&](FileDialog& d) {
        // The name of an existing folder moves the dialog into it and leaves it open, so the
        // second name is saved inside "june".
        Type(d, "june");
        Type(d, "first");
    }));
    EXPECT_EQ(path, Designed("Screen Shots\\june\\first.bmp"));
    EXPECT_EQ(RememberedDialogFolder(2), Designed("Screen Shots\\june\\"));
    // The open dialog of the same kind starts there too; other kinds do not.
    testsupport::WriteWholeFile(root + "/Screen Shots/june/first.bmp", "x");
    // The file is named without a folder, so it is found only if the dialog really started in
    // "june".
    ASSERT_TRUE(Run([](std::string& p) { return OpenScreenShotDialog(p); }, path, [&](FileDialog& d) { Type(d, "first"); }));
    EXPECT_EQ(seen.workingDir, Designed("Screen Shots\\june\\"));
    EXPECT_EQ(path, Designed("Screen Shots\\june\\first.bmp"));
    // Movies are another kind, so this dialog starts in its default folder although a screenshot
    // folder is remembered.
    ASSERT_TRUE(Run([](std::string& p) { return SaveMovieDialog(p); }, path, [&](FileDialog& d) { Type(d, "m"); }));
    EXPECT_EQ(seen.workingDir, Designed("movies\\"));
    EXPECT_EQ(CurrentDirectory(), gBaseDir);
}

TEST_F(FileDialogsTest, AnExistingFileIsReplacedOnlyAfterYes) {
    fs::create_directories(root + "/Screen Shots");
    testsupport::WriteWholeFile(root + "/Screen Shots/old.bmp", "x");
    std::string path;
    ASSERT_TRUE(Run([](std::string& p) { return SaveScreenShotDialog(p); }, path,
                    [&](FileDialog& d) {
                        // Enter on the first box takes its default answer, which is not to
                        // replace: the file dialog stays open. The same name is then typed again
                        // and the second box gets 'Y', which makes two boxes in all.
                        Type(d, "old");
                        EXPECT_FALSE(d.Ended());
                        Type(d, "old");
                    },
                    {VK_RETURN, 'Y'}));
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(path, Designed("Screen Shots\\old.bmp"));
}

TEST_F(FileDialogsTest, ANameOutsideTheStartFolderIsTakenAsTyped) {
    fs::create_directories(root + "/elsewhere");
    std::string path;
    // The typed path is taken relative to "Screen Shots", and the result no longer contains the
    // "..". The folder it leads to is the one remembered.
    ASSERT_TRUE(Run([](std::string& p) { return SaveScreenShotDialog(p); }, path,
                    [&](FileDialog& d) { Type(d, "..\\elsewhere\\shot"); }));
    EXPECT_EQ(path, Designed("elsewhere\\shot.bmp"));
    EXPECT_EQ(RememberedDialogFolder(2), Designed("elsewhere\\"));
}

TEST_F(FileDialogsTest, AStartFolderThatCannotBeMadeOpensTheBaseFolder) {
    // A file where the folder should be.
    testsupport::WriteWholeFile(root + "/Screen Shots", "in the way");
    std::string path;
    ASSERT_TRUE(Run([](std::string& p) { return SaveScreenShotDialog(p); }, path, [&](FileDialog& d) { Type(d, "shot"); }));
    // List and working directory must fall back together, or a typed name would be saved somewhere
    // other than the folder on show.
    EXPECT_EQ(seen.folder, root);
    EXPECT_EQ(seen.workingDir, gBaseDir);
    EXPECT_EQ(path, Designed("shot.bmp"));
    EXPECT_EQ(CurrentDirectory(), gBaseDir);
}

}  // namespace
