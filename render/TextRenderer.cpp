// The text renderer: label textures in 128 slots, the least recently used slot re-used.

#include "render/TextRenderer.h"

#include <cstring>

#include "app/math/Scalar.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "render/Device.h"
#include "render/RenderResources.h"
#include "render/Texture.h"

namespace {

constexpr const char* kTexturePrefix = "__text__";
// CreatePointFont(140, "Arial"): 14 points.
constexpr int kFontPoints = 14;

}  // namespace

TextRenderer::TextRenderer() {
    for (auto& font : mFonts) font = gdi::Font::CreatePoint(kFontPoints, "Arial");
}

TextRenderer::~TextRenderer() {
    mByText.clear();
    for (auto& font : mFonts) font.reset();
    for (Slot& slot : mSlots) slot.texture.Clear();
}

// Any length: the name is built, not formatted into a buffer.
std::string TextRenderer::TextureName(const std::string& text) { return kTexturePrefix + text; }

int TextRenderer::SlotOf(const std::string& text) const {
    const auto it = mByText.find(text);
    return it == mByText.end() ? -1 : it->second;
}

int TextRenderer::ChooseSlot() {
    for (int i = 0; i < kSlotCount; ++i) {
        if (!mSlots[i].texture) return i;
    }
    int oldest = 0;
    for (int i = 1; i < kSlotCount; ++i) {
        if (mSlots[i].texture->LastUseMs() < mSlots[oldest].texture->LastUseMs()) oldest = i;
    }
    // The evicted text is no longer found; its texture stays in the cache for the purge.
    const auto it = mByText.find(mSlots[oldest].text);
    if (it != mByText.end() && it->second == oldest) mByText.erase(it);
    return oldest;
}

Texture* TextRenderer::Render(int font, const std::string& text, int& width, int& height) {
    if (const auto it = mByText.find(text); it != mByText.end()) {
        const Slot& slot = mSlots[it->second];
        width = slot.width;
        height = slot.height;
        return slot.texture.As<Texture>();
    }
    if (font < 0 || font >= kFontCount) return nullptr;

    const int index = ChooseSlot();
    Slot& slot = mSlots[index];

    // Measuring.
    const gdi::Font* face = mFonts[font].get();
    if (!face) return nullptr;
    const int textWidth = face->TextWidth(gdi::DecodeUtf8(text));
    const int textHeight = face->Metrics().height;
    const int texWidth = NextPowerOfTwo(textWidth, 4, kMaxTextureSide);
    const int texHeight = NextPowerOfTwo(textHeight, 4, kMaxTextureSide);
    slot.text = text;
    slot.width = textWidth;
    slot.height = textHeight;

    const std::string name = TextureName(text);
    Texture* texture = render::FindTexture(name);
    if (texture) {
        texture->Create(texWidth, texHeight, 1, gpu::FMT_X8R8G8B8);
    } else {
        texture = render::CreateTexture(name, texWidth, texHeight, gpu::FMT_X8R8G8B8, 1);
    }
    slot.texture.Set(texture);
    if (!texture) return nullptr;

    // White text in an opaque black cell; what the text leaves of the texture is black too.
    texture->Use();
    gdi::Bitmap picture(texWidth, texHeight, 0xFF000000u);
    {
        gdi::DC dc(picture);
        dc.SelectFont(face);
        dc.SetTextColor(gdi::RGB(255, 255, 255));
        dc.SetBkColor(gdi::RGB(0, 0, 0));
        dc.SetBkMode(gdi::OPAQUE);
        gdi::TextOut(dc, 0, 0, text);
    }
    int pitch = 0;
    if (std::uint8_t* bits = texture->Lock(Texture::kLockReadWrite, &pitch, 0)) {
        for (int y = 0; y < texHeight; ++y) {
            std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * pitch, picture.Pixels() + static_cast<std::ptrdiff_t>(y) * texWidth,
                        static_cast<std::size_t>(texWidth) * 4);
        }
        texture->Unlock(0);
    }
    // Black becomes transparent, white opaque; the grey edges keep their full alpha.
    texture->SetAlpha(0, 0xFF000000u, true);
    texture->SetAlpha(255, 0xFFFFFFFFu, true);

    mByText[text] = index;
    width = textWidth;
    height = textHeight;
    return texture;
}

bool TextRenderer::DrawText(RenderContext&, int x, int y, const std::string& text, std::uint32_t colour) {
    return gDevice ? gDevice->DrawFontText(x, y, text, colour) : true;
}

Texture* TextRenderer::RenderLabel(const std::string& text, int& width, int& height) { return Render(0, text, width, height); }
