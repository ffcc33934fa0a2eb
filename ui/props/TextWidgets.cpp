/*
 * Shows text values in three widgets and lets the user edit two of them. The panel brings a value
 * in through SetValue with notify false, which changes only what is shown; a user's change goes up
 * through the parent's OnControl. The one-line edit reports to its StringGroup, which passes the
 * text on under its own id, while TextGroup reports after its dialog closes with OK. StringGroup
 * takes its height from gCharHeight, so the interface globals must be set before one is made.
 */
#include "ui/props/TextWidgets.h"

#include "platform/dialog/Controls.h"
#include "platform/gdi/Font.h"
#include "platform/window/Input.h"
#include "ui/dialogs/TextDlg.h"

using namespace wnd;

// UIStaticGroup -------------------------------------------------------------------------------

UIStaticGroup::UIStaticGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                             const std::string& label)
    : PropWidget(parent, id) {
    if (!CreateWidget("UIStaticGroup", layoutRect, kRowWidth, kHeight, "Error creating UIStatic group window")) return;
    CreateLabel("UIStaticLabel", label, kHeight);
    mValue.Create(GetHwnd(), {kLabelWidth, 0, 172, kHeight}, 100, value);
}

void UIStaticGroup::SetValue(const std::string& text, bool final, bool notify) {
    // An unchanged text returns early, which spares the repaint.
    if (GetWindowText(mValue.GetHwnd()) == text) return;
    SetWindowText(mValue.GetHwnd(), text);
    InvalidateRect(mValue.GetHwnd(), nullptr, false);
}

void UIStaticGroup::GetValue(std::string& out) { out = GetWindowText(mValue.GetHwnd()); }

// StringEdit ----------------------------------------------------------------------------------

void StringEdit::SetValue(const std::string& text, bool final, bool notify) {
    if (GetWindowText(GetHwnd()) != text) SetWindowText(GetHwnd(), text);
    if (notify && mParent) mParent->OnControl(mId, text, final);
}

void StringEdit::Commit() { SetValue(GetWindowText(GetHwnd()), true, true); }

// StringGroup ---------------------------------------------------------------------------------

StringGroup::StringGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                         const std::string& label)
    : PropWidget(parent, id), mEdit(this) {
    if (!CreateWidget("StringGroup", layoutRect, kRowWidth, 2 * gCharHeight, "Error creating string group window")) {
        return;
    }
    CreateLabel("UIEditLabel", label, 16);
    mEdit.CreateField(GetHwnd(), {kLabelWidth, 0, 170, 16});
    SetValue(value, true, false);
}

// Calls with notify set are ignored: user edits take the route through OnControl, and this one
// only brings values in.
void StringGroup::SetValue(const std::string& text, bool final, bool notify) {
    if (notify) return;
    mEdit.SetValue(text, final, false);
    SetWindowText(GetHwnd(), text);
}

// Reads the edit itself, so typing not yet committed is included; this class updates the group's
// own window text only in SetValue.
void StringGroup::GetValue(std::string& out) { out = GetWindowText(mEdit.GetHwnd()); }

void StringGroup::OnControl(int id, const std::string& text, bool final) {
    if (id == StringEdit::kControlId && mParent) mParent->OnControl(mId, text, final);
}

// TextGroup -----------------------------------------------------------------------------------

std::string TextGroup::Summary(const std::string& text) {
    const std::size_t end = text.find('\n');
    std::u32string first = gdi::DecodeUtf8(text.substr(0, end));
    if (first.size() > kShownLimit) first.resize(kShownLimit);
    std::string out = gdi::EncodeUtf8(first);
    if (end != std::string::npos) out += "...";
    return out;
}

TextGroup::TextGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value)
    : PropWidget(parent, id) {
    if (!CreateWidget("TextGroup", layoutRect, kRowWidth, kHeight, "Error creating text group window")) return;
    mShown.Create(GetHwnd(), {0, 0, 181, kHeight}, kStaticId, "");
    // The shown line is clickable: it opens the dialog as the button does.
    SetWindowLongPtr(mShown.GetHwnd(), GWL_STYLE, GetWindowLongPtr(mShown.GetHwnd(), GWL_STYLE) | dlg::SS_NOTIFY);
    mButton.Create(GetHwnd(), {184, 0, 215, kHeight}, kButtonId, "...");
    SetValue(value, true, false);
}

void TextGroup::SetValue(const std::string& text, bool final, bool notify) {
    // The second test compares the emptiness of the shown line and the text, so a line out of step
    // is rewritten even when mText already matches.
    if (text != mText || GetWindowText(mShown.GetHwnd()).empty() != text.empty()) {
        mText = text;
        SetWindowText(mShown.GetHwnd(), Summary(text));
        InvalidateRect(mShown.GetHwnd(), nullptr, false);
    }
    if (notify && !text.empty()) Report(text);
}

void TextGroup::EditText() {
    TextDlg dialog(GetHwnd(), mText);
    if (dialog.DoModal() != wnd::IDOK) return;
    SetValue(dialog.Text(), true, true);
}

void TextGroup::OnCommand(int id, int code, HWND control) {
    if ((id == kButtonId && code == dlg::BN_CLICKED) || (id == kStaticId && code == dlg::STN_CLICKED)) EditText();
}
