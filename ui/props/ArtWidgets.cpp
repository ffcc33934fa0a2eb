/*
 * Provides the property rows that show an art file as a clickable picture. A click reaches
 * FileGroup::OnCommand, Browse asks the panel host for a file, and SetValue passes the choice to
 * ArtPicture and reports it. ArtPicture loads a thumbnail when its path changes and draws it
 * inside a skinned frame. The three groups at the end supply just the category, names, row height
 * and error text.
 */
#include "ui/props/ArtWidgets.h"

#include <strings.h>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/ImageFilters.h"
#include "platform/dialog/Controls.h"
#include "platform/image/Image.h"
#include "ui/props/PropPanelHost.h"
#include "ui/skin/Skin.h"

using namespace wnd;

// ArtPicture ----------------------------------------------------------------------------------

std::string ArtPicture::ThumbnailPath(const std::string& path) {
    // Textures\red.jpg gives Textures\preview\preview_red.bmp; a bare red.jpg gives
    // preview\preview_red.bmp. Both kinds of slash end the folder.
    const std::size_t slash = path.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder is already split off, so a dot in its name does no harm. Just the last extension
    // goes: a.b.jpg becomes a.b.
    if (const std::size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    return folder + "preview\\preview_" + base + ".bmp";
}

std::unique_ptr<gdi::Bitmap> ArtPicture::LoadThumbnail(int category, const std::string& path) {
    if (path.empty()) return nullptr;
    // A stored preview wins for every category and keeps its own size; Paint scales it later.
    if (std::unique_ptr<Bitmap> stored = LoadBitmapFile(ThumbnailPath(path))) {
        auto out = std::make_unique<gdi::Bitmap>(stored->width, stored->height);
        for (int y = 0; y < stored->height; ++y) {
            // The top byte is forced to 0xFF so that each pixel is opaque whatever the source
            // holds there.
            for (int x = 0; x < stored->width; ++x) out->At(x, y) = 0xFF000000u | stored->Pixel(x, y);
        }
        return out;
    }
    // Without a preview just a texture can still get a picture, since its own file is decoded as
    // an image.
    if (category != kArtTextures || !gDataStore) return nullptr;
    std::unique_ptr<DataStream> stream = gDataStore->Open(path);
    if (!stream) return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->GetSize()));
    // An empty file or a short read gives no picture, so the decoder does not see a half-filled
    // buffer.
    if (bytes.empty() || stream->Read(bytes.data(), bytes.size()) != bytes.size()) return nullptr;
    img::Decoded decoded;
    if (!img::Decode(bytes.data(), bytes.size(), decoded) || decoded.faces.empty()) return nullptr;
    // An image may hold several faces; the first one stands for it. It is scaled to a square, so a
    // 200 x 100 texture appears squeezed.
    const img::Image scaled = img::Resize(decoded.faces[0], kThumbnailSize, kThumbnailSize, img::Filter::Linear);
    auto out = std::make_unique<gdi::Bitmap>(scaled.width, scaled.height);
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) out->At(x, y) = 0xFF000000u | scaled.At(x, y);
    }
    return out;
}

bool ArtPicture::Create(HWND parent, const RECT& rect, int id) {
    // SS_NOTIFY makes the static control send STN_CLICKED to its parent; without it
    // FileGroup::OnCommand would not hear of a click.
    return CreateControl("Static", "", WS_CHILD | WS_VISIBLE | dlg::SS_NOTIFY | dlg::SS_OWNERDRAW, rect, parent, id);
}

void ArtPicture::SetFile(const std::string& path) {
    // The same path, compared without regard to case, is not loaded again while its picture
    // exists. If the last load failed, a repeated call tries once more.
    if (strcasecmp(path.c_str(), mPath.c_str()) == 0 && (mPicture || path.empty())) return;
    mPath = path;
    // A failed load leaves null here, so the previous file's picture disappears and Paint shows an
    // empty frame.
    mPicture = LoadThumbnail(mCategory, path);
    Redraw();
}

void ArtPicture::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (!gSkin) return;
        // Everything is composed at the fixed kSize and stretched to the client area at the end,
        // so the insets need no scaling of their own.
        gdi::Bitmap frame(kSize, kSize);
        gdi::DC mem(frame);
        const POINT origin = ScreenOrigin(GetHwnd());
        if (const ShadeMask* mask = gSkin->FindMask(kFrameMask)) {
            gSkin->DrawMasked(mem, *mask, {0, 0}, origin);
        } else {
            gSkin->FillBackground(mem, {0, 0, kSize, kSize}, origin);
        }
        if (mPicture && !mPath.empty()) {
            const RECT pic{kInset, kInset, kSize - kInset, kSize - kInset};
            // This mode drops surplus pixels when shrinking; the default mode would combine them
            // with AND and darken the picture.
            mem.SetStretchBltMode(gdi::COLORONCOLOR);
            gdi::StretchBlt(mem, pic.left, pic.top, RectWidth(pic), RectHeight(pic), *mPicture, 0, 0,
                            mPicture->Width(), mPicture->Height(), gdi::SRCCOPY);
            const std::unique_ptr<gdi::Brush> border = gdi::Brush::CreateSolid(gdi::RGB(64, 64, 64));
            // The border lies one pixel outside the picture on each side and covers none of it.
            gdi::FrameRect(mem, {pic.left - 1, pic.top - 1, pic.right + 1, pic.bottom + 1}, border.get());
        }
        dc.SetStretchBltMode(gdi::COLORONCOLOR);
        gdi::StretchBlt(dc, 0, 0, client.right, client.bottom, frame, 0, 0, kSize, kSize, gdi::SRCCOPY);
    });
}

// FileGroup -----------------------------------------------------------------------------------

FileGroup::FileGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                     const std::string& label, const std::string& folder, int category, const char* className,
                     const char* placeholder, int height, const char* fatalText)
    : PropWidget(parent, id), mCategory(category), mFolder(folder), mPicture(category) {
    // The label and the picture are children of this window, so nothing more is built if it could
    // not be created.
    if (!CreateWidget(className, layoutRect, kRowWidth, height, fatalText)) return;
    CreateLabel(placeholder, label, height);
    mPicture.Create(GetHwnd(),
                    {kLabelWidth, ArtPicture::kInset, kLabelWidth + ArtPicture::kSize,
                     ArtPicture::kInset + ArtPicture::kSize},
                    kPictureId);
    // The starting value is shown without a report; otherwise merely building the row would look
    // like a change by the user.
    SetValue(value, true, false);
}

void FileGroup::SetValue(const std::string& text, bool final, bool notify) {
    mPicture.SetFile(text);
    // An empty path clears the picture but is not reported, even when `notify` is set.
    if (notify && !text.empty()) Report(text);
}

void FileGroup::Browse() {
    PropPanelHost* host = GetPropPanelHost();
    std::string chosen;
    // With no host, or when the host answers false, the present file stays and nothing is
    // reported.
    if (!host || !host->BrowseArt(GetHwnd(), mCategory, mPicture.File(), mFolder, chosen)) return;
    SetValue(chosen, true, true);
}

void FileGroup::OnCommand(int id, int code, HWND control) {
    if (id == kPictureId && code == dlg::STN_CLICKED) Browse();
}

TextureGroup::TextureGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                           const std::string& label, const std::string& folder)
    : FileGroup(parent, id, layoutRect, value, label, folder, kArtTextures, "TextureGroup", "UITextureLabel",
                ArtPicture::kSize + ArtPicture::kInset, "Error creating texture group window") {}

// The row is a quarter of gCharHeight taller than the picture: a height of 16 adds 4 pixels.
ModelGroup::ModelGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                       const std::string& label, const std::string& folder)
    : FileGroup(parent, id, layoutRect, value, label, folder, kArtModels, "ModelGroup", "UIModelLabel",
                gCharHeight * 2 / 8 + ArtPicture::kSize, "Error creating model group window") {}

// Styles use the models' row height. Like models, they show an empty frame when no preview is
// stored, because LoadThumbnail decodes just textures.
StyleGroup::StyleGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                       const std::string& label, const std::string& folder)
    : FileGroup(parent, id, layoutRect, value, label, folder, kArtStyles, "StyleGroup", "UIStyleLabel",
                gCharHeight * 2 / 8 + ArtPicture::kSize, "Error creating style group window") {}
