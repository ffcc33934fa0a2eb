#pragma once

// A bar of round image buttons, one per command, each with a tool tip (the first line of its
// command's string). A completed click posts WM_COMMAND (its id, the bar's window) to the
// parent, as a menu item would. The parent drives the buttons' looks: normal, checked (shown
// pressed) or disabled (grey, deaf to clicks).
//
// A button's four looks are composed once from two image strips with their alpha strips: a
// frame strip (one column of the button's width per look: normal, hover, pressed, disabled) and
// an icon strip (two columns per icon: normal, disabled), over the wood; painting is copying.
// The wood in them is aligned to where the bar is on the screen, so a bar that has moved since
// composes them again at its next paint.
//
// The pointer's hover look comes from a 100 ms timer that looks where the pointer is, so it goes
// when the pointer leaves the bar. Deleting the object destroys its window; a window destroyed
// with its parent first leaves the object detached. User-interface thread only.

#include <array>
#include <memory>
#include <vector>

#include "ui/skin/SkinBitmap.h"
#include "ui/skin/SkinControls.h"

// One entry of a bar: a negative image index is a gap of one button's place, with no button.
struct ButtonBarItem {
    int commandId = -1;
    int imageIndex = -1;
};

// The image strips every button of a bar is composed from (owned by the bar's maker, which
// keeps them as long as the bar).
struct ButtonBarImages {
    SkinBitmap* frame = nullptr;       // one column per look, button-sized
    SkinBitmap* frameAlpha = nullptr;  // its alpha (blue byte), the frame's width
    SkinBitmap* icons = nullptr;       // two columns per icon: normal, disabled
    SkinBitmap* iconAlpha = nullptr;
};

class BarButton {
public:
    enum Look { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
    // States the frame sets.
    static constexpr int kStateDisabled = -1;
    static constexpr int kStateNormal = 0;
    static constexpr int kStateChecked = 1;

    BarButton(int commandId, const wnd::RECT& rect, const wnd::RECT& iconSource);

    // Composes look `look` over the wood at the button's screen position `screen`.
    void ComposeState(int look, const ButtonBarImages& images, wnd::POINT screen);

    int CommandId() const { return mCommandId; }
    const wnd::RECT& Rect() const { return mRect; }
    int State() const { return mState; }
    void SetState(int state) { mState = state; }
    const SkinBitmap& Image(int look) const { return *mImages[look]; }

private:
    int mCommandId;
    wnd::RECT mRect;        // bar coordinates
    wnd::RECT mIconSource;  // the normal icon in the icon strip
    int mState = kStateNormal;
    std::array<std::unique_ptr<SkinBitmap>, 4> mImages;
};

class ButtonBar final : public SkinControl {
public:
    static constexpr unsigned kHoverTimer = 1;
    static constexpr unsigned kHoverMs = 100;

    // A hidden child of `parent` with its top-left at `origin`, its buttons `buttonWidth` wide
    // and as high as the frame strip, in a column when `vertical`, else in a row. Failing to make
    // the window is fatal; failing to make the tool tip is logged and the bar does without.
    ButtonBar(wnd::HWND parent, const std::vector<ButtonBarItem>& items, const ButtonBarImages& images,
              int buttonWidth, bool vertical, wnd::POINT origin);
    ~ButtonBar() override;

    // The first button of that command takes the state (BarButton::kState...) and the bar is
    // redrawn; an unknown command changes nothing.
    void SetButtonState(int commandId, int state);
    // Every button back to normal; redrawn when any changed.
    void ClearStates();
    // The first button whose rectangle holds the point (bar coordinates); -1 when none does or
    // that button is disabled.
    int HitTest(wnd::POINT p) const;

    // The look a button shows now (BarButton::Look).
    int LookOf(int index) const;
    const std::vector<std::unique_ptr<BarButton>>& Buttons() const { return mButtons; }
    int PressedIndex() const { return mPressed; }
    bool PressedInside() const { return mPressedInside; }
    int HotIndex() const { return mHot; }
    wnd::HWND ToolTip() const { return mToolTip; }
    bool Vertical() const { return mVertical; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Compose();
    void Paint() override;
    void OnButtonDown(wnd::POINT p);
    void OnMouseMove(wnd::POINT p);
    void OnButtonUp();
    void OnHoverTick();

    int mPressed = -1;
    bool mPressedInside = false;
    int mHot = -1;
    int mButtonWidth;
    int mButtonHeight;
    ButtonBarImages mImages;
    std::vector<std::unique_ptr<BarButton>> mButtons;
    wnd::HWND mToolTip = nullptr;
    bool mVertical;
    wnd::POINT mComposedAt{};  // the bar's screen position the looks were composed for
};
