/*
 * Shows an image file inside a skinned frame. SetFile reads the file through the data store,
 * decodes it and keeps a 128 x 128 copy in mPicture; Paint builds frame and picture at the frame's
 * own size, then stretches the result over the control. A left press is handed to the parent in
 * the parent's coordinates.
 */
#include "ui/dialogs/PictureSwatch.h"

#include <vector>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/Log.h"
#include "platform/image/Image.h"

using namespace wnd;

namespace {

constexpr int kPictureSize = 128;

struct LookInfo {
    int frame;
    int size;
    RECT picture;
};

LookInfo Info(PictureSwatch::Look look) {
    // Both frames leave a 5-pixel border, so the picture shrinks to 76 x 76 here and keeps its 128
    // x 128 in the large one.
    if (look == PictureSwatch::kSmall) return {2080, 86, {5, 5, 81, 81}};
    return {2014, 138, {5, 5, 133, 133}};
}

// The file's picture at 128 x 128, or an empty bitmap.
gdi::Bitmap LoadPicture(const std::string& path) {
    if (path.empty() || !gDataStore) return {};
    std::unique_ptr<DataStream> stream = gDataStore->Open(path);
    std::vector<std::uint8_t> bytes;
    if (stream) {
        bytes.resize(static_cast<std::size_t>(stream->GetSize()));
        // A short read empties the buffer, so a partly read file takes the same failure path as a
        // missing one.
        if (!bytes.empty() && stream->Read(bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
    }
    img::Decoded decoded;
    if (bytes.empty() || !img::Decode(bytes.data(), bytes.size(), decoded) || decoded.faces.empty()) {
        Log("Warning: Error reading %s", path.c_str());
        return {};
    }
    const img::Image scaled = img::Resize(decoded.faces[0], kPictureSize, kPictureSize, img::Filter::Linear);
    gdi::Bitmap picture(kPictureSize, kPictureSize);
    for (int y = 0; y < kPictureSize; ++y) {
        // Sets the top byte to 255, making each pixel opaque whatever alpha the image had.
        for (int x = 0; x < kPictureSize; ++x) picture.At(x, y) = 0xFF000000u | scaled.At(x, y);
    }
    return picture;
}

}  // namespace

bool PictureSwatch::Create(HWND parent, const RECT& rect, int id) {
    if (!CreateControl("Static", "", WS_CHILD | WS_VISIBLE | dlg::SS_NOTIFY | dlg::SS_OWNERDRAW, rect, parent, id)) {
        return false;
    }
    SkinControl::PreSubclass();
    return true;
}

void PictureSwatch::SetFile(const std::string& path) {
    if (EqualsNoCase(path, mFile) && (!path.empty() || !mFile.empty())) return;
    // Stored before loading, so a path that failed is not tried again until a different one has
    // been set.
    mFile = path;
    mPicture = LoadPicture(path);
    Redraw();
}

void PictureSwatch::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (!gSkin) return;
        const LookInfo info = Info(mLook);
        gdi::Bitmap frame(info.size, info.size);
        gdi::DC mem(frame);
        if (const ShadeMask* mask = gSkin->FindMask(info.frame)) gSkin->DrawMasked(mem, *mask, {0, 0}, ScreenOrigin(GetHwnd()));
        if (!mPicture.Empty()) {
            const RECT& r = info.picture;
            mem.SetStretchBltMode(gdi::COLORONCOLOR);
            gdi::StretchBlt(mem, r.left, r.top, RectWidth(r), RectHeight(r), mPicture, 0, 0, kPictureSize, kPictureSize,
                            gdi::SRCCOPY);
            // The outline lies one pixel outside the picture and covers none of it.
            gdi::Draw3dRect(mem, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, gdi::RGB(64, 64, 64),
                            gdi::RGB(64, 64, 64));
        }
        dc.SetStretchBltMode(gdi::COLORONCOLOR);
        gdi::StretchBlt(dc, 0, 0, client.right, client.bottom, frame, 0, 0, info.size, info.size, gdi::SRCCOPY);
    });
}

LRESULT PictureSwatch::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) {
        if (HWND parent = GetParent(GetHwnd())) {
            RECT client{};
            GetClientRect(GetHwnd(), &client);
            // The parent gets the centre wherever the press fell: a 138 x 138 control gives (69,
            // 69), converted through screen coordinates into the parent's.
            POINT centre{client.right / 2, client.bottom / 2};
            ClientToScreen(GetHwnd(), &centre);
            ScreenToClient(parent, &centre);
            SendMessage(parent, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
        }
        return 0;
    }
    return SkinControl::WindowProc(msg, wParam, lParam);
}
