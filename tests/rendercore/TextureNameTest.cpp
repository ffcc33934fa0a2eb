// Texture names read from scene and style files: names inside the data folder are kept, names
// that would reach outside it give the slot's fallback with a log line naming the owner, and an
// empty name gives no texture or the fallback as the slot asks. No texture without a name.

#include <gtest/gtest.h>

#include <string>

#include "render/TextureName.h"
#include "tests/render/HwTestSupport.h"

namespace {

TEST(TextureNameTest, NamesOutsideTheDataFolderGiveTheFallbackAndEmptyNamesWhatTheSlotAsks) {
    using render::EmptyTextureName;
    constexpr const char* kFallback = "data\\deck_fence\\wood11.jpg";
    struct Case {
        const char* name;
        EmptyTextureName empty;
        std::string expected;
        bool logged;
    };
    const Case cases[] = {
        {"data\\deck_fence\\wood12.jpg", EmptyTextureName::kNone, "data\\deck_fence\\wood12.jpg", false},
        {"data\\deck_fence\\wood12.jpg", EmptyTextureName::kFallback, "data\\deck_fence\\wood12.jpg", false},
        {"", EmptyTextureName::kNone, "", false},
        {"", EmptyTextureName::kFallback, kFallback, false},
        {"..\\..\\etc\\passwd", EmptyTextureName::kNone, kFallback, true},
        {"/etc/shadow", EmptyTextureName::kFallback, kFallback, true},
        {"C:\\textures\\wood.jpg", EmptyTextureName::kNone, kFallback, true},
        {"data\\..\\..\\wood.jpg", EmptyTextureName::kFallback, kFallback, true},
    };
    for (const Case& c : cases) {
        hwtest::LogCapture log;
        EXPECT_EQ(render::SafeTextureName(c.name, kFallback, "Fence", c.empty), c.expected) << c.name;
        EXPECT_EQ(log.Has(std::string("Fence: ignoring the texture ") + c.name), c.logged) << c.name;
        if (!c.logged) {
            EXPECT_TRUE(log.Lines().empty()) << c.name;
        }
    }
}

TEST(TextureNameTest, NoNameOrNoDeviceFetchesNoTexture) {
    EXPECT_EQ(render::FetchTexture(""), nullptr);
    // This test makes no device: the scene generator's case, which keeps the names alone.
    EXPECT_EQ(render::FetchTexture("data\\deck_fence\\wood12.jpg"), nullptr);
}

}  // namespace
