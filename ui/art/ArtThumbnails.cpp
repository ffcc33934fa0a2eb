/*
 * Lists a folder, fills in its pictures on a timer and draws the page in view. Names and pictures
 * are parallel lists: the picture count is also the index of the next name to load. The scroll
 * position counts rows, and painting, hit testing and scrolling all work from it and the present
 * client size. The background with its cell shapes is kept in a bitmap that is rebuilt when the
 * dirty flag is set or the size differs; pictures, frames and captions are drawn over it at each
 * paint. Clicks report the chosen name to the browser.
 */
#include "ui/art/ArtThumbnails.h"

#include <algorithm>
#include <cstdlib>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/FilePaths.h"
#include "app/Log.h"
#include "app/PreviewCache.h"
#include "app/math/Clock.h"
#include "platform/dialog/Controls.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "ui/art/ArtBrowser.h"
#include "ui/art/NaturalOrder.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

namespace {

constexpr const char* kClassName = "ArtThumbnails";
constexpr gdi::COLORREF kSelectedColour = gdi::RGB(0, 255, 255);
constexpr gdi::COLORREF kFrameColour = gdi::RGB(0, 0, 0);
constexpr int kSelectedFrame = 4;

RECT Offset(const RECT& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// A frame `thickness` pixels wide inside `r`.
void FrameInside(gdi::DC& dc, const RECT& r, int thickness, gdi::COLORREF colour) {
    // Top and bottom take the full width and the sides fit between them, so no corner is painted
    // twice. For a square from 5 to 117 and thickness 4, the sides run from 9 to 113.
    gdi::FillSolidRect(dc, {r.left, r.top, r.right, r.top + thickness}, colour);
    gdi::FillSolidRect(dc, {r.left, r.bottom - thickness, r.right, r.bottom}, colour);
    gdi::FillSolidRect(dc, {r.left, r.top + thickness, r.left + thickness, r.bottom - thickness}, colour);
    gdi::FillSolidRect(dc, {r.right - thickness, r.top + thickness, r.right, r.bottom - thickness}, colour);
}

}  // namespace

ArtThumbnails::ArtThumbnails(ArtBrowser& owner) : mOwner(owner) {}

ArtThumbnails::~ArtThumbnails() = default;

void ArtThumbnails::Create(HWND parent, const RECT& rect, int id) {
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and a double click could not
    // confirm the choice.
    RegisterSkinClass(kClassName, CS_DBLCLKS);
    if (!CreateControl(kClassName, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, parent, id)) {
        App::Fatal("Error creating ArtThumbnails");
        return;
    }
    const RECT client = GridRect();
    mBar = CreateWindowEx(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE, client.right, 0, dlg::kScrollBarWidth,
                          client.bottom, GetHwnd(), kScrollBarId);
    mTimer = SetTimer(GetHwnd(), kTimerId, kTimerMs) != 0;
    SetFocus(GetHwnd());
    // The bar exists only now, so its range is set here; an earlier WM_SIZE finds mBar null and
    // just leaves the position at 0.
    UpdateScrollBar();
}

// Null can mean three things: an index out of range, a name not reached yet, or a name for which
// no picture could be had.
const PreviewRef* ArtThumbnails::PictureAt(int index) const {
    return index >= 0 && index < LoadedCount() ? mPictures[static_cast<std::size_t>(index)].get() : nullptr;
}

// Before the window exists this is an empty rectangle, for which Columns and VisibleRows still
// answer 1.
RECT ArtThumbnails::GridRect() const {
    RECT client{};
    if (GetHwnd()) GetClientRect(GetHwnd(), &client);
    client.right = std::max(client.left, client.right - dlg::kScrollBarWidth);
    return client;
}

// Counts whole columns: a grid 500 pixels wide holds 4, with 12 pixels over. The minimum of 1
// keeps the divisions by this value valid in a very narrow window.
int ArtThumbnails::Columns() const { return std::max(1, RectWidth(GridRect()) / kCellWidth); }

int ArtThumbnails::VisibleRows() const { return std::max(1, RectHeight(GridRect()) / kCellHeight); }

int ArtThumbnails::Rows() const {
    const int columns = Columns();
    // Rounds up so that a part-filled last row counts: 10 names in 4 columns give (10 + 3) / 4 = 3
    // rows.
    return (static_cast<int>(mNames.size()) + columns - 1) / columns;
}

void ArtThumbnails::SetFolder(const std::string& folder) {
    mFolder = folder;
    mSelected = -1;
    // The grid's references must go before the purge below, or the cache would still see the old
    // folder's pictures as in use.
    mPictures.clear();
    mNames.clear();
    if (gApp && gApp->ThumbnailCache()) gApp->ThumbnailCache()->PurgeUnused();
    if (!mFolder.empty()) List();
    UpdateScrollBar();
    mDirty = true;
    if (GetHwnd()) InvalidateRect(GetHwnd(), nullptr, true);
}

// Sorting comes before the search because mSelected is an index into the sorted list. Both sides
// are compared as relative paths without regard to case. If nothing matches, mSelected stays at
// the -1 that SetFolder gave it, and the browser's own selection is not changed.
void ArtThumbnails::List() {
    if (!gDataStore) return;
    gDataStore->Enumerate(static_cast<FileKind>(mOwner.Category()), mFolder, mNames);
    SortNatural(mNames);
    const std::string& wanted = mOwner.Selection();
    for (std::size_t i = 0; i < mNames.size() && !wanted.empty(); ++i) {
        if (EqualsNoCase(MakeRelativePath(mNames[i]), wanted)) {
            mSelected = static_cast<int>(i);
            break;
        }
    }
}

int ArtThumbnails::LoadSome() {
    const std::uint32_t start = GetTimeMs();
    int taken = 0;
    // The `taken == 0` test guarantees progress: one picture is taken even if the clock has
    // already used up the budget. The time is checked between pictures, so a slow one can overrun
    // it.
    while (mPictures.size() < mNames.size() && (taken == 0 || GetTimeMs() - start < kTickBudgetMs)) {
        const std::string& name = mNames[mPictures.size()];
        std::unique_ptr<PreviewRef> picture;
        if (gApp) {
            switch (mOwner.Category()) {
                case kFileKindImage: picture = gApp->GetTextureThumbnail(name); break;
                case kFileKindModel: picture = gApp->GetModelThumbnail(name); break;
                case kFileKindStyle: picture = gApp->GetStoredThumbnail(name); break;
                default: break;
            }
        }
        // A null is stored too when there is no picture. This keeps the indexes in step with
        // mNames and stops the same name from being tried again at each tick.
        mPictures.push_back(std::move(picture));
        ++taken;
    }
    // Once all names are done the ticks take nothing, so they cause no further repaints.
    if (taken > 0 && GetHwnd()) InvalidateRect(GetHwnd(), nullptr, false);
    return taken;
}

// Must run after a change of the names or the client size. It also moves the view: to the page of
// the selection, or to the top when nothing is selected.
void ArtThumbnails::UpdateScrollBar() {
    const int visible = VisibleRows();
    const int rows = Rows();
    dlg::SCROLLINFO info;
    info.fMask = dlg::SIF_RANGE | dlg::SIF_PAGE | dlg::SIF_POS;
    info.nMin = 0;
    // The range counts rows from 0, and the page size shortens the travel: with 10 rows and 3
    // visible, the last position is 7.
    info.nMax = rows > 1 ? rows - 1 : 0;
    info.nPage = static_cast<UINT>(visible);
    // With 3 visible rows of 4 columns a page holds 12 cells, so selection 29 gives 29 / 12 * 3 =
    // 6. Rows 6 to 8 are shown, and 29 is in row 7.
    info.nPos = mSelected >= 0 ? mSelected / (visible * Columns()) * visible : 0;
    if (mBar) {
        const RECT grid = GridRect();
        MoveWindow(mBar, grid.right, 0, dlg::kScrollBarWidth, grid.bottom, true);
        // The answer is the position the bar really took, which can be lower than the one asked
        // for near the end of the list.
        mScroll = dlg::SetScrollInfo(mBar, info, true);
    } else {
        mScroll = 0;
    }
    mDirty = true;
}

// Callers may pass positions outside the range and rely on the bar to limit them. If the bar did
// not move, nothing is repainted.
void ArtThumbnails::ScrollTo(int position) {
    if (!mBar) return;
    dlg::SCROLLINFO info;
    info.fMask = dlg::SIF_POS;
    info.nPos = position;
    const int now = dlg::SetScrollInfo(mBar, info, true);
    if (now == mScroll) return;
    mScroll = now;
    mDirty = true;
    InvalidateRect(GetHwnd(), nullptr, true);
}

void ArtThumbnails::OnVScroll(int code) {
    const int page = VisibleRows();
    switch (code) {
        case dlg::SB_LINEUP: ScrollTo(mScroll - 1); break;
        case dlg::SB_LINEDOWN: ScrollTo(mScroll + 1); break;
        case dlg::SB_PAGEUP: ScrollTo(mScroll - page); break;
        case dlg::SB_PAGEDOWN: ScrollTo(mScroll + page); break;
        case dlg::SB_TOP: ScrollTo(0); break;
        case dlg::SB_BOTTOM: ScrollTo(Rows()); break;
        case dlg::SB_THUMBTRACK:
        case dlg::SB_THUMBPOSITION: {
            dlg::SCROLLINFO info;
            info.fMask = dlg::SIF_TRACKPOS;
            // The position is asked from the bar because the one packed into the message has just
            // 16 bits.
            if (mBar && dlg::GetScrollInfo(mBar, info)) ScrollTo(info.nTrackPos);
            break;
        }
        default: break;
    }
}

// One wheel line is one row of cells: a delta of 120 at 3 lines moves 3 rows. The page setting is
// a special marker, not a line count, so it is handled before the multiplication, which is done in
// 64 bits to avoid overflow.
void ArtThumbnails::Wheel(int delta) {
    if (delta == 0) return;
    const UINT lines = GetWheelScrollLines();
    if (lines == WHEEL_PAGESCROLL) {
        OnVScroll(delta > 0 ? dlg::SB_PAGEUP : dlg::SB_PAGEDOWN);
        return;
    }
    const int steps = static_cast<int>(static_cast<long long>(std::abs(delta)) * lines / WHEEL_DELTA);
    ScrollTo(delta > 0 ? mScroll - steps : mScroll + steps);
}

int ArtThumbnails::CellAt(POINT p) const {
    const RECT grid = GridRect();
    if (!PtInRect(grid, p)) return -1;
    const int column = p.x / kCellWidth, row = p.y / kCellHeight;
    // The strip right of the last whole column belongs to no cell. In a 500 pixel grid x = 495
    // gives column 4 of 4, which would otherwise pick the first cell of the next row.
    if (column >= Columns() || row >= VisibleRows()) return -1;
    // With 4 columns scrolled to row 6, column 1 of the second visible row is 1 + 4 * (1 + 6) =
    // 29.
    const int index = column + Columns() * (row + mScroll);
    return index < static_cast<int>(mNames.size()) ? index : -1;
}

// The reverse of CellAt. A negative index needs its own test, because -1 / 4 is 0 in C++ and would
// pass for the first row.
RECT ArtThumbnails::CellRect(int index) const {
    const int columns = Columns();
    const int row = index / columns - mScroll;
    if (index < 0 || index >= static_cast<int>(mNames.size()) || row < 0 || row >= VisibleRows()) return {};
    const int x = (index % columns) * kCellWidth, y = row * kCellHeight;
    return {x, y, x + kCellWidth, y + kCellHeight};
}

// A click on empty space takes the focus but keeps the selection. PressOK comes last because it
// can end the dialog, and OnOK needs the name that SelectName has just set.
void ArtThumbnails::Click(POINT p, bool twice) {
    SetFocus(GetHwnd());
    const int index = CellAt(p);
    if (index < 0) return;
    mSelected = index;
    mOwner.SelectName(mNames[static_cast<std::size_t>(index)]);
    InvalidateRect(GetHwnd(), nullptr, false);
    if (twice) mOwner.PressOK();
}

void ArtThumbnails::RebuildBackground() {
    const RECT grid = GridRect();
    // The bitmap is at least 1 x 1 even for an empty grid, and Paint compares against sizes
    // limited in the same way.
    mBackground = gdi::Bitmap(std::max(1, RectWidth(grid)), std::max(1, RectHeight(grid)));
    gdi::DC dc(mBackground);
    const POINT origin = ScreenOrigin(GetHwnd());
    if (!gSkin) return;
    gSkin->FillBackground(dc, {0, 0, mBackground.Width(), mBackground.Height()}, origin);
    const ShadeMask* mask = gSkin->FindMask(kCellMask);
    if (!mask) return;
    // Shapes are drawn just for cells that hold a name on this page, so the bitmap depends on the
    // scroll position and the list; a change of either must set mDirty.
    const int first = mScroll * Columns();
    const int last = std::min(static_cast<int>(mNames.size()), first + VisibleRows() * Columns());
    for (int i = first; i < last; ++i) {
        const RECT cell = CellRect(i);
        gSkin->DrawMasked(dc, *mask, {cell.left, cell.top}, origin);
    }
}

void ArtThumbnails::DrawCell(gdi::DC& dc, int index, const RECT& cell) const {
    const bool selected = index == mSelected;
    const RECT picture = Offset(kPictureRect, cell.left, cell.top);
    // A name still waiting has a caption but no frame. Once its turn has passed it gets the frame,
    // even if there was no picture to put inside.
    if (index < LoadedCount()) {
        if (const gdi::Bitmap* bitmap = mPictures[static_cast<std::size_t>(index)]
                                            ? mPictures[static_cast<std::size_t>(index)]->GetBitmap()
                                            : nullptr) {
            dc.SetStretchBltMode(gdi::COLORONCOLOR);
            // The whole bitmap is stretched to the 112 x 112 picture area, whatever its
            // proportions.
            gdi::StretchBlt(dc, picture.left, picture.top, RectWidth(picture), RectHeight(picture), *bitmap, 0, 0,
                            bitmap->Width(), bitmap->Height(), gdi::SRCCOPY);
        }
        // The frame lies inside the picture area, so it has to be drawn after the picture.
        FrameInside(dc, picture, selected ? kSelectedFrame : 1, selected ? kSelectedColour : kFrameColour);
    }
    RECT caption = Offset(kCaptionRect, cell.left, cell.top);
    if (selected) gdi::FillSolidRect(dc, caption, kSelectedColour);
    dc.SetTextColor(gdi::RGB(0, 0, 0));
    dc.SetBkMode(gdi::TRANSPARENT);
    // DT_NOPREFIX shows an ampersand in a file name as it is instead of turning it into an
    // underline.
    gdi::DrawText(dc, SplitPath(mNames[static_cast<std::size_t>(index)]).name, caption,
                  gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS | gdi::DT_NOPREFIX);
}

void ArtThumbnails::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT&) {
        const RECT grid = GridRect();
        // Selecting a cell or loading a picture invalidates the window without setting mDirty, so
        // those repaints reuse the stored background.
        if (mDirty || mBackground.Width() != std::max(1, RectWidth(grid)) ||
            mBackground.Height() != std::max(1, RectHeight(grid))) {
            RebuildBackground();
            mDirty = false;
        }
        gdi::BitBlt(dc, 0, 0, mBackground.Width(), mBackground.Height(), mBackground, 0, 0, gdi::SRCCOPY);
        const int first = mScroll * Columns();
        const int last = std::min(static_cast<int>(mNames.size()), first + VisibleRows() * Columns());
        // These cells were limited to the page in view, so CellRect gives a real rectangle for
        // them.
        for (int i = first; i < last; ++i) DrawCell(dc, i, CellRect(i));
    });
}

LRESULT ArtThumbnails::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            UpdateScrollBar();
            InvalidateRect(GetHwnd(), nullptr, true);
            return 0;
        case WM_TIMER:
            if (wParam == kTimerId) {
                LoadSome();
                return 0;
            }
            break;
        case WM_VSCROLL:
            OnVScroll(static_cast<int>(LOWORD(wParam)));
            return 0;
        case WM_MOUSEWHEEL:
            Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            Click({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_DESTROY:
            // The timer is stopped while the window handle is still valid, and the message then
            // goes on to the base class.
            if (mTimer) KillTimer(GetHwnd(), kTimerId);
            mTimer = false;
            break;
        default:
            break;
    }
    return SkinControl::WindowProc(msg, wParam, lParam);
}
