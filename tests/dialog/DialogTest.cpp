// Dialog templates, creation, the modal run and the dialog manager's keyboard handling.

#include <functional>

#include "platform/dialog/MessageBox.h"
#include "platform/gdi/Font.h"
#include "tests/dialog/DialogTestSupport.h"

namespace dlgtest {
namespace {

using dlg::DialogItemTemplate;
using dlg::DialogTemplate;

// Follows dialogs from template to closing: resource templates are loaded and compared with tables
// of expected controls, dialog units are mapped to pixels, and a hand-built dialog and message
// boxes are run modally. A modal test installs a hook with SetModalHookForTesting before it starts
// the dialog; the hook gets control while the dialog is up and sends the keys and clicks. The
// fixtures' helpers also end a dialog that the input left open, with an answer no button gives.
// The hook is shared state, so a nested run has to install its own.
TEST(DialogTemplates, ThePromptHasTheControlsOfItsDesign) {
    auto t = DialogTemplate::FromResource(2144);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cx, 247);
    EXPECT_EQ(t->cy, 103);
    EXPECT_EQ(t->caption, "");
    EXPECT_TRUE(t->exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->face, "MS Shell Dlg");
    struct Row {
        int id;
        const char* cls;
        std::uint32_t type;
        int x, y, cx, cy;
        const char* text;
    };
    const Row rows[] = {
        {4218, "Button", dlg::BS_GROUPBOX, 7, 2, 234, 72, ""},
        {-1, "Static", dlg::SS_LEFT, 40, 11, 191, 57, "Prompt"},
        {4249, "Static", dlg::SS_ICON, 13, 11, 20, 20, ""},
        {1, "Button", dlg::BS_DEFPUSHBUTTON, 99, 81, 50, 16, "OK"},
        {4256, "Button", dlg::BS_DEFPUSHBUTTON, 70, 81, 50, 16, "OK"},
        {4251, "Button", dlg::BS_PUSHBUTTON, 128, 81, 50, 16, "Cancel"},
        {4252, "Button", dlg::BS_DEFPUSHBUTTON, 70, 81, 50, 16, "Yes"},
        {4253, "Button", dlg::BS_PUSHBUTTON, 128, 81, 50, 16, "No"},
        {4254, "Button", dlg::BS_DEFPUSHBUTTON, 43, 81, 50, 16, "Yes"},
        {4255, "Button", dlg::BS_PUSHBUTTON, 99, 81, 50, 16, "No"},
        {4250, "Button", dlg::BS_PUSHBUTTON, 155, 81, 50, 16, "Cancel"},
    };
    // The loop indexes both lists with the same i, so the counts must agree before it starts. It
    // also makes the order of the controls part of the check.
    ASSERT_EQ(t->items.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const DialogItemTemplate& item = t->items[i];
        const Row& r = rows[i];
        EXPECT_EQ(item.id, r.id) << i;
        EXPECT_EQ(item.className, r.cls) << r.id;
        // The low bits of a button or static style hold a type number rather than separate flags,
        // so they are masked out and compared as a whole, with the mask that fits the class.
        EXPECT_EQ(item.style & (r.cls == std::string("Button") ? dlg::BS_TYPEMASK : dlg::SS_TYPEMASK), r.type) << r.id;
        EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), (std::vector<int>{r.x, r.y, r.cx, r.cy})) << r.id;
        EXPECT_EQ(item.text, r.text) << r.id;
        // Every button starts hidden; the prompt shows the set its flags ask for.
        EXPECT_EQ((item.style & WS_VISIBLE) != 0, r.cls != std::string("Button") || r.id == 4218) << r.id;
    }
}

TEST(DialogTemplates, TheSettingsDialogsHaveTheirControls) {
    auto settings = DialogTemplate::FromResource(2149);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->caption, "Settings");
    EXPECT_EQ(settings->face, "MS Shell Dlg");
    struct Row {
        int id;
        const char* cls;
        const char* text;
    };
    const Row controls[] = {
        {4281, "Button", "Environment"}, {4282, "Button", "Graphics"}, {1, "Button", "OK"}, {2, "Button", "Cancel"},
        {9, "Button", "Help..."}, {4275, "ComboBox", ""}, {4234, "msctls_trackbar32", ""}, {4235, "Static", nullptr},
        {4236, "msctls_trackbar32", ""}, {4237, "Static", nullptr}, {4231, "msctls_trackbar32", ""},
        {4233, "Static", nullptr}, {4262, "msctls_trackbar32", ""}, {4263, "Static", nullptr},
        {4243, "Button", "Enable 3D acceleration (if supported)"}, {4260, "Button", "Hardware settings..."},
    };
    for (const Row& r : controls) {
        const DialogItemTemplate* item = settings->Item(r.id);
        ASSERT_NE(item, nullptr) << r.id;
        EXPECT_EQ(item->className, r.cls) << r.id;
        // A null text in the table leaves the wording of that control unchecked.
        if (r.text) {
            EXPECT_EQ(item->text, r.text) << r.id;
        }
    }
    EXPECT_EQ(settings->Item(1)->style & dlg::BS_TYPEMASK, dlg::BS_DEFPUSHBUTTON);
    EXPECT_EQ(settings->Item(4243)->style & dlg::BS_TYPEMASK, dlg::BS_AUTOCHECKBOX);
    // The low two bits of a combo box style are a number, simple 1, drop-down 2 and drop-down list
    // 3, so testing a single bit would not tell the kinds apart.
    EXPECT_EQ(settings->Item(4275)->style & 3u, dlg::CBS_DROPDOWNLIST);
    // These labels are found by their text, not by id. Each match adds 1, so six texts found once
    // each give 6.
    int labels = 0;
    for (const DialogItemTemplate& item : settings->items) {
        for (const char* text : {"Scene:", "Amount of Wind:", "Amount of Wildlife:", "Sound volume:", "Screen resolution:",
                                 "Note: Wind effects require 3D acceleration."}) {
            labels += item.text == text;
        }
    }
    EXPECT_EQ(labels, 6);

    auto hardware = DialogTemplate::FromResource(2084);
    ASSERT_TRUE(hardware.has_value());
    EXPECT_EQ(hardware->caption, "Hardware Settings");
    EXPECT_EQ((std::vector<int>{hardware->cx, hardware->cy}), (std::vector<int>{205, 94}));
    const Row hw[] = {{4264, "Button", "Options"}, {4099, "Button", "Light coronas"}, {4100, "Button", "Gamma correction"},
                      {4265, "Button", "Anti-aliasing (if supported)"}, {1, "Button", "OK"}, {2, "Button", "Cancel"}};
    for (const Row& r : hw) {
        ASSERT_NE(hardware->Item(r.id), nullptr) << r.id;
        EXPECT_EQ(hardware->Item(r.id)->text, r.text) << r.id;
    }

    auto progress = DialogTemplate::FromResource(2017);
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->caption, "Calculating shadows & lighting...");
    ASSERT_NE(progress->Item(4061), nullptr);
    EXPECT_EQ(progress->Item(4061)->className, "msctls_progress32");
    EXPECT_EQ((std::vector<int>{progress->Item(2)->x, progress->Item(2)->y, progress->Item(2)->cx, progress->Item(2)->cy}),
              (std::vector<int>{64, 29, 50, 14}));
    // An id without a template gives an empty optional, which callers must test before they use
    // the result.
    EXPECT_FALSE(DialogTemplate::FromResource(9999).has_value());
}

// The editing layer's settings and information dialogs: caption, size, help topic and the
// controls their code addresses, with the texts the user reads.
TEST(DialogTemplates, TheEditorsDialogsHaveTheirSizesHelpAndControls) {
    struct Control {
        int id;
        const char* text;  // null: any
    };
    struct Dialog {
        int id;
        const char* caption;
        int cx, cy, helpId;
        std::vector<Control> controls;
    };
    const Dialog dialogs[] = {
        {2068, "Environment settings", 287, 214, 83,
         {{4230, "Time of day"}, {4100, "Realtime Walkthrough settings"}, {4228, "Sunrise"}, {4052, "Morning"},
          {4053, "Noon"}, {4054, "Afternoon"}, {4055, "Sunset"}, {4056, "Evening"}, {4229, nullptr}, {4234, ""},
          {4236, ""}, {4231, ""}, {4235, "High"}, {4237, "Medium"}, {4233, "100"}, {4232, ""}, {3, "Play"}, {4, "Stop"},
          {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2082, "Program Settings", 251, 174, 84,
         {{4247, "Unit of measurement"}, {4248, "3D Graphics"}, {4101, "Auto file save"}, {4238, "Metric"},
          {4239, "English"}, {4243, "Hardware acceleration"},
          {4246, "No compatible hardware accelerator found.\nUsing software renderer."}, {4260, "Hardware settings..."},
          {4098, "Enabled"}, {4242, ""}, {4244, "Auto save every:"}, {4245, "minutes"}, {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2016, "Realtime Walkthrough Settings", 234, 162, 288,
         {{4205, "Camera control"}, {4100, "Display options"}, {4051, "Manual (using mouse and keyboard)"},
          {4050, "Automatic (using realtime camera)"}, {4065, "Camera name:"}, {4064, ""},
          {4052, "Invert (moving mouse forward looks down)"}, {4262, ""}, {4263, nullptr}, {4258, ""}, {4259, nullptr},
          {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2019, "Snap and grid settings", 240, 103, 81,
         {{4097, "Angle"}, {4073, "Grid"}, {4072, "Angle snap enabled"}, {4070, ""}, {4102, "Show grid (top-down view only)"},
          {4074, "Grid snap enabled"}, {4071, ""}, {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2015, "Terrain material", 234, 81, 82, {{4099, "Material"}, {4067, ""}, {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2022, "Show/hide objects", 385, 185, 553,
         {{4200, "Building"}, {4201, "Terrain"}, {4202, "Landscape"}, {4203, "Tarnwick"}, {4204, "Utilities"},
          {4100, "Show all"}, {4101, "Hide all"}, {4108, "Houses"}, {4134, "House lights"}, {4133, "Rock borders"},
          {4130, "Realtime cameras"}, {4131, "Lot boundaries"}, {4128, "Text"}, {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2024, "Edit text", 241, 126, 157, {{4090, ""}, {1, "OK"}, {2, "Cancel"}, {9, "Help"}}},
        {2145, "", -1, -1, 103, {}},
        {2150, "About Korvane Tarnwick Studio", 327, 214, 0, {{1, "OK"}, {4270, "Version"}}},
    };
    for (const Dialog& d : dialogs) {
        auto t = DialogTemplate::FromResource(d.id);
        ASSERT_TRUE(t.has_value()) << d.id;
        EXPECT_EQ(t->caption, d.caption) << d.id;
        // A negative size in the table, as for 2145, means that the size is not checked.
        if (d.cx >= 0) {
            EXPECT_EQ((std::vector<int>{t->cx, t->cy}), (std::vector<int>{d.cx, d.cy})) << d.id;
        }
        EXPECT_EQ(t->helpId, d.helpId) << d.id;
        for (const Control& c : d.controls) {
            const DialogItemTemplate* item = t->Item(c.id);
            ASSERT_NE(item, nullptr) << d.id << ": " << c.id;
            if (c.text) {
                EXPECT_EQ(item->text, c.text) << d.id << ": " << c.id;
            }
        }
    }
    // The welcome picture has no caption and no controls; the places the code fills.
    const auto welcome = DialogTemplate::FromResource(2145);
    EXPECT_TRUE(welcome->items.empty());
    EXPECT_EQ(welcome->style & WS_CAPTION, 0u);
    auto place = [](int dialog, int control) {
        const auto t = DialogTemplate::FromResource(dialog);
        const DialogItemTemplate* item = t->Item(control);
        // A missing control gives an empty vector, so the comparison fails with a readable message
        // instead of reading through a null pointer.
        return item ? std::vector<int>{item->x, item->y, item->cx, item->cy} : std::vector<int>{};
    };
    EXPECT_EQ(place(2150, 1), (std::vector<int>{139, 171, 50, 16}));
    EXPECT_EQ(place(2150, 4270), (std::vector<int>{4, 202, 56, 8}));
    EXPECT_EQ(place(2068, 4229), (std::vector<int>{82, 14, 91, 85}));
    EXPECT_EQ(place(2015, 4067), (std::vector<int>{84, 15, 65, 55}));
    // Enter in the text dialog's edit starts a new line instead of pressing OK.
    const auto textDialog = DialogTemplate::FromResource(2024);
    ASSERT_TRUE(textDialog.has_value());
    const DialogItemTemplate* text = textDialog->Item(4090);
    ASSERT_NE(text, nullptr);
    const std::uint32_t lines = dlg::ES_MULTILINE | dlg::ES_WANTRETURN | dlg::ES_AUTOVSCROLL | wnd::WS_VSCROLL;
    // Compared with the full mask because a plain non-zero test would pass with just one of the
    // four bits set.
    EXPECT_EQ(text->style & lines, lines);
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With base units of 7 by 14 both factors are 1.75, so 4 across becomes 7 and 8 down
// becomes 14.
TEST(DialogUnits, MapToPixelsWithTheOriginalsRounding) {
    const SIZE units{7, 14};
    EXPECT_EQ(dlg::MapDialogRect({0, 0, 4, 8}, units), (RECT{0, 0, 7, 14}));
    EXPECT_EQ(dlg::MapDialogRect({1, 1, 14, 14}, units), (RECT{2, 2, 25, 25}));  // 1.75 -> 2, 24.5 -> 25
    // Negative values round away from zero too: -1 gives -1.75, which becomes -2.
    EXPECT_EQ(dlg::MapDialogRect({-1, -1, 0, 0}, units), (RECT{-2, -2, 0, 0}));
}

// A dialog with a control of every standard kind, whose handlers leave a trace.
DialogTemplate TestTemplate() {
    DialogTemplate t;
    t.id = 1;
    t.caption = "Test";
    t.cx = 200;
    t.cy = 100;
    // Appends one control with the child and visible bits already set, so calls name only what is
    // special. The order of the calls matters, as the Tab, arrow and mnemonic tests depend on it.
    auto add = [&](const char* cls, int id, const char* text, int x, int y, int cx, int cy, std::uint32_t style) {
        DialogItemTemplate item;
        item.className = cls;
        item.id = id;
        item.text = text;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.style = WS_CHILD | WS_VISIBLE | style;
        t.items.push_back(item);
    };
    // The label has to stand directly before the edit: Alt+N on it leads to the control that
    // follows.
    add("Static", -1, "&Name:", 5, 5, 30, 8, dlg::SS_LEFT | WS_GROUP);
    add("Edit", 10, "", 40, 5, 60, 12, WS_BORDER | WS_TABSTOP);
    add("Button", 20, "&Red", 5, 20, 40, 10, dlg::BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
    // 21 and 22 have neither WS_GROUP nor WS_TABSTOP. They belong to the group that 20 opens and
    // that ends before 30, the next control with WS_GROUP, so Tab passes over them and the arrow
    // keys reach them.
    add("Button", 21, "&Green", 5, 32, 40, 10, dlg::BS_AUTORADIOBUTTON);
    add("Button", 22, "&Blue", 5, 44, 40, 10, dlg::BS_AUTORADIOBUTTON);
    add("Button", 30, "&Check", 60, 20, 60, 10, dlg::BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP);
    add("ComboBox", 40, "", 60, 32, 60, 60, dlg::CBS_DROPDOWNLIST | WS_TABSTOP);
    add("Button", 1, "OK", 40, 80, 40, 14, dlg::BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP);
    add("Button", 2, "Cancel", 90, 80, 40, 14, dlg::BS_PUSHBUTTON | WS_TABSTOP);
    // A tab stop that is disabled, so that the tests can show both Tab and Alt+D leaving it alone.
    add("Button", 50, "&Disabled", 140, 80, 40, 14, dlg::BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED);
    return t;
}

// A dialog that records what reaches its handlers. Tests set number and staticBrush before the run
// and read inits, commands and number during it or afterwards.
class TestDialog : public dlg::Dialog {
public:
    explicit TestDialog(HWND parent) : dlg::Dialog(TestTemplate(), parent) {}
    int number = 5;
    int inits = 0;
    std::vector<int> commands;
    gdi::Brush* staticBrush = nullptr;

protected:
    bool OnInitDialog() override {
        ++inits;
        return dlg::Dialog::OnInitDialog();
    }
    // Ties number to edit 10 in both directions: the field shows 5 when the dialog opens, and OK
    // turns " 42 " back into 42. Text such as "12a" is refused and the dialog stays open.
    void DoDataExchange(dlg::DataExchange& dx) override { dlg::DDX_Text(dx, 10, number); }
    bool OnCommand(int id, int code, HWND control) override {
        // Only clicks are noted, not other notifications. The false answer below lets the usual
        // handling go on, and that is what closes the dialog on OK or Cancel.
        if (code == dlg::BN_CLICKED) commands.push_back(id);
        return false;
    }
    gdi::Brush* OnCtlColor(gdi::DC& dc, HWND control, int type) override {
        // Null leaves the colour to the defaults, for other kinds of control and also for labels
        // while no brush is set. The dialog does not own the brush, so the test must keep it alive
        // during the run.
        return type == dlg::CTLCOLOR_STATIC ? staticBrush : nullptr;
    }
};

// Gives each test a visible owner window and a way to act on a modal dialog from inside its run.
class ModalDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        owner = CreateWindowEx(0, "", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0);
        ASSERT_NE(owner, nullptr);
    }
    // Runs the test dialog modally with `script` acting while it is up; answers DoModal's value.
    int Run(TestDialog& d, const std::function<void(TestDialog&)>& script) {
        // Pump lets waiting messages be handled before the script looks at the dialog. The cast
        // below holds because d is the dialog being run; a script that opens another dialog must
        // set its own hook first.
        dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
            Pump();
            script(static_cast<TestDialog&>(shown));
            // No test expects -2, so input that fails to close the dialog shows up as a wrong
            // answer and not as a run that never ends.
            if (!shown.Ended()) shown.EndDialog(-2);
        });
        return d.DoModal();
    }
    HWND Item(const TestDialog& d, int id) { return d.GetDlgItem(id); }
    HWND owner = nullptr;
};

TEST_F(ModalDialogTest, CreationLaysOutTheTemplateAndTheRunOwnsTheOwner) {
    TestDialog d(owner);
    HWND hwnd = nullptr;
    const int answer = Run(d, [&](TestDialog& shown) {
        // Kept outside the lambda so that the window can be checked for destruction once DoModal
        // has returned.
        hwnd = shown.GetHwnd();
        const SIZE units = shown.BaseUnits();
        ASSERT_GT(units.cx, 0);
        RECT client{};
        GetClientRect(hwnd, &client);
        // The template's 200 by 100 units measure the client area; a frame or caption would come
        // on top of that.
        EXPECT_EQ(client, dlg::MapDialogRect({0, 0, 200, 100}, units));
        RECT edit{};
        GetWindowRect(Item(shown, 10), &edit);
        // GetWindowRect answers in screen coordinates, so the corner is converted to the dialog's
        // client area before it is compared with the template.
        POINT at{edit.left, edit.top};
        ScreenToClient(hwnd, &at);
        // The template gives position and size, the rectangle gives edges: 40 + 60 makes the right
        // edge 100, and 5 + 12 makes the bottom 17.
        const RECT expected = dlg::MapDialogRect({40, 5, 100, 17}, units);
        EXPECT_EQ((RECT{at.x, at.y, at.x + RectWidth(edit), at.y + RectHeight(edit)}), expected);
        EXPECT_EQ(GetWindowText(hwnd), "Test");
        EXPECT_EQ(shown.inits, 1);
        EXPECT_EQ(GetWindowText(Item(shown, 10)), "5") << "the exchange filled the controls";
        EXPECT_EQ(GetFocus(), Item(shown, 10)) << "the first tab stop has the focus";
        EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner takes no input meanwhile";
        EXPECT_EQ(GetParent(hwnd), owner);
        Key(VK_RETURN);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ModalDialogTest, TabAndShiftTabVisitTheTabStopsSkippingDisabledOnes) {
    TestDialog d(owner);
    Run(d, [&](TestDialog& s) {
        // The focus starts on 10. Tab reaches the radio group only at 20, passes the disabled 50
        // after 2 and wraps round to 10.
        const std::vector<int> order = {20, 30, 40, 1, 2, 10};
        for (int id : order) {
            Key(VK_TAB);
            EXPECT_EQ(GetFocus(), Item(s, id)) << "forward to " << id;
        }
        // The forward pass ended on 10, the last entry, so the way back starts one before it: 2,
        // 1, 40, 30, 20.
        for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
            KeyWith(VK_SHIFT, VK_TAB);
            EXPECT_EQ(GetFocus(), Item(s, *it)) << "back to " << *it;
        }
        s.EndDialog(IDCANCEL);
    });
}

TEST_F(ModalDialogTest, ArrowsMoveWithinARadioGroupAndChooseAsTheyGo) {
    TestDialog d(owner);
    Run(d, [&](TestDialog& s) {
        dlg::GotoDlgCtrl(Item(s, 20));
        // Down goes from 20 to 21 and 22 and then back to 20, because the arrows stay within the
        // group and do not run on to 30.
        for (int id : {21, 22, 20}) {
            Key(VK_DOWN);
            EXPECT_EQ(GetFocus(), Item(s, id));
            // All three buttons are read after each step, since a move must also clear the button
            // it leaves.
            for (int other : {20, 21, 22}) {
                EXPECT_EQ(SendMessage(Item(s, other), dlg::BM_GETCHECK, 0, 0), other == id ? 1 : 0) << id << "/" << other;
            }
        }
        // From 20, the first of the group, Up wraps to 22, the last.
        Key(VK_UP);
        EXPECT_EQ(GetFocus(), Item(s, 22));
        s.EndDialog(IDCANCEL);
    });
}

TEST_F(ModalDialogTest, EnterEscapeAndTheCloseBoxAnswer) {
    struct Case {
        const char* name;
        std::function<void(TestDialog&)> act;
        int answer;
    };
    const Case cases[] = {
        {"Enter in a field presses the default button", [](TestDialog&) { Key(VK_RETURN); }, IDOK},
        {"Enter on a push button presses that one",
         [&](TestDialog& s) {
             // With the focus on Cancel, Enter answers IDCANCEL even though OK is the template's
             // default button.
             dlg::GotoDlgCtrl(Item(s, 2));
             Key(VK_RETURN);
         },
         IDCANCEL},
        {"Escape", [](TestDialog&) { Key(VK_ESCAPE); }, IDCANCEL},
        {"the close box",
         [](TestDialog& s) {
             events::CloseRequested(s.GetHwnd());
             // The dialog has to handle the close request before Run looks at Ended, or the
             // fallback answer would win.
             Pump();
         },
         IDCANCEL},
        {"a click on OK", [&](TestDialog& s) { Click(Item(s, 1)); }, IDOK},
    };
    for (const Case& c : cases) {
        TestDialog d(owner);
        EXPECT_EQ(Run(d, c.act), c.answer) << c.name;
    }
}

TEST_F(ModalDialogTest, MnemonicsChooseTheirControlsAndLabelsLeadToTheNextOne) {
    TestDialog d(owner);
    Run(d, [&](TestDialog& s) {
        dlg::GotoDlgCtrl(Item(s, 1));
        // Cancel begins with C as well, but has no '&' in its text, so Alt+C finds only the check
        // box.
        KeyWith(VK_MENU, 'C');
        EXPECT_EQ(GetFocus(), Item(s, 30));
        EXPECT_EQ(SendMessage(Item(s, 30), dlg::BM_GETCHECK, 0, 0), 1) << "a check box is clicked";
        KeyWith(VK_MENU, 'N');
        EXPECT_EQ(GetFocus(), Item(s, 10)) << "a label leads to the control after it";
        KeyWith(VK_MENU, 'D');
        EXPECT_EQ(GetFocus(), Item(s, 10)) << "a disabled control is not reached";
        // Without Alt a letter works too where the focus control does not type.
        dlg::GotoDlgCtrl(Item(s, 2));
        // The small g finds "&Green", so case does not matter in the match.
        Char(U'g');
        EXPECT_EQ(GetFocus(), Item(s, 21));
        EXPECT_EQ(SendMessage(Item(s, 21), dlg::BM_GETCHECK, 0, 0), 1);
        // In a field the letter is typed.
        dlg::GotoDlgCtrl(Item(s, 10));
        Char(U'g');
        // The field held "5" before and now holds only "g": its text was selected when the focus
        // arrived, so the typed letter replaced it.
        EXPECT_EQ(GetWindowText(Item(s, 10)), "g");
        s.EndDialog(IDCANCEL);
    });
}

TEST_F(ModalDialogTest, ARefusedValueKeepsTheDialogOpenOnTheField) {
    std::vector<std::string> boxes;
    // Takes the place of the message box that a refused value brings up: it keeps the text and
    // answers at once, so the run does not wait for anyone.
    SetMessageBoxHook([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });
    TestDialog d(owner);
    Run(d, [&](TestDialog& s) {
        SetWindowText(Item(s, 10), "12a");
        // The focus is moved away first, so finding it on 10 afterwards proves that the refusal
        // put it there.
        dlg::GotoDlgCtrl(Item(s, 2));
        Click(Item(s, 1));
        EXPECT_FALSE(s.Ended());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Please enter an integer.");
        EXPECT_EQ(GetFocus(), Item(s, 10));
        // Spaces around the number are accepted; only the letter in "12a" made the first try fail.
        SetWindowText(Item(s, 10), " 42 ");
        Click(Item(s, 1));
        EXPECT_TRUE(s.Ended());
    });
    EXPECT_EQ(d.number, 42);
    // OnCommand saw both clicks on OK, including the one whose value was refused.
    EXPECT_EQ(d.commands, (std::vector<int>{1, 1}));
}

TEST_F(ModalDialogTest, ControlColoursComeFromTheDialog) {
    // The test owns the brush and the dialog holds a bare pointer, so red has to live until Run
    // returns.
    auto red = gdi::Brush::CreateSolid(gdi::RGB(255, 0, 0));
    TestDialog d(owner);
    d.staticBrush = red.get();
    Run(d, [&](TestDialog& s) {
        HWND label = Item(s, -1);
        RECT r{};
        GetClientRect(label, &r);
        // The right and bottom edges lie one past the last pixel, hence the -1. The mask drops the
        // top byte and leaves the colour as 0xRRGGBB.
        EXPECT_EQ(ReadPixel(label, r.right - 1, r.bottom - 1) & 0xFFFFFFu, 0xFF0000u) << "the label's background";
        // The dialog's own background is the default face colour, the edit's white.
        RECT dr{};
        GetClientRect(s.GetHwnd(), &dr);
        // kColorFace is a GDI colour, so it goes through ToPixel to get the byte order that
        // ReadPixel returns.
        EXPECT_EQ(ReadPixel(s.GetHwnd(), dr.right - 2, 2) & 0xFFFFFFu, gdi::ToPixel(dlg::kColorFace) & 0xFFFFFFu);
        HWND edit = Item(s, 10);
        RECT er{};
        GetClientRect(edit, &er);
        EXPECT_EQ(ReadPixel(edit, er.right - 2, er.bottom - 2) & 0xFFFFFFu, 0xFFFFFFu);
        s.EndDialog(IDCANCEL);
    });
}

TEST_F(ModalDialogTest, NestedModalDialogsDisableTheirOwnersInTurn) {
    TestDialog outer(owner);
    Run(outer, [&](TestDialog& s) {
        TestDialog inner(s.GetHwnd());
        // Must be set before inner.DoModal. With the hook from Run still in place, the inner
        // dialog would start this same script again and open yet another one.
        dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
            Pump();
            EXPECT_FALSE(IsWindowEnabled(s.GetHwnd()));
            EXPECT_FALSE(IsWindowEnabled(owner));
            shown.EndDialog(7);
        });
        EXPECT_EQ(inner.DoModal(), 7);
        EXPECT_TRUE(IsWindowEnabled(s.GetHwnd()));
        // Ending the inner dialog enables only the window it had disabled itself. The main window
        // stays disabled until the outer dialog ends.
        EXPECT_FALSE(IsWindowEnabled(owner));
        s.EndDialog(IDOK);
    });
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, AQuitDuringAModalRunEndsItAndIsKeptForTheOuterLoop) {
    TestDialog d(nullptr);
    // The hook leaves the dialog open, so only the quit message can end the run. It must still be
    // in the queue afterwards with its exit code 3, or the program's outer loop would never learn
    // that it should stop.
    dlg::SetModalHookForTesting([](dlg::Dialog&) { PostQuitMessage(3); });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(DialogTest, AnUnknownControlClassOrTemplateFailsTheCreation) {
    DialogTemplate t = TestTemplate();
    // One unregistered class among the items is enough to make the whole dialog fail. DoModal then
    // answers -1, which differs from the IDCANCEL of a dialog that was closed.
    t.items[0].className = "NoSuchClass";
    dlg::Dialog d(t);
    EXPECT_EQ(d.DoModal(), -1);
    dlg::Dialog missing(9999);
    EXPECT_EQ(missing.DoModal(), -1);
    // A failed creation must not leave a top-level window behind.
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(DialogTest, NonInteractiveRunsAreRecognised) {
    // With this setting and no hook, CanInteract says no. The next step adds a hook, which
    // outweighs the setting.
    setenv("TW_MESSAGE_BOX", "stderr", 1);
    EXPECT_FALSE(dlg::CanInteract());
    dlg::SetModalHookForTesting([](dlg::Dialog&) {});
    EXPECT_TRUE(dlg::CanInteract()) << "a test driving the dialogs can answer them";
    // An empty function removes the hook. With the variable unset as well, the in-memory backend
    // is the one remaining reason for a no.
    dlg::SetModalHookForTesting({});
    unsetenv("TW_MESSAGE_BOX");
    EXPECT_FALSE(dlg::CanInteract()) << "the in-memory backend has no person in front of it";
    // Puts the setting back so that the variable is not left unset for tests that run later in the
    // same process.
    setenv("TW_MESSAGE_BOX", "stderr", 1);
}

}  // namespace
}  // namespace dlgtest

namespace dlgtest {
namespace {

// Drives message boxes as ModalDialogTest drives dialogs, but without an owner window and through
// the plain Dialog type, as the box builds its own dialog.
class MessageBoxTest : public DialogTest {
protected:
    // Shows a box with `act` on it; answers what the box answered.
    int Show(unsigned style, const std::function<void(dlg::Dialog&)>& act) {
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            Pump();
            act(d);
            // -5 means that the box gave no answer itself. The cases where a key or the close box
            // must do nothing expect exactly this value.
            if (!d.Ended()) d.EndDialog(-5);
        });
        return dlg::MessageBox(nullptr, "Could not send the report.\nTry again later?", "Faultpost", style);
    }
};

TEST_F(MessageBoxTest, ButtonsAnswersAndTheKeysThatMayAnswer) {
    struct Case {
        const char* name;
        unsigned style;
        std::function<void(dlg::Dialog&)> act;
        int answer;
    };
    // Escape needs a button to stand for: OK when it is alone, Cancel where there is one. A Yes/No
    // box has neither, so Escape and the close box leave it open and the answer is -5.
    const Case cases[] = {
        {"OK alone: Escape is OK", MB_OK, [](dlg::Dialog&) { Key(VK_ESCAPE); }, IDOK},
        {"Yes/No: Escape does nothing", MB_YESNO, [](dlg::Dialog&) { Key(VK_ESCAPE); }, -5},
        {"Yes/No: the close box does nothing", MB_YESNO,
         [](dlg::Dialog& d) {
             events::CloseRequested(d.GetHwnd());
             Pump();
         },
         -5},
        {"Yes/No: Enter takes the first", MB_YESNO, [](dlg::Dialog&) { Key(VK_RETURN); }, IDYES},
        {"the second is the default when asked", MB_YESNO | MB_DEFBUTTON2, [](dlg::Dialog&) { Key(VK_RETURN); }, IDNO},
        {"a mnemonic", MB_ABORTRETRYIGNORE, [](dlg::Dialog&) { KeyWith(VK_MENU, 'R'); }, IDRETRY},
        {"Retry/Cancel: Escape cancels", MB_RETRYCANCEL, [](dlg::Dialog&) { Key(VK_ESCAPE); }, IDCANCEL},
        {"a click", MB_YESNOCANCEL, [](dlg::Dialog& d) { Click(d.GetDlgItem(IDNO)); }, IDNO},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.style, c.act), c.answer) << c.name;
}

TEST_F(MessageBoxTest, TheBoxFitsItsTextIconAndButtons) {
    Show(MB_OKCANCEL | MB_ICONERROR, [](dlg::Dialog& d) {
        RECT client{};
        GetClientRect(d.GetHwnd(), &client);
        // Only the corner is converted to client coordinates; the size does not change with the
        // origin and is added to it. A control of zero size counts as not inside, so an empty
        // layout cannot pass.
        auto inside = [&](HWND control) {
            RECT r{};
            GetWindowRect(control, &r);
            POINT tl{r.left, r.top};
            ScreenToClient(d.GetHwnd(), &tl);
            return tl.x >= 0 && tl.y >= 0 && tl.x + RectWidth(r) <= client.right && tl.y + RectHeight(r) <= client.bottom &&
                   RectWidth(r) > 0 && RectHeight(r) > 0;
        };
        EXPECT_EQ(GetWindowText(d.GetHwnd()), "Faultpost");
        // 20 is the icon and 0xFFFF the text, as the checks below use them.
        for (int id : {IDOK, IDCANCEL, 20, 0xFFFF}) EXPECT_TRUE(inside(d.GetDlgItem(id))) << id;
        RECT text{};
        GetClientRect(d.GetDlgItem(0xFFFF), &text);
        // The message has one line break, so the text control must be at least two lines of the
        // default font high; a longer wrap may make it taller.
        EXPECT_GE(RectHeight(text), 2 * gdi::GetDefaultGuiFont()->Metrics().height) << "two lines";
        EXPECT_NE(SendMessage(d.GetDlgItem(20), dlg::STM_GETICON, 0, 0), 0);
        EXPECT_EQ(GetFocus(), d.GetDlgItem(IDOK));
        d.EndDialog(IDOK);
    });
}

}  // namespace
}  // namespace dlgtest
