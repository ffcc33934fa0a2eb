// Dialog templates in the resource script: what a dialog statement holds, and the mistakes
// the resource compiler refuses with the line they are on.

#include <gtest/gtest.h>

#include "platform/dialog/ControlStyles.h"
#include "platform/res/ResScript.h"

namespace {

// Feeds small resource scripts to res::ParseScript and checks either the parsed result or the
// error text. The first test fills one dialog block with many kinds of line and reads the fields
// back, with ordinary statements before and after it to show that the block ends where it should.
// The second runs a table of broken scripts, giving each a fresh Script and error string, and
// finishes with one script that must parse. The line numbers in the expected messages count from
// 1.
TEST(DialogScript, ADialogStatementHoldsItsControls) {
    const std::string text =
        "string 1 \"a\"\n"
        "dialog 7 0 0 120 60 {\n"
        "    style WS_POPUP WS_CAPTION DS_MODALFRAME 0x4\n"
        "    exstyle WS_EX_TOPMOST\n"
        "    caption \"Hello \\\"you\\\"\"\n"
        "    font 10 \"Arial\"\n"
        "    helpid 83\n"
        "    groupbox 10 \"&Group\" 5 5 110 40   # a comment\n"
        "    autoradiobutton 11 \"One\" 10 15 40 10 WS_GROUP WS_TABSTOP\n"
        "    defpushbutton 1 \"OK\" 60 45 50 14 -WS_VISIBLE\n"
        "    ltext -1 \"label\" 0 0 10 8\n"
        "    control \"msctls_progress32\" 12 \"\" 1 2 3 4 PBS_SMOOTH\n"
        "}\n"
        "bitmap 7 a.png\n";
    res::Script script;
    std::string error;
    ASSERT_TRUE(res::ParseScript(text, script, error)) << error;
    ASSERT_EQ(script.dialogs.size(), 1u);
    const res::ScriptDialog& d = script.dialogs[0];
    EXPECT_EQ(d.id, 7);
    EXPECT_EQ(d.cx, 120);
    EXPECT_EQ(d.cy, 60);
    EXPECT_EQ(d.style, wnd::WS_POPUP | wnd::WS_CAPTION | wnd::DS_MODALFRAME | 0x4u);
    EXPECT_EQ(d.exStyle, wnd::WS_EX_TOPMOST);
    EXPECT_EQ(d.caption, "Hello \"you\"");
    EXPECT_EQ(d.pointSize, 10);
    EXPECT_EQ(d.face, "Arial");
    EXPECT_EQ(d.helpId, 83);
    ASSERT_EQ(d.items.size(), 5u);
    EXPECT_EQ(d.items[0].className, "Button");
    // The script line names no styles, so the child and visible bits are defaults and the type
    // comes from the groupbox keyword.
    EXPECT_EQ(d.items[0].style, wnd::WS_CHILD | wnd::WS_VISIBLE | dlg::BS_GROUPBOX);
    EXPECT_EQ(d.items[0].text, "&Group");
    EXPECT_EQ(d.items[1].style, wnd::WS_CHILD | wnd::WS_VISIBLE | dlg::BS_AUTORADIOBUTTON | wnd::WS_GROUP | wnd::WS_TABSTOP);
    // -WS_VISIBLE takes away a default bit, while WS_TABSTOP, which the script line does not name,
    // comes with the defpushbutton keyword.
    EXPECT_EQ(d.items[2].style, wnd::WS_CHILD | dlg::BS_DEFPUSHBUTTON | wnd::WS_TABSTOP) << "a flag removed";
    EXPECT_EQ(d.items[3].id, -1);
    EXPECT_EQ(d.items[3].className, "Static");
    EXPECT_EQ(d.items[4].className, "msctls_progress32");
    EXPECT_EQ((std::vector<int>{d.items[4].x, d.items[4].y, d.items[4].cx, d.items[4].cy}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(d.items[4].style, wnd::WS_CHILD | wnd::WS_VISIBLE | dlg::PBS_SMOOTH);
    EXPECT_EQ(script.images.size(), 1u) << "statements after the block still count";
}

TEST(DialogScript, MistakesNameTheirLine) {
    struct Row {
        const char* text;
        const char* error;
    };
    // The line reported depends on the mistake: an unclosed block is blamed on the line that
    // opened it, a repeated id on its second use.
    const Row rows[] = {
        {"dialog 1 0 0 10 10 {\n  pushbutton 1 \"a\" 0 0 1 1 WS_NOSUCH\n}\n", "line 2: unknown style 'WS_NOSUCH'"},
        {"dialog 1 0 0 10 10 {\n  pushbutton 1 \"a\" 0 0 1 1\n", "line 1: dialog 1 is not closed"},
        {"dialog 1 0 0 10 10 {\n  pushbutton 2 \"a\" 0 0 1 1\n  checkbox 2 \"b\" 0 0 1 1\n}\n", "line 3: control id 2 used twice"},
        {"dialog 1 0 0 10 10 {\n  slider 2 \"a\" 0 0 1 1\n}\n", "line 2: unknown dialog statement 'slider'"},
        {"dialog 1 0 0 10 10 {\n  pushbutton 2 a 0 0 1 1\n}\n", "line 2: pushbutton needs"},
        {"dialog 1 0 0 10 10\n", "line 1: dialog needs"},
        {"dialog 1 0 0 10 10 {\n}\ndialog 1 0 0 5 5 {\n}\n", "line 3: dialog 1 defined twice"},
        {"dialog 1 0 0 10 10 {\n  font 8\n}\n", "line 2: font needs"},
        {"dialog 1 0 0 10 10 {\n  \"stray\"\n}\n", "line 2: a dialog statement cannot start"},
    };
    for (const Row& r : rows) {
        res::Script script;
        std::string error;
        EXPECT_FALSE(res::ParseScript(r.text, script, error)) << r.text;
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.text << " gave: " << error;
    }
    // Dialog ids have their own space: a string, a bitmap and a dialog may share one.
    res::Script script;
    std::string error;
    EXPECT_TRUE(res::ParseScript("string 5 \"a\"\nbitmap 5 a.png\ndialog 5 0 0 1 1 {\n}\n", script, error)) << error;
}

}  // namespace
