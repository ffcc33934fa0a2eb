// The platform message box: the test recorder and the answer given without a display.

#include <cstdio>

#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

using MessageBoxTest = WindowTest;

TEST_F(MessageBoxTest, HookRecordsInsteadOfShowing) {
    std::vector<std::string> seen;
    SetMessageBoxHook([&](const std::string& text, const std::string& caption, unsigned style) {
        seen.push_back(caption + "|" + text + "|" + std::to_string(style));
        return IDNO;
    });
    EXPECT_EQ(wnd::MessageBox(nullptr, "Save changes?", "Tarnwick", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen, std::vector<std::string>{"Tarnwick|Save changes?|36"});
}

TEST_F(MessageBoxTest, WithoutADisplayTheDefaultButtonAnswers) {
    struct Case { unsigned style; int answer; };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first one
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : cases) EXPECT_EQ(DefaultMessageBoxAnswer(c.style), c.answer) << c.style;
    // The null backend has no display: the text goes to stderr and the default answers.
    testing::internal::CaptureStderr();
    EXPECT_EQ(wnd::MessageBox(nullptr, "Error opening %s", "Tarnwick", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tarnwick: Error opening %s\n");
}

}  // namespace
}  // namespace wndtest
