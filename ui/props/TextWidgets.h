#pragma once

// The widgets of text values: a read-only value beside its label (Static), a one-line edit
// (String) and a multi-line text shown by its first line and edited in the text dialog (Text).

#include <string>

#include "ui/props/PropEdit.h"
#include "ui/props/PropWidget.h"
#include "ui/skin/SkinControls.h"

class UIStaticGroup : public PropWidget {
public:
    static constexpr int kHeight = 16;

    UIStaticGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
                  const std::string& label);
    // Shows the text; a static never reports.
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override;

protected:
    wnd::HWND MainControl() override { return mValue.GetHwnd(); }

private:
    SkinStatic mValue;
};

// The edit of a String widget: it shows its text and, on Enter, Tab or leaving the field,
// sends its whole text on as final. Enter leaves the focus where it is.
class StringEdit : public PropEdit {
public:
    explicit StringEdit(PropControl* parent) : PropEdit(parent, false) {}
    void SetValue(const std::string& text, bool final, bool notify) override;

protected:
    void Commit() override;
};

class StringGroup : public PropWidget {
public:
    StringGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
                const std::string& label);
    // From the panel (notify false): the edit and the window text.
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override;
    // The edit's reports go on as the entry's value.
    void OnControl(int id, const std::string& text, bool final) override;

    StringEdit& Edit() { return mEdit; }

protected:
    wnd::HWND MainControl() override { return mEdit.GetHwnd(); }

private:
    StringEdit mEdit;
};

class TextGroup : public PropWidget {
public:
    static constexpr int kHeight = 22;
    static constexpr int kButtonId = 100;
    static constexpr int kStaticId = 101;
    // The most of the first line shown before the dots.
    static constexpr std::size_t kShownLimit = 298;

    TextGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value);
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override { out = mText; }

    // The first line (at most 298 characters), and "..." when the text has more lines.
    static std::string Summary(const std::string& text);
    // Opens the text dialog on the text; OK reports the edited text.
    void EditText();

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mButton.GetHwnd(); }

private:
    std::string mText;
    SkinStatic mShown;
    SkinButton mButton;
};
