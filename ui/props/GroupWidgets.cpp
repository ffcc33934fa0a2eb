/*
 * Lays out and paints the panel's containers: groups that stack their child widgets, and the title
 * with its icon. A click on a framed group's header only flips mExpanded and asks the parent for a
 * layout; UIGroup::Layout then shows or hides the children, places them from the top down and fits
 * the group's height to them. Captions live in the window text and are read anew at each paint, so
 * SetValue must invalidate the window after changing one.
 */
#include "ui/props/GroupWidgets.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/window/Paint.h"
#include "ui/props/PropPanelHost.h"
#include "ui/skin/Skin.h"

using namespace wnd;

namespace {

// A child node's window position in its group's client coordinates.
POINT PositionIn(HWND parent, HWND child) {
    // GetWindowRect answers in screen coordinates, but MoveWindow wants a child's place in its
    // parent's client area. A child at screen (110, 250) in a parent whose client area starts at
    // (100, 200) is at (10, 50).
    RECT r{};
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(parent, &p);
    return p;
}

int WindowHeight(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return RectHeight(r);
}

}  // namespace

// UIGroup -------------------------------------------------------------------------------------

const SkinBitmap& GroupHeaderImage(bool expanded) {
    // Both images are built on the first call, whichever is asked for, and the references stay
    // valid until the program ends.
    static const SkinBitmap collapsed(UIGroup::kCollapsedImage);
    static const SkinBitmap open(UIGroup::kExpandedImage);
    return expanded ? open : collapsed;
}

UIGroup::UIGroup(PropControl* panel, int id, const RECT& layoutRect, const std::string& caption, bool framed)
    : PropWidget(panel, id), mFramed(framed) {
    // The header's height is only a start; Layout sets the real one. mExpanded already has its
    // initial value here, so the expanded image is measured.
    if (!CreateWidget("UIGroup", layoutRect, kRowWidth, HeaderHeight(), "Error creating uigroup window")) return;
    SetWindowText(GetHwnd(), caption);
}

int UIGroup::HeaderHeight() const { return GroupHeaderImage(mExpanded).Height(); }

void UIGroup::OnButton(int id) {
    // Passes a child's press up with its id unchanged, so the panel learns which widget it was.
    if (mParent) mParent->OnButton(id);
}

void UIGroup::SetValue(const std::string& text, bool final, bool notify) {
    if (GetWindowText(GetHwnd()) != text) {
        SetWindowText(GetHwnd(), text);
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

void UIGroup::Layout() {
    for (PropControl* child : mChildren) {
        if (child && child->GetWindow()) ShowWindow(child->GetWindow(), mExpanded ? SW_SHOW : SW_HIDE);
    }
    // When the group is collapsed this is its whole height.
    int y = mFramed ? HeaderHeight() + kGap : kGap;
    if (mExpanded) {
        bool any = false;
        for (PropControl* child : mChildren) {
            const HWND window = child ? child->GetWindow() : nullptr;
            if (!window) continue;
            // A widget beside the one above (a right-column button) moves up into its row;
            // the next row still starts below that row.
            y += child->GetTopMargin();
            // Only y is recomputed; x is kept, so a right-column button stays in its column.
            const POINT at = PositionIn(GetHwnd(), window);
            RECT r{};
            GetWindowRect(window, &r);
            MoveWindow(window, at.x, y, RectWidth(r), RectHeight(r), true);
            // In a plain group a 22-pixel button lands at 5 and y becomes 32. A right-column
            // button then steps back by 27 to 5, and y is 32 again for the next row.
            y += WindowHeight(window) + kGap;
            any = true;
        }
        // Extra room below the last row; a group without child windows does not get it.
        if (any) y += kGap;
    }
    RECT r{};
    GetWindowRect(GetHwnd(), &r);
    // The group keeps its place and width in its own parent and changes only its height.
    const POINT at = PositionIn(GetParent(GetHwnd()), GetHwnd());
    MoveWindow(GetHwnd(), at.x, at.y, RectWidth(r), y, true);
    InvalidateRect(GetHwnd(), nullptr, false);
}

void UIGroup::Paint() {
    PaintOnWood(GetHwnd(), [&](gdi::DC& mem, const RECT& client, POINT) {
        // A plain group shows just the wood that PaintOnWood supplies.
        if (!mFramed) return;
        const SkinBitmap& header = GroupHeaderImage(mExpanded);
        const int h = header.Height();
        // The frame's top line runs through the middle of the header, so the header image has to
        // be drawn after it to cover the line.
        gdi::FrameRect(mem, {0, h / 2, client.right, client.bottom}, gdi::GetStockBrush(gdi::BLACK_BRUSH));
        header.DrawTransparent(mem, {kHeaderX, 0});
        mem.SelectFont(gAppFont);
        mem.SetTextColor(IsWindowEnabled(GetHwnd()) ? gTextColor : gDisabledTextColor);
        mem.SetBkMode(gdi::TRANSPARENT);
        // The caption sits right of the header's arrow.
        RECT text{kHeaderX + h, 0, client.right - 4, h};
        gdi::DrawText(mem, GetWindowText(GetHwnd()), text, gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS);
    });
}

LRESULT UIGroup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_LBUTTONDOWN:
            // The flip comes before the layout, which reads mExpanded. The parent lays out, not
            // just this group, because what stands below has to move too.
            if (mFramed && GET_Y_LPARAM(lParam) < HeaderHeight()) {
                mExpanded = !mExpanded;
                if (mParent) mParent->Layout();
            }
            return 0;
        default:
            return PropWidget::WindowProc(msg, wParam, lParam);
    }
}

// TitleGroup ----------------------------------------------------------------------------------

int TitleGroup::HeightFor(const gdi::Font* font) {
    const int fontHeight = font ? font->Metrics().height : 0;
    // With a character height of 16 and a 22-pixel font: 4 + max(22, 36) + 3 = 43. A null font
    // counts as 0, which leaves the icon to decide.
    return gCharHeight * 2 / 8 + std::max(fontHeight, kIconHeight) + 3;
}

TitleGroup::TitleGroup(PropControl* panel, int id, const RECT& rect, const std::string& caption, int classKey)
    : PropWidget(panel, id), mFont(gdi::Font::CreatePoint(14, "MS Shell Dlg", gdi::FW_NORMAL)), mClassKey(classKey) {
    const RECT at{rect.left, rect.top, rect.right, rect.top};
    // The font is made in the initializer list so that it can be measured here for the window's
    // height.
    if (!CreateWidget("TitleGroup", at, RectWidth(rect), HeightFor(mFont.get()), "Error creating title group window")) {
        return;
    }
    SetWindowText(GetHwnd(), caption);
}

int TitleGroup::IconIndex() const {
    PropPanelHost* host = GetPropPanelHost();
    // Both strips are required, since the blend reads colour from one and alpha from the other.
    // Paint relies on this: an index of 0 or more means that the host and both strips exist.
    if (!host || !host->ClassIcons() || !host->ClassIconAlpha()) return -1;
    return host->ClassIconIndex(mClassKey);
}

void TitleGroup::SetValue(const std::string& text, bool final, bool notify) {
    if (GetWindowText(GetHwnd()) == text) return;
    SetWindowText(GetHwnd(), text);
    InvalidateRect(GetHwnd(), nullptr, false);
}

namespace {

// Blends the 39 x 36 icon at `index` of the strip over what the DC holds at (x, y): the
// picture's colour weighted by the alpha bitmap's blue byte.
void BlendIcon(gdi::DC& dc, int x, int y, const gdi::Bitmap& icons, const gdi::Bitmap& alpha, int index) {
    const int w = TitleGroup::kIconWidth, h = TitleGroup::kIconHeight;
    gdi::Bitmap under(w, h);
    gdi::DC mem(under);
    // The background is copied to a bitmap whose pixels can be read and written, blended there and
    // copied back at the end.
    gdi::BitBlt(mem, 0, 0, w, h, dc, x, y, gdi::SRCCOPY);
    // Icons start 78 pixels apart though only 39 are drawn: index 2 starts at x = 156.
    const int sx0 = index * TitleGroup::kIconPitch;
    // The limits of both strips are checked, so pixels beyond either keep the background.
    for (int j = 0; j < h && j < icons.Height() && j < alpha.Height(); ++j) {
        for (int i = 0; i < w && sx0 + i < icons.Width() && sx0 + i < alpha.Width(); ++i) {
            const std::uint32_t a = alpha.At(sx0 + i, j) & 0xFF;
            const std::uint32_t s = icons.At(sx0 + i, j), d = under.At(i, j);
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Adding 127 rounds to the nearest value: 200 over 100 at alpha 128 gives 38427 /
                // 255 = 150. The result cannot pass 255, so no channel spills into the next.
                const std::uint32_t c = (((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
                out |= c << shift;
            }
            under.At(i, j) = out;
        }
    }
    gdi::BitBlt(dc, x, y, w, h, under, 0, 0, gdi::SRCCOPY);
}

}  // namespace

void TitleGroup::Paint() {
    PaintOnWood(GetHwnd(), [&](gdi::DC& mem, const RECT& client, POINT origin) {
        const int index = IconIndex();
        const std::string caption = GetWindowText(GetHwnd());
        // The font must be selected before the caption is measured.
        mem.SelectFont(mFont ? mFont.get() : gAppFont);
        const gdi::SIZE ext = gdi::GetTextExtentPoint(mem, caption);
        // In a client width of 200, a caption of 150 ends at 193 and stands beside the icon; one
        // of 160 would end at 203 and starts at 4 instead.
        const int x = (index < 0 || client.right < ext.cx + kTextX) ? 4 : kTextX;
        // A caption too long to stand beside the icon starts at the left edge, where the icon
        // would lie under its first letters: the icon then gives way.
        if (index >= 0 && x == kTextX) {
            PropPanelHost* host = GetPropPanelHost();
            BlendIcon(mem, 0, (client.bottom - kIconHeight) / 2, host->ClassIcons()->Bitmap(),
                      host->ClassIconAlpha()->Bitmap(), index);
        }
        mem.SetTextColor(kTextColour);
        mem.SetBkMode(gdi::TRANSPARENT);
        // The bottom 3 pixels, which HeightFor added, are kept free for the frame line.
        RECT text{x, 0, client.right, client.bottom - 3};
        gdi::DrawText(mem, caption, text, gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        gSkin->DrawSmallFrame(mem, {0, client.bottom - 3, client.right, client.bottom}, origin, 0);
    });
}

LRESULT TitleGroup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        Paint();
        return 0;
    }
    return PropWidget::WindowProc(msg, wParam, lParam);
}
