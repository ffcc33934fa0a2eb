#pragma once

// "Edit text" (dialog 2024): a multi-line editor for a text property. The text keeps "\n"
// line ends outside and "\r\n" inside the edit; it is held to 4095 characters both ways.

#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class TextDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2024;
    static constexpr int kEditId = 4090;
    static constexpr std::size_t kLimit = 4095;

    TextDlg(wnd::HWND parent, const std::string& text);

    // After IDOK: the edited text with "\n" line ends.
    const std::string& Text() const { return mText; }

    // The text as the edit takes it: cut to 4095 characters, "\n" as "\r\n", the conversion
    // stopping when 4095 characters are full.
    static std::string ToEdit(const std::string& text);
    // The edit's text as the caller takes it: cut to 4095 characters, every "\r" removed.
    static std::string FromEdit(const std::string& text);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    void OnOK() override;

private:
    std::string mEditText;
    std::string mText;
};
