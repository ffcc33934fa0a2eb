// Skinned check boxes and radio buttons, and their data exchange.

#include <map>

#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

namespace {

// The mark images, loaded once for all boxes.
const SkinBitmap& Mark(int id) {
    // Entries are never removed, so the returned references stay valid. An image that fails to
    // load is kept as an empty bitmap and is not tried again.
    static std::map<int, std::unique_ptr<SkinBitmap>> marks;
    auto& slot = marks[id];
    if (!slot) slot = std::make_unique<SkinBitmap>(id);
    return *slot;
}

constexpr int kBox = 16;

}  // namespace

void SkinCheckbox::SetState(int state) {
    if (mState == state) return;
    // No command is posted, so setting the state from code does not look like a click to the
    // parent.
    mState = state;
    Redraw();
}

void SkinCheckbox::Clicked() {
    // An indeterminate box becomes checked, as does an unchecked one; a click never leads to the
    // indeterminate state.
    mState = mState == kChecked ? kUnchecked : kChecked;
    Redraw();
    PostCommand(dlg::BN_CLICKED);
}

void SkinCheckbox::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (!gSkin) return;
        // The offscreen DC has no place on the screen, so the window's own origin is passed to
        // line up the wood grain with the dialog around it.
        const POINT origin = ScreenOrigin(GetHwnd());
        gSkin->FillBackground(dc, client, origin);
        const bool enabled = IsWindowEnabled(GetHwnd());
        // Centres the box vertically: a client height of 20 gives (20 - 16) / 2 = 2.
        const POINT at{0, (client.bottom - kBox) / 2};
        // The order matters: the well darkens the wood just laid down, and the mark goes on top,
        // letting the well show through its magenta parts.
        if (const ShadeMask* well = gSkin->FindMask(mImages.well)) gSkin->DrawMasked(dc, *well, at, origin);
        int mark = mImages.empty;
        // Disabled outranks every state. A box being pressed already shows the tick, before mState
        // changes.
        if (!enabled) mark = mImages.disabled;
        else if (mState == kChecked || mPressed) mark = mImages.tick;
        else if (mState == kIndeterminate) mark = mImages.indeterminate;
        Mark(mark).DrawTransparent(dc, at);
        std::string caption = GetWindowText(GetHwnd());
        const std::u32string cps = gdi::DecodeUtf8(caption);
        if (cps.size() > 299) caption = gdi::EncodeUtf8(cps.substr(0, 299));
        dc.SetTextColor(enabled ? gTextColor : gDisabledTextColor);
        dc.SetBkMode(gdi::TRANSPARENT);
        RECT text{kBox + 4, 0, client.right, client.bottom};
        gdi::DrawText(dc, caption, text, gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        if (GetFocus() == GetHwnd() && !caption.empty()) {
        // No focus look is prescribed; a dotted line under the caption shows the keyboard
        // user where the focus is.
        const gdi::SIZE ext = gdi::GetTextExtentPoint(dc, caption);
        // The caption is centred, so its lower edge lies at half the sum of both heights: client
        // 20 and text 13 give 16. Taller text is held to the last visible row.
        const int y = (client.bottom + ext.cy) / 2;
        dc.SelectPen({gdi::PS_DOT, 1, gTextColor});
        dc.MoveTo(text.left, std::min(y, client.bottom - 1));
        dc.LineTo(std::min<int>(client.right, text.left + ext.cx), std::min(y, client.bottom - 1));
        }
    });
}

LRESULT SkinCheckbox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            return dlg::DLGC_BUTTON;
        case WM_LBUTTONDOWN:
            SetFocus(GetHwnd());
            mTracking = mPressed = true;
            SetCapture(GetHwnd());
            Redraw();
            return 0;
        case WM_MOUSEMOVE:
            if (mTracking) mPressed = PointInClient(lParam);
            return 0;
        case WM_LBUTTONUP: {
            if (!mTracking) return 0;
            // Remembered before the flags are cleared. They are cleared ahead of ReleaseCapture so
            // that a resulting WM_CAPTURECHANGED does not treat this as an aborted press.
            const bool pressed = mPressed;
            mTracking = mPressed = false;
            ReleaseCapture();
            if (pressed) Clicked();
            else Redraw();
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (ParamToHandle(lParam) != GetHwnd() && mTracking) {
                mTracking = mPressed = false;
                Redraw();
            }
            return 0;
        case WM_KEYDOWN:
            if (static_cast<int>(wParam) == VK_SPACE) {
                // Holding the key repeats WM_KEYDOWN; only the first one counts.
                if (!mSpaceDown) {
                    mSpaceDown = mPressed = true;
                    Redraw();
                }
                return 0;
            }
            return Default(msg, wParam, lParam);
        case WM_KEYUP:
            if (static_cast<int>(wParam) == VK_SPACE) {
                // Acts only if the key also went down here, so a space bar released just after the
                // focus arrives does not click.
                if (mSpaceDown) {
                    mSpaceDown = mPressed = false;
                    Clicked();
                }
                return 0;
            }
            return Default(msg, wParam, lParam);
        case dlg::BM_CLICK:
            // Disabling a window blocks user input but not sent messages, so the check is made
            // here.
            if (IsWindowEnabled(GetHwnd())) Clicked();
            return 0;
        case dlg::BM_GETCHECK:
            return mState == kChecked ? dlg::BST_CHECKED
                                      : (mState == kIndeterminate ? dlg::BST_INDETERMINATE : dlg::BST_UNCHECKED);
        case dlg::BM_SETCHECK:
            // Values other than checked and indeterminate count as unchecked.
            SetState(wParam == dlg::BST_CHECKED ? kChecked : (wParam == dlg::BST_INDETERMINATE ? kIndeterminate : kUnchecked));
            return 0;
        case WM_KILLFOCUS:
            // Forgetting the key stops a later key-up from clicking. A press made with the mouse
            // is left alone, since its capture is still running.
            mSpaceDown = false;
            if (!mTracking) mPressed = false;
            [[fallthrough]];
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_SETTEXT:
            return DefaultThenRedraw(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// SkinRadio -----------------------------------------------------------------------------------

void SkinRadio::SetState(int state) {
    if (mState == state) return;
    mState = state;
    Redraw();
    // Only checking affects the other buttons. Returning here for the unchecked state keeps the
    // messages sent below from going round the group again.
    if (state != kChecked) return;
    for (HWND other : GetGroup()) {
        if (other != GetHwnd()) SendMessage(other, dlg::BM_SETCHECK, dlg::BST_UNCHECKED, 0);
    }
}

void SkinRadio::Clicked() {
    SetState(kChecked);
    PostCommand(dlg::BN_CLICKED);
}

// Walks back through the siblings to the nearest one with WS_GROUP, or to the first sibling if
// none has it, then forward until the next WS_GROUP. The starting control is included without a
// test, so the result may begin with something that is not a radio button.
std::vector<HWND> SkinRadio::GetGroup() const {
    auto style = [](HWND w) { return static_cast<std::uint32_t>(GetWindowLongPtr(w, GWL_STYLE)); };
    HWND first = GetHwnd();
    if (!first) return {};
    while (!(style(first) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    std::vector<HWND> group{first};
    for (HWND w = GetWindow(first, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (style(w) & WS_GROUP) break;
        // Skinned check boxes and radio buttons can share the owner-draw type, so the style alone
        // cannot tell them apart; the answer to WM_GETDLGCODE does.
        if ((style(w) & dlg::BS_TYPEMASK) == dlg::BS_OWNERDRAW &&
            (SendMessage(w, WM_GETDLGCODE, 0, 0) & dlg::DLGC_RADIOBUTTON)) {
            group.push_back(w);
        }
    }
    return group;
}

LRESULT SkinRadio::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The radio bit is what GetGroup and DDX_SkinRadio look for.
    if (msg == WM_GETDLGCODE) return dlg::DLGC_RADIOBUTTON | dlg::DLGC_BUTTON;
    return SkinCheckbox::WindowProc(msg, wParam, lParam);
}

// Data exchange -------------------------------------------------------------------------------

void DDX_SkinCheck(dlg::DataExchange& dx, int id, bool& value) {
    HWND c = dx.Failed() ? nullptr : dx.Control(id);
    if (!c) return;
    // An indeterminate box is saved as false.
    if (dx.Saving()) value = SendMessage(c, dlg::BM_GETCHECK, 0, 0) == static_cast<LRESULT>(dlg::BST_CHECKED);
    else SendMessage(c, dlg::BM_SETCHECK, value ? dlg::BST_CHECKED : dlg::BST_UNCHECKED, 0);
}

void DDX_SkinRadio(dlg::DataExchange& dx, int id, int& index) {
    if (dx.Failed()) return;
    auto* radio = FindSkinControl<SkinRadio>(dx.GetDialog().GetHwnd(), id);
    if (!radio) return;
    std::vector<HWND> members;
    for (HWND w : radio->GetGroup()) {
        // Drops a leading control that is no radio button, so that the index counts radio buttons
        // only: a label followed by A, B and C with B checked gives index 1.
        if (SendMessage(w, WM_GETDLGCODE, 0, 0) & dlg::DLGC_RADIOBUTTON) members.push_back(w);
    }
    if (dx.Saving()) {
        // Stays 0 when no button is checked, the same value as for the first button.
        index = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (SendMessage(members[i], dlg::BM_GETCHECK, 0, 0) == static_cast<LRESULT>(dlg::BST_CHECKED)) {
                index = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    // An index outside the group, such as -1, leaves the buttons as they are.
    if (index >= 0 && index < static_cast<int>(members.size())) {
        SendMessage(members[static_cast<std::size_t>(index)], dlg::BM_SETCHECK, dlg::BST_CHECKED, 0);
    }
}
