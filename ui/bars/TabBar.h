#pragma once

// A row of skinned tabs, one per command of a run of consecutive command ids, each labelled
// with the first line of its command's string. A click selects the tab and posts WM_COMMAND
// (its id, the bar's window) to the parent, as a menu item would; the parent decides what the
// command does. The tab under the pointer shows its hot image: the bar holds the mouse capture
// while the pointer is over a tab, so that it learns when the pointer leaves.
//
// The main frame makes two (the view tabs 2200..2202 and the category tabs 1900..1904), places
// them in its layout and owns them. Deleting the object destroys its window; a window destroyed
// with its parent first leaves the object detached. User-interface thread only.

#include <string>
#include <vector>

#include "ui/skin/SkinBitmap.h"
#include "ui/skin/SkinControls.h"

class TabBar final : public SkinControl {
public:
    struct Item {
        int commandId = 0;
        std::string text;
        wnd::RECT rect;  // bar coordinates
    };

    // `count` tabs for the commands firstId, firstId + 1, ... on the images `normalImage`,
    // `selectedImage` and `hotImage` (drawn with magenta transparent). With `lowerSelectedText`
    // the selected tab's text sits 2 pixels lower and the others' do not; without it the other
    // way round. The window is a hidden child of `parent`; failing to make it is fatal.
    TabBar(wnd::HWND parent, int firstId, int count, int normalImage, int selectedImage, int hotImage,
           bool lowerSelectedText);

    // Selects the tab of that command and redraws; an id not in the bar, or the selected tab's,
    // changes nothing.
    void Select(int commandId);
    int GetSelectedId() const;
    // The height of the selected tab's image: the bar's height in a layout.
    int GetHeight() const { return mSelected.Height(); }
    // The first tab whose rectangle holds the point (bar coordinates); -1 when none.
    int HitTest(wnd::POINT p) const;

    const std::vector<Item>& Items() const { return mItems; }
    int SelectedIndex() const { return mSelectedIndex; }
    int HotIndex() const { return mHotIndex; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint() override;
    void OnMouseMove(wnd::POINT p);

    int mSelectedIndex = 0;
    int mHotIndex = -1;
    SkinBitmap mNormal;
    SkinBitmap mSelected;
    SkinBitmap mHot;
    std::vector<Item> mItems;
    bool mLowerSelectedText;
};
