/*
 * Draws a row of image tabs in a child window and turns a press on one into a WM_COMMAND for the
 * parent. The constructor lays the tabs out from the normal image's size, and those rectangles
 * then serve both painting and hit testing. Mouse messages arrive through WindowProc: a press sets
 * mSelectedIndex, a move sets mHotIndex and the mouse capture along with it, and both ask for a
 * redraw. Select changes the selection from code and posts no command.
 */
#include "ui/bars/TabBar.h"

#include "app/FilePaths.h"
#include "app/Log.h"
#include "platform/window/Input.h"
#include "ui/skin/Skin.h"

using namespace wnd;

namespace {

// Each tab is its image's width apart plus one pixel, from 4 pixels in; the selected tab's
// image reaches 3 pixels further left, over its neighbour's edge.
constexpr int kFirstTabX = 4;
constexpr int kTabSpacing = 1;
constexpr int kSelectedShift = 3;
constexpr int kTextDrop = 2;
constexpr const char* kTabBarClass = "TabBar";

}  // namespace

TabBar::TabBar(HWND parent, int firstId, int count, int normalImage, int selectedImage, int hotImage,
               bool lowerSelectedText)
    : mNormal(normalImage), mSelected(selectedImage), mHot(hotImage), mLowerSelectedText(lowerSelectedText) {
    const int w = mNormal.Width(), h = mNormal.Height();
    // With an image 100 pixels wide, tab 0 spans x 4 to 104 and tab 1 spans 105 to 205. An item's
    // index is its command id less firstId.
    for (int i = 0; i < count; ++i) {
        const int left = kFirstTabX + i * (w + kTabSpacing);
        mItems.push_back({firstId + i, ResourceStringFirstLine(firstId + i), {left, 0, left + w, h}});
    }
    RegisterSkinClass(kTabBarClass, CS_HREDRAW | CS_VREDRAW);
    if (!Create(0, kTabBarClass, "", WS_CHILD | WS_CLIPSIBLINGS, {0, 0, (w + kTabSpacing) * count, h}, parent, 0)) {
        Fatal("Error creating status bar");
    }
}

void TabBar::Select(int commandId) {
    for (int i = 0; i < static_cast<int>(mItems.size()); ++i) {
        if (mItems[i].commandId != commandId) continue;
        if (i != mSelectedIndex) {
            mSelectedIndex = i;
            Redraw();
        }
        return;
    }
}

int TabBar::GetSelectedId() const {
    return mSelectedIndex >= 0 && mSelectedIndex < static_cast<int>(mItems.size()) ? mItems[mSelectedIndex].commandId
                                                                                   : 0;
}

int TabBar::HitTest(POINT p) const {
    for (int i = 0; i < static_cast<int>(mItems.size()); ++i) {
        // PtInRect leaves out the right and bottom edges, so the one-pixel gap between two tabs
        // hits neither.
        if (PtInRect(mItems[i].rect, p)) return i;
    }
    return -1;
}

void TabBar::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (gSkin) gSkin->FillBackground(dc, client, ScreenOrigin(GetHwnd()));
        dc.SetTextColor(0);
        dc.SetBkMode(gdi::TRANSPARENT);
        auto text = [&](const Item& item, bool lowered) {
            RECT r = lowered ? OffsetRect(item.rect, 0, kTextDrop) : item.rect;
            gdi::DrawText(dc, item.text, r, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        };
        for (int i = 0; i < static_cast<int>(mItems.size()); ++i) {
            // The selected tab is left for after the loop, so that its image, starting 3 pixels
            // early, lies over the gap and the last 2 pixels of the tab on its left.
            if (i == mSelectedIndex) continue;
            const SkinBitmap& image = i == mHotIndex ? mHot : mNormal;
            image.DrawTransparent(dc, {mItems[i].rect.left, mItems[i].rect.top});
            text(mItems[i], !mLowerSelectedText);
        }
        if (mSelectedIndex >= 0 && mSelectedIndex < static_cast<int>(mItems.size())) {
            const Item& item = mItems[mSelectedIndex];
            mSelected.DrawTransparent(dc, {item.rect.left - kSelectedShift, item.rect.top});
            text(item, mLowerSelectedText);
        }
    });
}

void TabBar::OnMouseMove(POINT p) {
    const int hit = HitTest(p);
    if (hit == mHotIndex) return;
    // Holding the capture over a tab is how the bar hears that the pointer left it.
    if (hit >= 0) {
        SetCapture(GetHwnd());
    } else if (GetCapture() == GetHwnd()) {
        ReleaseCapture();
    }
    mHotIndex = hit;
    Redraw();
}

LRESULT TabBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN: {
            const int hit = HitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (hit < 0) return 0;
            // The selected tab's command goes again when it is clicked again.
            PostMessage(GetParent(GetHwnd()), WM_COMMAND, MAKEWPARAM(mItems[hit].commandId, 0),
                        HandleToParam(GetHwnd()));
            // The command is only posted, so the selection is already up to date when the parent
            // comes to handle it.
            mSelectedIndex = hit;
            Redraw();
            return 0;
        }
        case WM_MOUSEMOVE:
            OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            // Taking the capture while already holding it can name the bar itself as the new
            // owner; that is no loss, so the hot tab stays.
            if (ParamToHandle(lParam) != GetHwnd() && mHotIndex >= 0) {
                // Cleared before the release below, because ReleaseCapture sends this message
                // again and the test above must then find nothing to do.
                mHotIndex = -1;
                // Only a capture the bar still holds is its to release.
                if (GetCapture() == GetHwnd()) ReleaseCapture();
                Redraw();
            }
            return 0;
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}
