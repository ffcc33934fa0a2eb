// The text renderer's label textures: one slot for texts that differ only in case, the slot
// used longest ago taken by a new text, sizes up to 512 a side, names of any length, and the
// picture itself (white text, transparent cell).

#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/math/Scalar.h"
#include "platform/gdi/Font.h"
#include "render/RenderResources.h"
#include "render/TextRenderer.h"
#include "tests/rendercore/RenderCoreSupport.h"

namespace rctest {
namespace {

class TextRendererTest : public SwFixture {
protected:
    void TearDown() override {
        // Its slots let go of their textures while the texture cache still holds them.
        texts.reset();
        gTimeMs = 0;
        SwFixture::TearDown();
    }

    Texture* Render(const std::string& text) {
        int w = 0, h = 0;
        return texts->Render(0, text, w, h);
    }

    std::unique_ptr<TextRenderer> texts = std::make_unique<TextRenderer>();
};

TEST_F(TextRendererTest, TextsThatDifferOnlyInCaseShareOneSlotAndTexture) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    Texture* first = texts->Render(0, "Deck Length", w1, h1);
    ASSERT_NE(first, nullptr);
    Texture* second = texts->Render(0, "DECK LENGTH", w2, h2);
    EXPECT_EQ(second, first);
    EXPECT_EQ(w2, w1);
    EXPECT_EQ(h2, h1);
    EXPECT_EQ(texts->TextCount(), 1);
    EXPECT_EQ(render::FindTexture(TextRenderer::TextureName("deck length")), first);
}

// The reported size is the text's own; the texture's sides are powers of two from 4 up to 512,
// so a text wider than 512 pixels is cut off at the texture's edge but keeps its width.
TEST_F(TextRendererTest, TexturesAreAsLargeAsTheTextUpTo512ASide) {
    const auto arial = gdi::Font::CreatePoint(14, "Arial");
    ASSERT_NE(arial, nullptr);
    std::string wide;
    while (arial->TextWidth(gdi::DecodeUtf8(wide)) < 600) wide += "M";
    struct Case {
        const char* what;
        std::string text;
        int textureWidth;  // 0: the next power of two of the text's width
    };
    const Case cases[] = {
        {"a length", "12' 6\"", 0},
        {"an empty text", "", 4},
        {"600 pixels wide", wide, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = -1, h = -1;
        Texture* texture = texts->Render(0, c.text, w, h);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(w, arial->TextWidth(gdi::DecodeUtf8(c.text)));
        EXPECT_EQ(h, arial->Metrics().height);
        EXPECT_EQ(texture->Width(), c.textureWidth ? c.textureWidth : NextPowerOfTwo(w, 4, 512));
        EXPECT_EQ(texture->Height(), NextPowerOfTwo(h, 4, 512));
        EXPECT_GE(texture->Height(), h);
    }
    int w = 0, h = 0;
    texts->Render(0, wide, w, h);
    EXPECT_GE(w, 600);
}

TEST_F(TextRendererTest, TheTextureShowsTheTextWhiteAndItsCellTransparent) {
    int w = 0, h = 0;
    Texture* texture = texts->Render(0, "88", w, h);
    ASSERT_NE(texture, nullptr);
    ASSERT_LT(w, texture->Width());
    // Both alpha passes: the texture ends opaque where it is not exactly black.
    EXPECT_FALSE(texture->HasTransparency());
    TextureLock lock(texture, Texture::kLockReadOnly, 0);
    int white = 0, blackOpaque = 0, edges = 0;
    for (int y = 0; y < texture->Height(); ++y) {
        for (int x = 0; x < texture->Width(); ++x) {
            const std::uint32_t t = lock.Row(y)[x];
            const std::uint32_t rgb = t & 0xFFFFFFu, alpha = t >> 24;
            if (rgb == 0xFFFFFFu) white += alpha == 255;
            if (rgb == 0 && alpha != 0) ++blackOpaque;
            if (rgb != 0 && rgb != 0xFFFFFFu) edges += alpha == 255;
            if (x >= w || y >= h) {
                EXPECT_EQ(t, 0u) << "outside the text at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_EQ(blackOpaque, 0);
    EXPECT_GT(edges, 0) << "the anti-aliased edges stay opaque";
}

TEST_F(TextRendererTest, The129thTextTakesTheSlotUsedLongestAgo) {
    for (int i = 0; i < TextRenderer::kSlotCount; ++i) {
        gTimeMs = 1000 + static_cast<std::uint32_t>(i);
        ASSERT_NE(Render("text " + std::to_string(i)), nullptr);
    }
    EXPECT_EQ(texts->TextCount(), 128);
    // Drawn again later, the first text is no longer the oldest: the second is.
    gTimeMs = 5000;
    Render("text 0")->Use();
    gTimeMs = 5001;
    Texture* newest = Render("text 128");
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(texts->SlotOf("text 128"), 1);
    EXPECT_EQ(texts->SlotOf("text 1"), -1);
    EXPECT_EQ(texts->SlotOf("text 0"), 0);
    EXPECT_EQ(texts->TextCount(), 128);
    // The evicted texture stays in the cache; its text, asked for again, takes the now oldest
    // slot and the cached texture is made again.
    Texture* evicted = render::FindTexture(TextRenderer::TextureName("text 1"));
    ASSERT_NE(evicted, nullptr);
    gTimeMs = 5002;
    EXPECT_EQ(Render("text 1"), evicted);
    EXPECT_EQ(texts->SlotOf("text 1"), 2);
    EXPECT_EQ(texts->SlotOf("text 2"), -1);
}

// Texts as long as 4,096 characters and longer are named in full, so that two of them that
// differ only at their ends keep textures of their own.
TEST_F(TextRendererTest, TextsOfAnyLengthAreNamedInFull) {
    const std::string base(5000, 'x');
    Texture* a = Render(base + "a");
    Texture* b = Render(base + "b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Name(), "__text__" + base + "a");
    EXPECT_EQ(texts->SlotOf(base + "a"), 0);
    EXPECT_EQ(texts->SlotOf(base + "b"), 1);
}

}  // namespace
}  // namespace rctest
