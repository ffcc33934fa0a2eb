/*
 * A path given to SetFile becomes a thumbnail through the virtual TakePicture, or through the
 * model getter when overrides are passed, and Show stores path and picture together and asks for a
 * redraw. Paint builds frame, picture and caption in an offscreen bitmap and scales the result to
 * the client area. WindowProc holds mPressed and the mouse capture between press and release, and
 * hands a release inside the control to Clicked, which informs the parent.
 */
#include "ui/art/ThumbButton.h"

#include "app/App.h"
#include "app/FileHelpers.h"
#include "app/Log.h"
#include "app/PreviewCache.h"
#include "platform/dialog/ToolTip.h"
#include "platform/window/Input.h"

using namespace wnd;

namespace {

// Indexed by look. The picture and caption rectangles are in the frame bitmap's coordinates, which
// is why look 1's caption can end at 133 although its window is 122 high.
const ThumbButton::Look kLooks[] = {
    {2080, {86, 86}, {5, 5, 81, 81}, {0, 0, 0, 0}},
    {2012, {122, 122}, {5, 5, 117, 117}, {5, 117, 117, 133}},
    {2014, {138, 138}, {5, 5, 133, 133}, {0, 0, 0, 0}},
};

constexpr gdi::COLORREF kPictureBorder = gdi::RGB(64, 64, 64);

// The file's name without its folder and extension.
std::string BaseName(const std::string& path) { return SplitPath(path).name; }

}  // namespace

// A look outside 0 to 2 falls back to entry 0; the constructor applies the same test, so mLook is
// a valid index.
const ThumbButton::Look& ThumbButton::LookOf(int look) {
    return kLooks[look >= 0 && look < static_cast<int>(std::size(kLooks)) ? look : 0];
}

ThumbButton::ThumbButton(int look) : mLook(look >= 0 && look < static_cast<int>(std::size(kLooks)) ? look : 0) {}

// Defined here because the header only forward-declares PreviewRef, and destroying the unique_ptr
// needs the complete type.
ThumbButton::~ThumbButton() = default;

bool ThumbButton::Create(HWND parent, POINT position, int id) {
    const SIZE size = LookOf(mLook).window;
    return Create(parent, RECT{position.x, position.y, position.x + size.cx, position.y + size.cy}, id);
}

bool ThumbButton::Create(HWND parent, const RECT& rect, int id) {
    // Without SS_NOTIFY a static control lets mouse messages through to its parent, and WindowProc
    // would see no clicks.
    if (!CreateControl("Static", "", WS_CHILD | WS_VISIBLE | dlg::SS_NOTIFY | dlg::SS_OWNERDRAW, rect, parent, id)) {
        return false;
    }
    PreSubclass();
    return Created();
}

// A missing tool tip is logged but does not make creation fail.
bool ThumbButton::Created() {
    mToolTip = dlg::CreateToolTip(GetHwnd());
    if (!mToolTip) Log("Error creating tooltip.");
    return true;
}

void ThumbButton::SetFile(const std::string& path) {
    // mPath starts empty, so setting the empty path on a new control also stops here.
    if (EqualsNoCase(path, mPath)) return;
    Show(path, path.empty() ? nullptr : TakePicture(path));
}

void ThumbButton::SetFile(const std::string& path, const UserMaterialList* overrides) {
    if (EqualsNoCase(path, mPath)) return;
    Show(path, path.empty() || !gApp ? nullptr : gApp->GetModelThumbnail(path, overrides));
}

// A null picture is allowed: the previous thumbnail is released and Paint leaves the frame empty.
void ThumbButton::Show(const std::string& path, std::unique_ptr<PreviewRef> picture) {
    mPath = path;
    mPicture = std::move(picture);
    Redraw();
}

std::unique_ptr<PreviewRef> ThumbButton::TakePicture(const std::string& path) {
    if (!gApp) return nullptr;
    switch (GetFileKind(path)) {
        case kFileKindImage: return gApp->GetTextureThumbnail(path);
        case kFileKindModel: return gApp->GetModelThumbnail(path);
        default: return gApp->GetStoredThumbnail(path);
    }
}

std::unique_ptr<PreviewRef> SwatchButton::TakePicture(const std::string& path) {
    return gApp ? gApp->GetTextureThumbnail(path) : nullptr;
}

std::unique_ptr<PreviewRef> ModelPicture::TakePicture(const std::string& path) {
    return gApp ? gApp->GetModelThumbnail(path) : nullptr;
}

std::unique_ptr<PreviewRef> StylePicture::TakePicture(const std::string& path) {
    return gApp ? gApp->GetStoredThumbnail(path) : nullptr;
}

void ThumbButton::Paint() {
    // Renewed at each paint, so tip and caption follow mPath without SetFile having to touch
    // either.
    mToolTipText = BaseName(mPath);
    dlg::ToolTip_SetTool(mToolTip, GetHwnd(), mToolTipText);
    const Look& look = LookOf(mLook);
    const ShadeMask* mask = gSkin ? gSkin->FindMask(look.frameMask) : nullptr;
    // Without a mask the window's own size is used, and the final stretch then needs no scaling
    // for a control made at that size.
    const int width = mask ? mask->width : look.window.cx;
    const int height = mask ? mask->height : look.window.cy;
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        gdi::Bitmap frame(width, height);
        gdi::DC mem(frame);
        mem.SelectFont(gAppFont);
        const POINT origin = ScreenOrigin(GetHwnd());
        if (gSkin && mask) {
            gSkin->DrawMasked(mem, *mask, {0, 0}, origin);
        } else if (gSkin) {
            gSkin->FillBackground(mem, {0, 0, width, height}, origin);
        }
        const gdi::Bitmap* picture = mPicture ? mPicture->GetBitmap() : nullptr;
        if (picture && !mPicture->GetName().empty()) {
            const RECT& r = look.picture;
            // COLORONCOLOR drops surplus rows and columns instead of combining their bits, which
            // would spoil the colours when shrinking, as from 128 to 76 pixels in look 0.
            mem.SetStretchBltMode(gdi::COLORONCOLOR);
            gdi::StretchBlt(mem, r.left, r.top, RectWidth(r), RectHeight(r), *picture, 0, 0, picture->Width(),
                            picture->Height(), gdi::SRCCOPY);
            const std::unique_ptr<gdi::Brush> border = gdi::Brush::CreateSolid(kPictureBorder);
            // The border lies one pixel outside the picture and covers none of it: {5, 5, 81, 81}
            // is framed by {4, 4, 82, 82}.
            gdi::FrameRect(mem, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, border.get());
        }
        if (!IsRectEmpty(look.caption)) {
            mem.SetTextColor(gdi::RGB(0, 0, 0));
            mem.SetBkMode(gdi::TRANSPARENT);
            RECT caption = look.caption;
            gdi::DrawText(mem, mToolTipText, caption,
                          gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS | gdi::DT_NOPREFIX);
        }
        dc.SetStretchBltMode(gdi::COLORONCOLOR);
        // With look 1's mask, 137 pixels high, in a 122-pixel window, caption rows 117 to 133 land
        // at about 104 to 118.
        gdi::StretchBlt(dc, 0, 0, client.right, client.bottom, frame, 0, 0, width, height, gdi::SRCCOPY);
    });
}

// SendMessage runs the parent's handler before returning, so the press has to be settled by then.
// A control at screen {100, 50, 186, 136} reports (143, 93), converted to the parent's client
// area.
void ThumbButton::Clicked() {
    HWND parent = GetParent(GetHwnd());
    if (!parent) return;
    RECT r{};
    GetWindowRect(GetHwnd(), &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(parent, &centre);
    SendMessage(parent, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
}

LRESULT ThumbButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MOUSEMOVE:
            dlg::ToolTip_RelayEvent(mToolTip, GetHwnd(), msg, lParam);
            return 0;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click; treating it as a press keeps
        // that click from being lost.
        case WM_LBUTTONDBLCLK:
            dlg::ToolTip_RelayEvent(mToolTip, GetHwnd(), msg, lParam);
            mPressed = true;
            SetCapture(GetHwnd());
            return 0;
        case WM_LBUTTONUP: {
            dlg::ToolTip_RelayEvent(mToolTip, GetHwnd(), msg, lParam);
            if (!mPressed) return 0;
            // Cleared before the release, which sends WM_CAPTURECHANGED at once. A release without
            // a press here has already been turned away above.
            mPressed = false;
            ReleaseCapture();
            if (PointInClient(lParam)) Clicked();
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels the click, so a later release does
            // nothing.
            mPressed = false;
            return 0;
        case WM_DESTROY:
            // The tip lives in the top-level window, which may outlast the picture.
            if (IsWindow(mToolTip)) DestroyWindow(mToolTip);
            mToolTip = nullptr;
            return SkinControl::WindowProc(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}
