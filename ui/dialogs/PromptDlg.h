#pragma once

// The program's own message box (dialog 2144): a string resource formatted with one argument,
// an icon and the buttons that message-box flags choose. Every question, warning and error of
// the program goes through it (App::Prompt, App::Error).

#include <memory>
#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class PromptDlg : public SkinnedDialog {
public:
    // `flags` in the message-box layout: the low four bits choose the buttons, the next four
    // the icon.
    PromptDlg(wnd::HWND parent, int stringId, const std::string& argument, unsigned flags);
    ~PromptDlg() override;

    const std::string& Text() const { return mText; }
    unsigned Flags() const { return mFlags; }
    // The caption, string 1108.
    static std::string Caption();

    // The ids of the buttons the flags show, in order, and the answer of each.
    static std::vector<int> ButtonsFor(unsigned flags);
    static int AnswerOf(int buttonId);
    // The stock icon resource the flags show.
    static int IconFor(unsigned flags);

    // Shows the prompt modally and answers IDOK, IDYES, IDNO or IDCANCEL. Where nobody can
    // answer (no display, or a non-interactive run) the text goes through the platform's
    // message box instead, which answers for itself.
    int Run();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::string mText;
    unsigned mFlags;
    std::unique_ptr<gdi::Font> mTextFont;
    std::unique_ptr<gdi::Bitmap> mIcon;
};
