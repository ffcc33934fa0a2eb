// The report dialog and the contents dialog on the in-memory window backend, driven by control
// id: what they show, the hover timer, sending through a stand-in mail program, and the ticks
// and viewer of the contents dialog.

#include <filesystem>
#include <functional>

#include "faultpost/ReportContentsDlg.h"
#include "faultpost/ReportDlg.h"
#include "platform/dialog/ListView.h"
#include "platform/dialog/ToolTip.h"
#include "platform/window/Cursor.h"
#include "tests/dialog/DialogTestSupport.h"
#include "tests/faultpost/FaultpostTestSupport.h"

namespace fptest {
namespace {

namespace fs = std::filesystem;
using namespace wnd;
using testsupport::WriteWholeFile;

constexpr int kMessageTextId = 0xFFFF;  // the text of the platform's message box

// Gives each test a report folder of its own with a log and a dump, and runs the dialogs through a
// hook that plays the user. Whatever the dialogs leave behind is read from `messages`,
// `contentsRuns` and the files in `dir`.
class ReportDlgTest : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The dialogs are built from Faultpost's resources, so the table must be in place before a
        // test makes one; TearDown takes it out again before the base class ends.
        resources = std::make_unique<FaultpostResourcesScope>();
        folders.program = testsupport::BinDir();
        folders.report = dir.Path();
        WriteWholeFile(dir.File("ERRORLOG.TXT"), "Tarnwick crashed.\r\n");
        // With no Faultpost.ini these two files are what the dialog finds, the log as file 0 and
        // the dump as file 1; the tests count on that order.
        WriteFileOfSize(dir.File("CRASH.DMP"), 5000, true);
    }
    void TearDown() override {
        resources.reset();
        DialogTest::TearDown();
    }

    // Runs the report dialog; `drive` acts on it once it is up (the dialog is then ended with
    // Cancel if it is still open). The contents dialog gets `contents` (then its close box),
    // and message boxes are recorded and answered OK.
    int Run(ReportDlg& report, const std::function<void(ReportDlg&)>& drive,
            const std::function<void(ReportContentsDlg&)>& contents = {}) {
        // The hook is called for each modal dialog as it comes up, and is entered again when
        // `drive` opens the contents dialog or a message box from inside the report dialog. What
        // is neither of the two known dialogs is taken for a message box. Each branch ends its
        // dialog, or DoModal would not return and the test would hang.
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            if (auto* r = dynamic_cast<ReportDlg*>(&d)) {
                drive(*r);
                if (!r->Ended()) r->EndDialog(IDCANCEL);
            } else if (auto* c = dynamic_cast<ReportContentsDlg*>(&d)) {
                ++contentsRuns;
                if (contents) contents(*c);
                if (!c->Ended()) {
                    // Goes the way of the window's close box rather than through EndDialog, so the
                    // dialog's own handling of a close is tested; the event has to be pumped to
                    // arrive.
                    events::CloseRequested(c->GetHwnd());
                    Pump();
                }
            } else {
                // The text is read first, while the box and its controls are still in use.
                messages.push_back(GetWindowText(d.GetDlgItem(kMessageTextId)));
                d.EndDialog(IDOK);
            }
        });
        return report.DoModal();
    }
    // The characters go to whatever has the focus, so a test first moves the focus to the field it
    // wants to fill.
    static void Type(const std::u32string& text) {
        for (char32_t c : text) Char(c);
    }
    // Clicks a row of the contents list: on its check box, or a double click on its name.
    static void ClickRow(ReportContentsDlg& c, int row, bool onBox, bool twice = false) {
        HWND list = c.GetDlgItem(ReportContentsDlg::kListId);
        RECT r{};
        ASSERT_TRUE(dlg::ListView_GetRowRect(list, row, &r));
        // 8 pixels in lies on the check box and 150 in the name column, the same places the list's
        // own test uses.
        POINT p{onBox ? 8 : 150, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        ScreenToClient(c.GetHwnd(), &p);
        // The event is given to the dialog, in its coordinates, and finds the list from there. A
        // double click is sent as one press with count 2, without a single click before it.
        events::MouseButtonEvent(c.GetHwnd(), p.x, p.y, events::MouseButton::Left, true, twice ? 2 : 1);
        Pump();
        Press(c.GetHwnd(), p, false);
    }
    static std::string Viewer(ReportContentsDlg& c) { return GetWindowText(c.GetDlgItem(ReportContentsDlg::kViewerId)); }

    testsupport::TempDir dir;
    ReportFolders folders;
    std::unique_ptr<FaultpostResourcesScope> resources;
    std::vector<std::string> messages;
    int contentsRuns = 0;
};

// The hook runs once the dialog is up, and by then the files are listed and zipped; nothing here
// asks for the archive.
TEST_F(ReportDlgTest, ItOpensWithTheProgramsTitleAndIconAndHasTheArchiveMadeAlready) {
    ReportDlg report(kCrashedName, folders);
    const int answer = Run(report, [&](ReportDlg& r) {
        EXPECT_EQ(GetWindowText(r.GetHwnd()), kCrashedTitle);
        EXPECT_EQ(GetWindowText(r.GetDlgItem(ReportDlg::kBannerId)),
                  std::string(kCrashedTitle) +
                      " has encountered a problem and needs to close.  We are sorry for the inconvenience.");
        ASSERT_NE(r.ProgramIcon(), nullptr);
        EXPECT_EQ(r.ProgramIcon()->Width(), 32);
        ASSERT_EQ(r.Files().size(), 2u);
        EXPECT_EQ(r.ZippedCount(), 2);
        EXPECT_EQ(r.ZipPath(), dir.File("faultpost.zip"));
        // The order of the entries is the order of the file list, log first.
        EXPECT_EQ(ZipEntries(r.ZipPath()).value_or(std::vector<std::string>{}),
                  (std::vector<std::string>{"ERRORLOG.TXT", "CRASH.DMP"}));
        Click(r.GetDlgItem(ReportDlg::kDontSendId));
        EXPECT_TRUE(r.Ended());
    });
    // Don't Send ends the dialog with the same answer as Cancel.
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(fs::exists(dir.File("faultpost.zip"))) << "Don't Send keeps the archive";
    EXPECT_TRUE(messages.empty());
}

// Two fallbacks for the program's name: a file with no version block lends its file name as the
// title, and a path that climbs out is cut down to its last part.
TEST_F(ReportDlgTest, AProgramWithoutVersionOrIconIsCalledByItsFileNameAndNoNameLeadsOutOfItsFolder) {
    testsupport::TempDir programs;
    WriteWholeFile(programs.File("plain.scr"), "not a program");
    folders.program = programs.Path();
    ReportDlg plain("plain.scr", folders);
    Run(plain, [&](ReportDlg& r) {
        EXPECT_EQ(GetWindowText(r.GetHwnd()), "plain.scr");
        EXPECT_EQ(r.ProgramIcon(), nullptr);
        // The archive takes the name without its extension: plain.scr gives plain.zip, not
        // plain.scr.zip.
        EXPECT_EQ(r.ZipPath(), dir.File("plain.zip"));
    });

    folders.program = testsupport::BinDir();
    ReportDlg climbing(std::string("../../") + kCrashedName, folders);
    // "../../faultpost" becomes plain "faultpost" inside the program folder. Path and title can be
    // asked of a dialog that has not been run.
    EXPECT_EQ(climbing.ProgramPath(), testsupport::BinDir() + "/" + kCrashedName);
    EXPECT_EQ(climbing.Title(), kCrashedTitle);
}

// The dialog learns where the mouse is only when its timer looks, so the test moves the backend's
// clock by hand and pumps to deliver the tick.
TEST_F(ReportDlgTest, TheHandCursorFollowsTheIconOnTheEightyMillisecondTimer) {
    ReportDlg report(kCrashedName, folders);
    Run(report, [&](ReportDlg& r) {
        HWND top = r.GetHwnd();
        ASSERT_EQ(r.HandCursor(), LoadSystemCursor(IDC_HAND));
        MouseAt(top, CentreOf(r.GetDlgItem(ReportDlg::kIconId)));
        EXPECT_FALSE(r.OverIcon()) << "nothing changes before the timer looks";
        // Without this check the test would pass even if the move alone changed the cursor and the
        // timer did nothing.
        EXPECT_NE(GetCursor(), r.HandCursor());
        null::AdvanceTimeMs(ReportDlg::kHoverMs);
        Pump();
        EXPECT_TRUE(r.OverIcon());
        EXPECT_EQ(GetCursor(), r.HandCursor());
        // Moving on over the icon keeps the hand (the dialog answers WM_SETCURSOR).
        POINT p = CentreOf(r.GetDlgItem(ReportDlg::kIconId));
        // A few pixels from the centre is still on the icon. The clock does not move here, so the
        // cursor has to hold without a tick.
        MouseAt(top, {p.x + 3, p.y + 2});
        EXPECT_EQ(GetCursor(), r.HandCursor());
        // Off the icon: the cursor it replaced comes back at the next tick.
        MouseAt(top, CentreOf(r.GetDlgItem(ReportDlg::kDescriptionId)));
        null::AdvanceTimeMs(ReportDlg::kHoverMs);
        Pump();
        // The state and the cursor must go back together.
        EXPECT_FALSE(r.OverIcon());
        EXPECT_NE(GetCursor(), r.HandCursor());
    });
}

// Follows a report from the typed description to the arguments of the mail program, with the
// address taken from Faultpost.ini in the report folder.
TEST_F(ReportDlgTest, SendHandsTheArchiveAndTheDescriptionToTheMailProgram) {
    RecordingProgram mail("xdg-email");
    WriteWholeFile(dir.File("Faultpost.ini"), "[Mail]\nTo=crashes@korvane.example\n");
    ReportDlg report("tarnwick", folders);
    const int answer = Run(report, [&](ReportDlg& r) {
        // Type and Key go to the focused control, so the description gets the focus first.
        dlg::GotoDlgCtrl(r.GetDlgItem(ReportDlg::kDescriptionId));
        Type(U"The saver stopped ");
        Key(VK_RETURN);
        Type(U"when the fish came.");
        Click(r.GetDlgItem(ReportDlg::kSendId));
    });
    EXPECT_EQ(answer, IDOK);
    const auto args = mail.WaitForRecord();
    ASSERT_TRUE(args.has_value());
    // The description is one argument with CR LF inside. The recorder's file is split at LF, so it
    // shows here as two entries, the first with its CR still on.
    EXPECT_EQ(*args, (std::vector<std::string>{"--utf8", "--subject", "Error report for tarnwick", "--body",
                                               "The saver stopped \r", "when the fish came.", "--attach",
                                               dir.File("tarnwick.zip"), "crashes@korvane.example"}));
    EXPECT_TRUE(messages.empty());
    // The archive was built again for the sending: the one from the opening is kept.
    EXPECT_TRUE(fs::exists(dir.File("tarnwick.zip.0001")));
}

// Sending needs a ticked file or some words. The first try has neither and must leave the dialog
// open; the second has words only.
TEST_F(ReportDlgTest, WithNothingTickedSendAsksForADescriptionAndThenSendsItAlone) {
    RecordingProgram mail("xdg-email");
    ReportDlg report("tarnwick", folders);
    const int answer = Run(
        report,
        [&](ReportDlg& r) {
            // Opens the contents dialog, whose part is played by the second function below; the
            // click returns only after that dialog has closed.
            Click(r.GetDlgItem(ReportDlg::kLinkId));
            ASSERT_EQ(contentsRuns, 1);
            Click(r.GetDlgItem(ReportDlg::kSendId));
            EXPECT_FALSE(r.Ended());
            ASSERT_EQ(messages.size(), 1u);
            // The two blanks and the line break in the middle belong to the message and are
            // compared as they stand.
            EXPECT_EQ(messages[0], "Please select a file to send, or enter  \r\na message describing the problem.");
            EXPECT_FALSE(mail.Ran());
            dlg::GotoDlgCtrl(r.GetDlgItem(ReportDlg::kDescriptionId));
            Type(U"Only words.");
            Click(r.GetDlgItem(ReportDlg::kSendId));
            EXPECT_TRUE(r.Ended());
        },
        [&](ReportContentsDlg& c) {
            // Both rows start ticked, so a click on each box unticks it; OK then carries this over
            // to the report dialog.
            ClickRow(c, 0, true);
            ClickRow(c, 1, true);
            Click(c.GetDlgItem(IDOK));
        });
    EXPECT_EQ(answer, IDOK);
    const auto args = mail.WaitForRecord();
    ASSERT_TRUE(args.has_value());
    // With no files there is no --attach, and with no ini the address is the built-in one.
    EXPECT_EQ(*args, (std::vector<std::string>{"--utf8", "--subject", "Error report for tarnwick", "--body",
                                               "Only words.", kDefaultSupportAddress}));
    EXPECT_EQ(messages.size(), 1u);
}

// The contents dialog works on its own copy of the ticks. Only its Close button hands them back,
// and the archive is then built from what was handed back.
TEST_F(ReportDlgTest, CloseKeepsTheNewTicksAndTheCloseBoxTheOldOnes) {
    RecordingProgram mail("xdg-email");
    ReportDlg report("tarnwick", folders);
    Run(
        report,
        [&](ReportDlg& r) {
            Click(r.GetDlgItem(ReportDlg::kLinkId));  // unticks the log, closes with the close box
            EXPECT_TRUE(r.Files()[0].send);
            Click(r.GetDlgItem(ReportDlg::kLinkId));  // unticks the log, closes with Close
            EXPECT_FALSE(r.Files()[0].send);
            EXPECT_TRUE(r.Files()[1].send);
            Click(r.GetDlgItem(ReportDlg::kSendId));
        },
        [&](ReportContentsDlg& c) {
            HWND list = c.GetDlgItem(ReportContentsDlg::kListId);
            // On the second opening this proves that the first untick was dropped along with the
            // close box.
            EXPECT_TRUE(dlg::ListView_GetCheckState(list, 0));
            ClickRow(c, 0, true);
            EXPECT_FALSE(dlg::ListView_GetCheckState(list, 0));
            // In the first round nothing is clicked here, so Run closes the dialog through its
            // close box; in the second the button does it.
            if (contentsRuns == 2) Click(c.GetDlgItem(IDOK));
        });
    ASSERT_TRUE(mail.WaitForRecord().has_value());
    // The archive made at the opening held both files, so a single entry shows that Send built it
    // anew from the present ticks.
    EXPECT_EQ(ZipEntries(dir.File("tarnwick.zip")).value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"CRASH.DMP"}));
}

// Resting on a cell of the contents list shows a tip after the delay: the cell's text, and
// for a file's name where the file lies. A new cell, leaving the rows, a press or a key hides
// it.
TEST_F(ReportDlgTest, TheContentsListShowsATipForTheCellThePointerRestsOn) {
    ReportDlg report(kCrashedName, folders);
    Run(report, [&](ReportDlg& r) { Click(r.GetDlgItem(ReportDlg::kLinkId)); },
        [&](ReportContentsDlg& c) {
            HWND top = c.GetHwnd();
            HWND list = c.GetDlgItem(ReportContentsDlg::kListId);
            RECT row{};
            ASSERT_TRUE(dlg::ListView_GetRowRect(list, 1, &row));
            // Adds up the column widths to get the left edge of each of the five columns: left[2]
            // is the width of column 0 plus that of column 1.
            int left[5] = {};
            for (int column = 1; column < 5; ++column) {
                left[column] = left[column - 1] + static_cast<int>(SendMessage(list, dlg::LVM_GETCOLUMNWIDTH, column - 1, 0));
            }
            // A point 10 pixels into a cell of row 1, the dump's row, in the dialog's coordinates.
            const auto onCell = [&](int column) {
                POINT p{left[column] + 10, (row.top + row.bottom) / 2};
                ClientToScreen(list, &p);
                ScreenToClient(top, &p);
                return p;
            };
            // The tip is looked for among the dialog's children, not the list's. A hidden one
            // counts as none, so it may be kept and used again.
            const auto tip = [&]() -> HWND {
                for (HWND child : GetChildWindows(top)) {
                    if (GetClassName(child) == dlg::TOOLTIPS_CLASS && IsWindowVisible(child)) return child;
                }
                return nullptr;
            };
            // Time passes only when the clock is moved, so the waits are exact and cost no real
            // time.
            const auto rest = [&](std::uint64_t ms) {
                null::AdvanceTimeMs(ms);
                Pump();
            };

            MouseAt(top, onCell(2));
            // One poll short of the delay must show nothing, and the one poll after it completes
            // the delay. The two waits together pin the moment down to one step of the timer.
            rest(dlg::kInfoTipDelayMs - dlg::kInfoTipPollMs);
            EXPECT_EQ(tip(), nullptr) << "too early";
            rest(dlg::kInfoTipPollMs);
            ASSERT_NE(tip(), nullptr);
            EXPECT_EQ(GetWindowText(tip()), "Crash Dump");
            RECT box{}, dialog{};
            GetWindowRect(tip(), &box);
            GetWindowRect(top, &dialog);
            POINT pointer{};
            GetCursorPos(&pointer);
            EXPECT_GT(box.top, pointer.y) << "the tip sits below the pointer";
            // The tip is a child of the dialog and would be cut off at its edge, so it has to lie
            // wholly inside.
            EXPECT_TRUE(box.left >= dialog.left && box.right <= dialog.right && box.bottom <= dialog.bottom);

            MouseAt(top, onCell(1));
            EXPECT_EQ(tip(), nullptr) << "a new cell starts the wait again";
            // The whole delay has to pass again here; time spent on the cell before does not
            // count.
            rest(dlg::kInfoTipDelayMs);
            ASSERT_NE(tip(), nullptr);
            // The name column shows the full path, while the other columns repeat the text of the
            // cell.
            EXPECT_EQ(GetWindowText(tip()), dir.File("CRASH.DMP"));

            // Off the rows (the list hears nothing of it: its timer looks).
            MouseAt(top, CentreOf(c.GetDlgItem(ReportContentsDlg::kViewerId)));
            // One poll is enough, since leaving needs no delay.
            rest(dlg::kInfoTipPollMs);
            EXPECT_EQ(tip(), nullptr);

            MouseAt(top, onCell(3));
            rest(dlg::kInfoTipDelayMs);
            ASSERT_NE(tip(), nullptr);
            EXPECT_EQ(GetWindowText(tip()), "DMP File");
            // The key goes to the focused control, so the list must have the focus to hear it.
            dlg::GotoDlgCtrl(list);
            Key(VK_DOWN);
            EXPECT_EQ(tip(), nullptr) << "a key hides it";
            // The check-box column has no text: no tip.
            MouseAt(top, onCell(0));
            // Twice the delay, so that a tip that was merely late would still be caught.
            rest(dlg::kInfoTipDelayMs * 2);
            EXPECT_EQ(tip(), nullptr);
        });
    EXPECT_EQ(contentsRuns, 1);
}

// Two ways to fail, a mail program that exits with 4 and a PATH with no mail program on it, must
// end in the same message and still close the dialog with OK.
TEST_F(ReportDlgTest, AMailProgramThatFailsOrIsMissingEndsInTheNotSentMessage) {
    // The message names the archive and the address, which is all the user needs to send the
    // report by hand.
    const std::string notSent = "The error report was not sent.  Please send the file\r\n    '" +
                                dir.File("tarnwick.zip") + "'\r\nto " + kDefaultSupportAddress + ".";
    {
        RecordingProgram mail("xdg-email", 4);
        ReportDlg report("tarnwick", folders);
        EXPECT_EQ(Run(report, [&](ReportDlg& r) { Click(r.GetDlgItem(ReportDlg::kSendId)); }), IDOK);
        EXPECT_TRUE(mail.Ran());
        EXPECT_EQ(messages, std::vector<std::string>{notSent});
    }
    messages.clear();
    testsupport::TempDir nothing;
    // Copied into a string before PATH is changed, because setenv may invalidate what getenv
    // returned.
    const std::string path = std::getenv("PATH");
    // An empty folder becomes the whole PATH, so no xdg-email of the machine can be found. It is
    // put back by hand, so nothing that can leave the test early may come in between.
    setenv("PATH", nothing.Path().c_str(), 1);
    ReportDlg report("tarnwick", folders);
    EXPECT_EQ(Run(report, [&](ReportDlg& r) { Click(r.GetDlgItem(ReportDlg::kSendId)); }), IDOK);
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(messages, std::vector<std::string>{notSent});
}

// The mail's fields hold 517 characters: a longer subject is cut there, while an archive path
// or address that long is not cut (that would attach another file or mail a stranger) but
// ends in the not-sent message with the whole path.
TEST_F(ReportDlgTest, AnOverLongSubjectIsCutAndAnOverLongPathOrAddressIsNotSent) {
    {
        RecordingProgram mail("xdg-email");
        // 3 + 600 + 9 = 612 characters; with the 17 of "Error report for " the subject would have
        // 629, so 112 are cut.
        const std::string longName = "C:\\" + std::string(600, 'd') + "\\tarnwick";
        ReportDlg report(longName, folders);
        Run(report, [&](ReportDlg& r) { Click(r.GetDlgItem(ReportDlg::kSendId)); });
        const auto args = mail.WaitForRecord();
        ASSERT_TRUE(args.has_value());
        ASSERT_GE(args->size(), 3u);
        // Entry 2 is the subject, after --utf8 and --subject. The mail still goes out, as a cut
        // subject does no harm.
        EXPECT_EQ((*args)[2], ("Error report for " + longName).substr(0, 517));
        EXPECT_TRUE(messages.empty());
    }
    struct Case {
        const char* what;
        bool deepFolder;
        std::string address;
    } cases[] = {
        {"archive path", true, ""},
        {"address", false, std::string(520, 'a') + "@korvane.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // A new recorder for each case, so a record from the case before cannot count as a run.
        RecordingProgram mail("xdg-email");
        testsupport::TempDir deep;
        std::string folder = deep.Path();
        if (c.deepFolder) {
            // Three folders of 200 characters, since Linux file systems commonly allow at most 255
            // in one name. With the slashes this adds 603 characters, enough to pass 517 by
            // itself.
            for (int i = 0; i < 3; ++i) folder += "/" + std::string(200, static_cast<char>('p' + i));
            fs::create_directories(folder);
            // The deep folder is the report folder in this case and needs a file of its own, or
            // there would be nothing to attach.
            WriteWholeFile(folder + "/ERRORLOG.TXT", "Tarnwick crashed.\r\n");
        } else {
            folder = dir.Path();
        }
        // Only the address case writes an ini; its address has 520 + 16 = 536 characters.
        if (!c.address.empty()) WriteWholeFile(folder + "/Faultpost.ini", "[Mail]\nTo=" + c.address + "\n");
        // A copy, so the fixture's own folders stay as they were for the next case.
        ReportFolders where = folders;
        where.report = folder;
        ReportDlg report("tarnwick", where);
        Run(report, [&](ReportDlg& r) {
            Click(r.GetDlgItem(ReportDlg::kSendId));
            EXPECT_TRUE(r.Ended());
        });
        EXPECT_FALSE(mail.Ran());
        ASSERT_EQ(messages.size(), 1u);
        const std::string zip = folder + "/tarnwick.zip";
        EXPECT_EQ(messages[0], "The error report was not sent.  Please send the file\r\n    '" + zip + "'\r\nto " +
                                   (c.address.empty() ? std::string(kDefaultSupportAddress) : c.address) + ".");
        if (c.deepFolder) {
            // Guards the test itself: with a shorter path the case would no longer touch the
            // limit.
            EXPECT_GT(zip.size(), 517u);
        }
    }
}

// A failed archive is treated differently from a failed mail: the dialog stays open, so the user
// can try again or give up.
TEST_F(ReportDlgTest, AnArchiveThatCannotBeWrittenIsNotMailedAndTheUserIsTold) {
    RecordingProgram mail("xdg-email");
    ReportDlg report("tarnwick", folders);
    Run(report, [&](ReportDlg& r) {
        // Something takes the archive's place after it was made.
        fs::remove(r.ZipPath());
        // A folder of that name cannot be opened for writing as a file, so building the archive
        // for the sending fails.
        fs::create_directory(r.ZipPath());
        Click(r.GetDlgItem(ReportDlg::kSendId));
        EXPECT_FALSE(r.Ended());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("could not be written"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(r.ZipPath()), std::string::npos) << messages[0];
    });
    EXPECT_FALSE(mail.Ran());
}

TEST_F(ReportDlgTest, TheLinkDoesNothingWithoutFiles) {
    // The files go before the dialog is made, since it collects them at the latest when it opens.
    fs::remove(dir.File("ERRORLOG.TXT"));
    fs::remove(dir.File("CRASH.DMP"));
    ReportDlg report("tarnwick", folders);
    Run(report, [&](ReportDlg& r) {
        EXPECT_TRUE(r.Files().empty());
        EXPECT_EQ(r.ZippedCount(), 0);
        Click(r.GetDlgItem(ReportDlg::kLinkId));
    });
    EXPECT_EQ(contentsRuns, 0);
    // With nothing to pack, no empty archive is left behind either.
    EXPECT_FALSE(fs::exists(dir.File("tarnwick.zip")));
}

TEST_F(ReportDlgTest, ADoubleClickedFileShowsAsTextOrAsAHexDumpOfItsFirst64KB) {
    // Ten bytes of plain digits still show as a hex dump: the zeros after the end of the file
    // count against it in the text test.
    WriteWholeFile(dir.File("short.txt"), "0123456789");
    std::string text;
    // Ten lines of 19 bytes and two of 20 make 230 bytes, all of them readable characters and line
    // breaks, so this file passes as text.
    for (int i = 0; i < 12; ++i) text += "Line " + std::to_string(i) + " of the log\r\n";
    WriteWholeFile(dir.File("long.txt"), text);
    WriteFileOfSize(dir.File("big.dmp"), 100000, true);
    // The section takes the place of the usual files: the fixture's log and dump lie in the same
    // folder, yet the list has only these three rows.
    WriteWholeFile(dir.File("Faultpost.ini"),
                   "[FilesToAdd]\nFile001=short.txt,Short,Text\nFile002=long.txt,Long,Text\nFile003=big.dmp,Big,Dump\n");
    ReportDlg report("tarnwick", folders);
    Run(
        report, [&](ReportDlg& r) { Click(r.GetDlgItem(ReportDlg::kLinkId)); },
        [&](ReportContentsDlg& c) {
            HWND list = c.GetDlgItem(ReportContentsDlg::kListId);
            ASSERT_EQ(dlg::ListView_GetItemCount(list), 3);
            EXPECT_EQ(dlg::ListView_GetItemText(list, 2, 1), "big.dmp");
            // 100000 / 1024 is about 97.7, shown as 98. The list gives the full size, though the
            // viewer reads only the first 64 KB.
            EXPECT_EQ(dlg::ListView_GetItemText(list, 2, 4), "98 KB ");
            ClickRow(c, 0, false, true);
            EXPECT_EQ(Viewer(c), "0x00000000: 33323130 37363534 00003938 00000000 0123456789......\r\n\r\n");
            EXPECT_EQ(GetWindowText(c.GetDlgItem(ReportContentsDlg::kNameId)), "short.txt");
            EXPECT_EQ(GetWindowText(c.GetDlgItem(ReportContentsDlg::kDescriptionId)), "Short");
            ClickRow(c, 1, false, true);
            EXPECT_EQ(Viewer(c), text);
            ClickRow(c, 2, false, true);
            const std::string dump = Viewer(c);
            // 65536 / 16 = 4096 full lines, one more line of zeros that follows the last full one,
            // and the blank line at the end: 4098 line breaks.
            EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 65536 / 16 + 1 + 1);
            EXPECT_NE(dump.find("0x00010000: 00000000 00000000 00000000 00000000 ................\r\n\r\n"),
                      std::string::npos);
            // A file gone since: the viewer is emptied and shows nothing.
            fs::remove(dir.File("long.txt"));
            ClickRow(c, 1, false, true);
            EXPECT_EQ(Viewer(c), "");
            // The name above the viewer changes only when a file could be read, so it still shows
            // the one before.
            EXPECT_EQ(GetWindowText(c.GetDlgItem(ReportContentsDlg::kNameId)), "big.dmp");
        });
    EXPECT_EQ(contentsRuns, 1);
}

// The click is answered by a call to the desktop's file manager over D-Bus, so the recorder stands
// in for dbus-send and no file manager is needed.
TEST_F(ReportDlgTest, ClickingTheIconAsksTheFileManagerForTheProgramsProperties) {
    RecordingProgram bus("dbus-send");
    ReportDlg report(kCrashedName, folders);
    Run(report, [&](ReportDlg& r) { Click(r.GetDlgItem(ReportDlg::kIconId)); });
    // Waits for the record instead of asking Ran, so the test holds even if the dialog does not
    // wait for the program it starts.
    const auto args = bus.WaitForRecord();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (std::vector<std::string>{"--session", "--type=method_call", "--dest=org.freedesktop.FileManager1",
                                               "/org/freedesktop/FileManager1",
                                               "org.freedesktop.FileManager1.ShowItemProperties",
                                               "array:string:file://" + testsupport::BinDir() + "/" + kCrashedName,
                                               "string:"}));
}

}  // namespace
}  // namespace fptest
