#pragma once

// "Edit text" (dialog 2024): a multi-line edit of a text of at most 4095 characters, Enter
// starting a new line. The edit takes "\r\n" line breaks; the caller gets "\n" ones back after
// OK.

#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class TextDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2024;
    static constexpr int kEdit = 4090;
    static constexpr std::size_t kMaxLength = 4095;

    TextDlg(wnd::HWND parent, const std::string& text);

    // After IDOK: the edited text.
    const std::string& Text() const { return mText; }

    // The text as the edit shows it: cut to kMaxLength, each "\n" as "\r\n", the result no
    // longer than kMaxLength (a line break that no longer fits ends it).
    static std::string ToEditText(const std::string& text);
    // The edit's text as the caller keeps it: cut to kMaxLength, every "\r" removed.
    static std::string FromEditText(const std::string& text);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string mText;
};
