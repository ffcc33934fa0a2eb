#pragma once

// The text renderer: short strings turned into textures, so that labels (the measurement
// labels of RenderContext::DrawLabel2D) can be drawn as textured quads. It keeps the 128 most
// recently needed strings as textures named "__text__" + the string in the texture cache, and
// hands the slot of the least recently used one to a new string. Texts that differ only in
// letter case share one slot (and one texture).
//
// It is also the render context's text side (TextDrawing): labels come from its textures,
// texts at a pixel position from the device's own diagnostic font. The program makes the one
// instance at start-up, installs it, and deletes it at exit while the texture cache still
// exists. Single-threaded.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/FileHelpers.h"
#include "app/Resource.h"
#include "render/RenderContext.h"

namespace gdi {
class Font;
}
class Texture;

class TextRenderer final : public TextDrawing {
public:
    static constexpr int kSlotCount = 128;
    static constexpr int kFontCount = 2;
    // The largest side of a text texture; a wider text is cut off at the texture's edge.
    static constexpr int kMaxTextureSide = 512;

    TextRenderer();
    ~TextRenderer() override;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The texture holding the text in font 0 or 1 (white on transparent; the anti-aliased edges
    // stay opaque), with the text's size in pixels written to `width` and `height`; the texture
    // is at least that large (up to 512 a side) in power-of-two sides. Null when the text could
    // not be measured (no font); the size is then left alone.
    Texture* Render(int font, const std::string& text, int& width, int& height);

    // TextDrawing.
    bool DrawText(RenderContext& rc, int x, int y, const std::string& text, std::uint32_t colour) override;
    Texture* RenderLabel(const std::string& text, int& width, int& height) override;

    // The texture cache name of a text's texture.
    static std::string TextureName(const std::string& text);

    // For tests: the slot a text occupies (-1: none) and the texts held.
    int SlotOf(const std::string& text) const;
    int TextCount() const { return static_cast<int>(mByText.size()); }

private:
    struct Slot {
        std::string text;
        ResourceRef texture;
        int width = 0;
        int height = 0;
    };

    int ChooseSlot();

    Slot mSlots[kSlotCount];
    std::unique_ptr<gdi::Font> mFonts[kFontCount];
    std::map<std::string, int, NoCaseLess> mByText;
};
