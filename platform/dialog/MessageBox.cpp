/*
 * Turns a style word into an in-memory dialog template, runs it modally and hands back the id of
 * the button that ended it. The template carries controls without positions; once the window
 * exists, OnInitDialog measures the text with the dialog's font, places everything and then sets
 * the default button. ButtonsOf is the shared source for creating, placing and recognising the
 * buttons, so these steps agree on ids and order. When nobody can interact, or the modal run
 * answers -1, the window layer's message box gives the answer instead.
 */
#include "platform/dialog/MessageBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dialog/Dialog.h"
#include "platform/window/Display.h"

namespace dlg {

using namespace wnd;

namespace {

struct ButtonSpec {
    int id;
    const char* text;
};

// The order here is the left-to-right order on screen and the index that the default-button bits
// select. An unknown type still yields one OK button, so the list is never empty and callers may
// use buttons[0] and size() - 1.
std::vector<ButtonSpec> ButtonsOf(unsigned style) {
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
        case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
        default: return {{IDOK, "OK"}};
    }
}

// The stock icons, by the platform's ids; 0 for none.
int IconOf(unsigned style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONERROR: return 32513;
        case MB_ICONQUESTION: return 32514;
        case MB_ICONWARNING: return 32515;
        case MB_ICONINFORMATION: return 32516;
        default: return 0;
    }
}

constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

class MessageBoxDialog : public Dialog {
public:
    // MakeTemplate is static and gets the style as an argument because it runs before mStyle is
    // set.
    MessageBoxDialog(HWND owner, const std::string& text, const std::string& caption, unsigned style)
        : Dialog(MakeTemplate(text, caption, style), owner), mStyle(style) {}

protected:
    bool OnInitDialog() override {
        Layout();
        const std::vector<ButtonSpec> buttons = ButtonsOf(mStyle);
        // The default-button bits count from zero after the shift: MB_DEFBUTTON2 is 0x100 and
        // gives 1, so a Yes/No box starts on No. An index past the last button falls back to the
        // first.
        const std::size_t wanted = static_cast<std::size_t>((mStyle & MB_DEFMASK) >> 8);
        const int def = buttons[wanted < buttons.size() ? wanted : 0].id;
        SendMessage(GetHwnd(), DM_SETDEFID, static_cast<WPARAM>(def), 0);
        GotoDlgCtrl(GetDlgItem(def));
        // By the WM_INITDIALOG convention, false says that the focus is already placed, here on
        // the default button.
        return false;
    }
    bool OnCommand(int id, int code, HWND control) override {
        // Cancel is left out here because OnCancel holds the rule for it.
        if (code != BN_CLICKED || id == IDCANCEL) return false;
        for (const ButtonSpec& b : ButtonsOf(mStyle)) {
            if (b.id == id) {
                EndDialog(id);
                return true;
            }
        }
        return false;
    }
    // Does nothing, so an OK request that bypasses OnCommand cannot end a box with an answer its
    // buttons do not offer.
    void OnOK() override {}
    void OnCancel() override {
        if (GetDlgItem(IDCANCEL)) EndDialog(IDCANCEL);
        else if ((mStyle & MB_TYPEMASK) == MB_OK) EndDialog(IDOK);
    }

private:
    static DialogTemplate MakeTemplate(const std::string& text, const std::string& caption, unsigned style) {
        DialogTemplate t;
        t.caption = caption;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        if (style & 0x40000) t.exStyle |= WS_EX_TOPMOST;  // MB_TOPMOST
        // A provisional size; Layout replaces it before the box is used.
        t.cx = 100;
        t.cy = 50;
        auto add = [&](const char* cls, int id, const std::string& label, std::uint32_t s) {
            DialogItemTemplate item;
            item.className = cls;
            item.id = id;
            item.text = label;
            item.style = WS_CHILD | WS_VISIBLE | s;
            t.items.push_back(item);
        };
        // The static control receives its icon as text, "#32513" for the error icon.
        if (const int icon = IconOf(style)) add("Static", kIconId, "#" + std::to_string(icon), SS_ICON);
        add("Static", kTextId, text, SS_LEFT | SS_NOPREFIX);
        bool first = true;
        for (const ButtonSpec& b : ButtonsOf(style)) {
            // WS_GROUP on the first button alone makes the row one group, which the arrow keys
            // walk through.
            add("Button", b.id, b.text, BS_PUSHBUTTON | WS_TABSTOP | (first ? WS_GROUP : 0));
            first = false;
        }
        return t;
    }

    // Sizes the box to its text: the text wraps at about 60 average characters, the icon stands
    // on its left and the buttons are centred below.
    void Layout() {
        const SIZE units = BaseUnits();
        const int margin = units.cx * 2, gap = units.cx;
        // The height is 14 vertical dialog units, of which a character height has 8: with cy = 16
        // it is 28 pixels.
        const int buttonW = std::max(units.cx * 12, 75), buttonH = units.cy * 14 / 8;
        HWND icon = GetDlgItem(kIconId);
        const int iconSize = icon ? 32 : 0;
        RECT text{0, 0, units.cx * 60, 0};
        {
            // A one-pixel bitmap is enough, since DT_CALCRECT measures without drawing.
            gdi::Bitmap scratch(1, 1);
            gdi::DC dc(scratch);
            dc.SelectFont(Font());
            gdi::DrawText(dc, GetWindowText(GetDlgItem(kTextId)), text,
                          gdi::DT_WORDBREAK | gdi::DT_NOPREFIX | gdi::DT_CALCRECT);
        }
        const int textX = margin + (icon ? iconSize + margin : 0);
        const int bodyH = std::max(iconSize, RectHeight(text));
        const std::vector<ButtonSpec> buttons = ButtonsOf(mStyle);
        const int rowW = static_cast<int>(buttons.size()) * buttonW + static_cast<int>(buttons.size() - 1) * gap;
        // The wider of text and button row decides. With cx = 7, three buttons need 3 * 84 + 2 * 7
        // = 266, plus two margins of 14, so 294 pixels.
        const int width = std::max(textX + RectWidth(text) + margin, rowW + 2 * margin);
        const int buttonsY = margin + bodyH + margin;
        const int height = buttonsY + buttonH + margin;
        if (icon) MoveWindow(icon, margin, margin, iconSize, iconSize, false);
        // Text lower than the icon is centred beside it: 16 pixels of text next to 32 of icon move
        // down by 8.
        MoveWindow(GetDlgItem(kTextId), textX, margin + std::max(0, (bodyH - RectHeight(text)) / 2), RectWidth(text),
                   RectHeight(text), false);
        int x = (width - rowW) / 2;
        for (const ButtonSpec& b : buttons) {
            MoveWindow(GetDlgItem(b.id), x, buttonsY, buttonW, buttonH, false);
            x += buttonW + gap;
        }
        RECT around{};
        if (!Owner() || !GetWindowRect(Owner(), &around)) around = GetDesktopRect();
        SetWindowPos(GetHwnd(), nullptr, around.left + (RectWidth(around) - width) / 2,
                     around.top + (RectHeight(around) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    unsigned mStyle;
};

}  // namespace

int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned style) {
    if (!CanInteract()) return wnd::MessageBox(owner, text, caption, style);
    MessageBoxDialog box(owner, text, caption, style);
    const int answer = box.DoModal();
    return answer != -1 ? answer : wnd::MessageBox(owner, text, caption, style);
}

}  // namespace dlg
