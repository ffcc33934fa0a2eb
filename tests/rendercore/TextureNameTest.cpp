// Texture names read from scene and style files: names inside the data folder are kept, names
// that would reach outside it give the slot's fallback with a log line naming the owner, and an
// empty name stays empty. No texture without a name.

#include <gtest/gtest.h>

#include <string>

#include "render/TextureName.h"
#include "tests/render/HwTestSupport.h"

namespace {

TEST(TextureNameTest, NamesOutsideTheDataFolderGiveTheFallbackAndEmptyNamesStayEmpty) {
    constexpr const char* kFallback = "data\\deck_fence\\wood11.jpg";
    struct Case {
        const char* name;
        std::string expected;
        bool logged;
    };
    const Case cases[] = {
        {"data\\deck_fence\\wood12.jpg", "data\\deck_fence\\wood12.jpg", false},
        {"", "", false},
        {"..\\..\\etc\\passwd", kFallback, true},
        {"/etc/shadow", kFallback, true},
        {"C:\\textures\\wood.jpg", kFallback, true},
        {"data\\..\\..\\wood.jpg", kFallback, true},
    };
    for (const Case& c : cases) {
        hwtest::LogCapture log;
        EXPECT_EQ(render::SafeTextureName(c.name, kFallback, "Fence"), c.expected) << c.name;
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
