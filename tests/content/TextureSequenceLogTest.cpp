// Animated textures through the real texture cache: a complete sequence is found without a
// single fallback line, while a sequence without its first frame is still reported.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FilePaths.h"
#include "app/Resource.h"
#include "platform/image/Image.h"
#include "render/Effect.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "tests/render/HwTestSupport.h"

namespace {

// Each test gets its own device and an empty list, and reads the outcome from the resource names
// and the captured log lines.
class TextureSequenceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
    }
    void TearDown() override {
        // The list gives up its references first, then the device goes, and the shared caches are
        // released last; members are destroyed only after this method, so relying on them would
        // reverse that order.
        list.clear();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void AddFrame(const std::string& name) {
        // The tests compare names, counts and log lines but no pixels, so every frame can hold the
        // same small image.
        data.files->Add(name, hwtest::Bytes(img::EncodeTga32(img::Image(8, 8, 0x80FFFFFFu))));
    }
    std::vector<std::string> FallbackLines() const {
        std::vector<std::string> out;
        for (const std::string& line : log.Lines()) {
            if (line.find("not found") != std::string::npos) out.push_back(line);
        }
        return out;
    }

    hwtest::LogCapture log;
    hwtest::DataScope data;
    std::unique_ptr<OffscreenDevice> device;
    std::vector<ResourceRef> list;
};

TEST_F(TextureSequenceLogTest, ACompleteSequenceLoadsEveryFrameWithoutAFallbackLine) {
    for (const char* name : {"data\\effect\\spray00.tga", "data\\effect\\spray01.tga", "data\\effect\\spray02.tga"})
        AddFrame(name);
    // The pattern's %02d gives 00, 01, 02; no frame 03 was added, so the list ends at three, and
    // reaching that end must not log a line either.
    LoadTextureSequence("data\\effect\\spray%02d.tga", list, EffectTextureSource());
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->Name(), "data\\effect\\spray0" + std::to_string(i) + ".tga");
    }
    EXPECT_EQ(FallbackLines(), std::vector<std::string>());
}

TEST_F(TextureSequenceLogTest, AMissingFirstFrameIsReportedAndTheDefaultStandsIn) {
    AddFrame("data\\effect\\splash01.tga");  // a later frame does not make a sequence
    LoadTextureSequence("data\\effect\\splash%02d.tga", list, EffectTextureSource());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), kDefaultTextureName);
    // The whole vector is compared, so a second report of the same missing frame would fail too.
    EXPECT_EQ(FallbackLines(), std::vector<std::string>{"Texture data\\effect\\splash00.tga not found, loading default"});
}

}  // namespace
