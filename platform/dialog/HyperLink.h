#pragma once

// A static text shown as a link: underlined, in a colour of its own, with the hand cursor over
// it. A click sends the parent the registered message ClickedMessage() (wParam: the control's
// id, lParam: the control). Attached to a template's static with Dialog::SubclassDlgItem.

#include <memory>
#include <string>

#include "platform/dialog/Controls.h"
#include "platform/gdi/Font.h"

namespace dlg {

// A message number private to the program and the same for every caller of one name
// (0xC000 and up), for notifications between windows that share no header of ids.
UINT RegisterWindowMessage(const std::string& name);

class HyperLink : public wnd::Window {
public:
    HyperLink();
    ~HyperLink() override;

    static UINT ClickedMessage();

    // The link colour (0x00BBGGRR); blue until set.
    void SetLinkColor(gdi::COLORREF colour);
    gdi::COLORREF LinkColor() const { return mColour; }
    // Whether a click tells the parent (on by default).
    void SetNotifyParent(bool notify) { mNotify = notify; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(gdi::DC& dc, const RECT& client);

    gdi::COLORREF mColour = gdi::RGB(0, 0, 255);
    std::unique_ptr<gdi::Font> mUnderlined;
    const gdi::Font* mUnderlinedFrom = nullptr;  // the control font it was made from
    bool mNotify = true;
    bool mPressed = false;
};

}  // namespace dlg
