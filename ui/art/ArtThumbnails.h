#pragma once

// The grid of the art browser: every file of one kind in one folder, in natural order, each
// in a cell (skin mask 2012, 122 x 137) with its thumbnail and base name. The folder is listed
// at once; the pictures are taken a few at a time on a 20 ms timer (at least one per tick, then
// while less than 250 ms of the tick have passed), so that a large folder opens at once and
// fills in while the user looks. Pictures already made are shared through the application's
// thumbnail cache.
//
// The window layer has no scroll bars of a window's own: the grid's vertical scroll bar is a
// "ScrollBar" control along its right edge, and the cells take the rest of the client area.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "ui/skin/SkinControls.h"

class ArtBrowser;
class PreviewRef;

class ArtThumbnails : public SkinControl {
public:
    static constexpr int kCellMask = 2012;
    static constexpr int kCellWidth = 122;
    static constexpr int kCellHeight = 137;
    static constexpr wnd::RECT kPictureRect{5, 5, 117, 117};
    static constexpr wnd::RECT kCaptionRect{5, 117, 117, 133};
    static constexpr wnd::UINT_PTR kTimerId = 1;
    static constexpr wnd::UINT kTimerMs = 20;
    static constexpr std::uint32_t kTickBudgetMs = 250;
    static constexpr int kScrollBarId = 1;

    explicit ArtThumbnails(ArtBrowser& owner);
    ~ArtThumbnails() override;

    // A visible child over `rect` of the browser, taking the keyboard focus, its timer started.
    // A grid that cannot be made ends the program ("Error creating ArtThumbnails").
    void Create(wnd::HWND parent, const wnd::RECT& rect, int id);

    // Shows the files of `folder` (absolute, ending with a backslash; empty: none): the old
    // pictures go, the thumbnails nothing holds are purged, the folder is listed and sorted, and
    // the name the browser has selected is selected again.
    void SetFolder(const std::string& folder);
    const std::string& Folder() const { return mFolder; }
    const std::vector<std::string>& Names() const { return mNames; }
    // Pictures taken so far, in name order.
    int LoadedCount() const { return static_cast<int>(mPictures.size()); }
    const PreviewRef* PictureAt(int index) const;
    int Selected() const { return mSelected; }

    // One tick of the timer: takes pictures in order from the first name without one; answers
    // how many it took.
    int LoadSome();

    // Grid metrics of the client area as it is now.
    int Columns() const;
    int VisibleRows() const;
    int Rows() const;
    int ScrollPosition() const { return mScroll; }
    wnd::HWND ScrollBar() const { return mBar; }
    // The name shown at a client point, -1 for none; the client rectangle of a name's cell
    // (empty when it is not on the page shown).
    int CellAt(wnd::POINT p) const;
    wnd::RECT CellRect(int index) const;

    // What the wheel does with `delta` (WHEEL_DELTA units, positive away from the user).
    void Wheel(int delta);

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    wnd::RECT GridRect() const;
    void List();
    // The scroll bar's range and page again, with the position at the page that holds the
    // selection; the layout changes with it.
    void UpdateScrollBar();
    void ScrollTo(int position);
    void OnVScroll(int code);
    void Click(wnd::POINT p, bool twice);
    void Paint() override;
    void RebuildBackground();
    void DrawCell(gdi::DC& dc, int index, const wnd::RECT& cell) const;

    ArtBrowser& mOwner;
    std::string mFolder;
    std::vector<std::string> mNames;
    std::vector<std::unique_ptr<PreviewRef>> mPictures;
    int mSelected = -1;
    int mScroll = 0;
    wnd::HWND mBar = nullptr;
    bool mTimer = false;
    gdi::Bitmap mBackground;
    bool mDirty = true;
};
