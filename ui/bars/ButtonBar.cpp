/*
 * The constructor lays the buttons out from the item list, and Compose prepares an image of each
 * look for each button. Mouse messages and the hover timer change mHot, mPressed and
 * mPressedInside, LookOf turns these and the button's own state into a look, and Paint draws the
 * matching image. A press captures the mouse, and the command is posted at the release if the
 * pointer is then on the pressed button.
 */
#include "ui/bars/ButtonBar.h"

#include "app/FilePaths.h"
#include "app/Log.h"
#include "platform/dialog/ToolTip.h"
#include "platform/window/Input.h"
#include "ui/skin/Skin.h"

using namespace wnd;

namespace {

constexpr const char* kButtonBarClass = "ButtonBar";

}  // namespace

// BarButton -----------------------------------------------------------------------------------

BarButton::BarButton(int commandId, const RECT& rect, const RECT& iconSource)
    : mCommandId(commandId), mRect(rect), mIconSource(iconSource) {}

// Layers the look from back to front: wood, frame column, icon. A missing strip or alpha strip
// just omits its layer. The finished image replaces the old one at the end, so composing again is
// allowed.
void BarButton::ComposeState(int look, const ButtonBarImages& images, POINT screen) {
    const int w = RectWidth(mRect), h = RectHeight(mRect);
    auto image = std::make_unique<SkinBitmap>(w, h);
    {
        // The inner block ends the DC's life before the strips are blended into the same image.
        gdi::DC dc(image->Bitmap());
        if (gSkin) gSkin->FillBackground(dc, {0, 0, w, h}, screen);
    }
    if (images.frame && images.frameAlpha) {
        // The look's number selects the column: with buttons 40 wide, kPressed (2) takes x from 80
        // to 120.
        images.frame->BlendInto(*image, {0, 0}, {look * w, 0, (look + 1) * w, h}, *images.frameAlpha, {0, 0});
    }
    if (images.icons && images.iconAlpha) {
        // The disabled icon is the column right of the normal one; the pressed icon sits one
        // pixel lower right, as if pushed in.
        const RECT source = look == kDisabled ? OffsetRect(mIconSource, w, 0) : mIconSource;
        const POINT offset = look == kPressed ? POINT{1, 1} : POINT{0, 0};
        images.icons->BlendInto(*image, {0, 0}, source, *images.iconAlpha, offset);
    }
    mImages[look] = std::move(image);
}

// ButtonBar -----------------------------------------------------------------------------------

ButtonBar::ButtonBar(HWND parent, const std::vector<ButtonBarItem>& items, const ButtonBarImages& images,
                     int buttonWidth, bool vertical, POINT origin)
    : mButtonWidth(buttonWidth),
      mButtonHeight(images.frame ? images.frame->Height() : 0),
      mImages(images),
      mVertical(vertical) {
    const int w = mButtonWidth, b = mButtonHeight;
    // Multiplying before dividing keeps the half character: a width of 7 gives d = 3 and e = 6.
    const int d = gCharWidth * 2 / 4, e = 2 * d;
    const int n = static_cast<int>(items.size());
    // With d = 4, e = 8, three items and buttons of 40 by 40, a column is 48 by 136 and a row 136
    // by 48.
    const SIZE size = vertical ? SIZE{w + e, d + n * (b + d)} : SIZE{d + n * (d + w), b + e};
    RegisterSkinClass(kButtonBarClass, CS_HREDRAW | CS_VREDRAW);
    // WM_CREATE reaches WindowProc during this call, while mButtons is still empty and mToolTip
    // null.
    if (!Create(0, kButtonBarClass, "", WS_CHILD | WS_CLIPSIBLINGS, {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy},
                parent, 0)) {
        Fatal("Error creating status bar");
        return;
    }
    dlg::RegisterStandardControls();
    mToolTip = dlg::CreateToolTip(GetHwnd());
    if (!mToolTip) Log("Error creating tooltip.");
    for (int i = 0; i < n; ++i) {
        const ButtonBarItem& item = items[i];
        // The index i still advances, which keeps the gap's place free. Positions in mButtons
        // therefore differ from those in items after a gap, and the hit and hot indexes refer to
        // mButtons.
        if (item.imageIndex < 0) continue;  // a gap
        // In the 40 by 40 column, item 2 spans y from 96 to 136 and so ends flush with the
        // window's lower edge.
        const RECT rect = vertical ? RECT{e, e + i * (d + b), e + w, e + i * (d + b) + b}
                                   : RECT{e + i * (d + w), d, e + i * (d + w) + w, d + b};
        const int m = item.imageIndex;
        // An icon takes two columns: index 3 at width 40 has its normal picture at 240 to 280 and
        // its disabled one at 280 to 320.
        mButtons.push_back(std::make_unique<BarButton>(item.commandId, rect, RECT{2 * m * w, 0, 2 * m * w + w, b}));
        if (mToolTip) dlg::ToolTip_AddTool(mToolTip, GetHwnd(), rect, ResourceStringFirstLine(item.commandId));
    }
    Compose();
}

ButtonBar::~ButtonBar() {
    // The tip is a child of the top-level window, not of the bar.
    if (IsWindow(mToolTip)) DestroyWindow(mToolTip);
}

void ButtonBar::Compose() {
    mComposedAt = ScreenOrigin(GetHwnd());
    for (auto& button : mButtons) {
        const POINT screen{mComposedAt.x + button->Rect().left, mComposedAt.y + button->Rect().top};
        // Relies on the Look values running without a gap from kNormal to kDisabled.
        for (int look = BarButton::kNormal; look <= BarButton::kDisabled; ++look) {
            button->ComposeState(look, mImages, screen);
        }
    }
}

void ButtonBar::SetButtonState(int commandId, int state) {
    for (auto& button : mButtons) {
        if (button->CommandId() != commandId) continue;
        button->SetState(state);
        Redraw();
        return;
    }
}

void ButtonBar::ClearStates() {
    bool changed = false;
    for (auto& button : mButtons) {
        changed |= button->State() != BarButton::kStateNormal;
        button->SetState(BarButton::kStateNormal);
    }
    if (changed) Redraw();
}

int ButtonBar::HitTest(POINT p) const {
    for (int i = 0; i < static_cast<int>(mButtons.size()); ++i) {
        if (!PtInRect(mButtons[i]->Rect(), p)) continue;
        return mButtons[i]->State() == BarButton::kStateDisabled ? -1 : i;
    }
    return -1;
}

// The order of the tests is the priority: disabled beats checked and pressed, which beat hover. A
// pressed button whose pointer has slid off falls through to normal, because OnButtonDown cleared
// mHot.
int ButtonBar::LookOf(int index) const {
    const BarButton& button = *mButtons[index];
    if (button.State() == BarButton::kStateDisabled) return BarButton::kDisabled;
    if (button.State() == BarButton::kStateChecked || (index == mPressed && mPressedInside)) return BarButton::kPressed;
    if (index == mHot) return BarButton::kHover;
    return BarButton::kNormal;
}

void ButtonBar::Paint() {
    // The looks carry the wood of the place they were composed for; the frame's layout moves
    // the bar after it was made, and the frame itself moves on the screen.
    if (ScreenOrigin(GetHwnd()) != mComposedAt) Compose();
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (gSkin) gSkin->FillBackground(dc, client, ScreenOrigin(GetHwnd()));
        for (int i = 0; i < static_cast<int>(mButtons.size()); ++i) {
            const RECT& r = mButtons[i]->Rect();
            mButtons[i]->Image(LookOf(i)).Draw(dc, r);
        }
    });
}

void ButtonBar::OnButtonDown(POINT p) {
    const int hit = HitTest(p);
    if (hit < 0 || mPressed >= 0) return;
    // The capture brings the release here even when the pointer has left the bar; otherwise the
    // button would stay pressed.
    SetCapture(GetHwnd());
    mPressed = hit;
    mHot = -1;
    mPressedInside = true;
    Redraw();
}

// Without a press the hover follows the pointer. During one, only the pressed button reacts, and a
// redraw happens just when the pointer crosses its edge, not on each move.
void ButtonBar::OnMouseMove(POINT p) {
    const int hit = HitTest(p);
    if (mPressed < 0) {
        if (hit == mHot) return;
        mHot = hit;
    } else {
        if ((hit == mPressed) == mPressedInside) return;
        mPressedInside = hit == mPressed;
    }
    Redraw();
}

void ButtonBar::OnButtonUp() {
    if (mPressed < 0) return;
    if (mPressedInside) {
        // Posted rather than sent, so the parent handles the command after this method has reset
        // the press. The command id must be read before mPressed is cleared.
        PostMessage(GetParent(GetHwnd()), WM_COMMAND, MAKEWPARAM(mButtons[mPressed]->CommandId(), 0),
                    HandleToParam(GetHwnd()));
    }
    // Cleared before the release: the capture notice that follows finds nothing pressed.
    mPressed = -1;
    mPressedInside = false;
    // The next mouse move or timer tick finds the hover again if the pointer is still on a button.
    mHot = -1;
    if (GetCapture() == GetHwnd()) ReleaseCapture();
    Redraw();
}

void ButtonBar::OnHoverTick() {
    // While a window of this thread holds the capture, the hover is left alone, so buttons don't
    // light up during a drag elsewhere.
    if (GetCapture() || mPressed >= 0) return;
    POINT p{};
    if (!GetCursorPos(&p)) return;
    ScreenToClient(GetHwnd(), &p);
    // Outside the buttons the hit is -1, which clears a hover that no further mouse move would
    // have ended.
    const int hit = HitTest(p);
    if (hit == mHot) return;
    mHot = hit;
    Redraw();
}

LRESULT ButtonBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (mToolTip && (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)) {
        dlg::ToolTip_RelayEvent(mToolTip, GetHwnd(), msg, lParam);
    }
    // Holds a position only for mouse messages; the other cases don't use it.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
        case WM_CREATE:
            SetTimer(GetHwnd(), kHoverTimer, kHoverMs);
            return Default(msg, wParam, lParam);
        case WM_DESTROY:
            KillTimer(GetHwnd(), kHoverTimer);
            return Default(msg, wParam, lParam);
        case WM_LBUTTONDOWN:
            OnButtonDown(p);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(p);
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp();
            return 0;
        case WM_CAPTURECHANGED:
            // lParam names the window gaining the capture. If that is another window, the press is
            // dropped and no command is posted.
            if (ParamToHandle(lParam) != GetHwnd() && mPressed >= 0) {
                mPressed = -1;
                mHot = -1;
                mPressedInside = false;
                Redraw();
            }
            return 0;
        case WM_TIMER:
            if (wParam == kHoverTimer) {
                OnHoverTick();
                return 0;
            }
            return Default(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}
