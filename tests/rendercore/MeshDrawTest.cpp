// One small scene drawn through the render context on both devices: a textured, lit box from
// the mesh builder, a transparent pane in front of it (deferred and drawn by the flush) and the
// box's outline. The software device must match its reference picture to the bit, the hardware
// device its own within a tolerance, and both must cover the same pixels.
//
// A missing reference is written and the test fails, so that a person looks at the new picture
// before it is committed; TW_UPDATE_REFERENCE=1 rewrites them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/image/Image.h"
#include "render/ShaderTable.h"
#include "tests/rendercore/RenderCoreSupport.h"

namespace rctest {
namespace {

std::string ReferencePath(const char* name) { return std::string(TW_SOURCE_DIR) + "/tests/rendercore/reference/" + name; }

void DrawScene(Device& device) {
    ASSERT_TRUE(device.BeginFrame());
    RenderContext rc(TestCamera(), TestProjection());
    MeshBuilder builder;
    builder.AddBox(BoundingBox(Vec3(-10, 0, -10), Vec3(10, 20, 10)), Matrix::RotationY(0.5f), 0.05f, true, true);
    auto box = builder.CreateMesh(Material(ColorValue(1, 1, 1, 1), Checker(), shaderid::kModel, false, false), false);
    // Alpha 0.6: the software device alpha-tests (texel alpha 153 passes), the hardware one blends.
    auto pane = QuadMesh(SolidMaterial(ColorValue(0.2f, 0.4f, 1.0f, 0.6f)), 8.0f, -16.0f);
    pane->Draw(rc);
    EXPECT_EQ(gDeferredItems.size(), 1u);
    box->Draw(rc);
    rc.DrawBox(box->GetBounds(), 0xFFFFFF00u);
    rc.FlushDeferred();
    device.EndFrame(rc);
    device.Present();
}

img::Image Picture(const std::vector<std::uint32_t>& pixels) {
    img::Image image(kWidth, kHeight);
    image.texels = pixels;
    for (std::uint32_t& t : image.texels) t |= 0xFF000000u;
    return image;
}

// The stored reference, or a failure after writing the picture as the new reference.
bool LoadReference(const char* name, const img::Image& picture, img::Image& reference) {
    const std::string path = ReferencePath(name);
    const char* update = std::getenv("TW_UPDATE_REFERENCE");
    const std::string stored = testsupport::ReadWholeFile(path);
    if ((update && *update == '1') || stored.empty() ||
        !img::DecodePng(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), reference)) {
        testsupport::WriteWholeFile(path, Bytes(img::EncodePng(picture, false)));
        ADD_FAILURE() << "new reference written to " << path << "; look at it before keeping it";
        return false;
    }
    return reference.width == kWidth && reference.height == kHeight;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

class MeshDrawSw : public SwFixture {};

TEST_F(MeshDrawSw, MatchesReferenceToTheBit) {
    DrawScene(*device);
    const img::Image picture = Picture(BackBuffer());
    // The pane blends over the box; its corner outside the box shows the pane over black.
    EXPECT_NE(Rgb(picture.At(32, 30)), 0u);
    img::Image reference;
    if (!LoadReference("mesh_sw.png", picture, reference)) return;
    EXPECT_EQ(picture.texels, reference.texels);
}

class MeshDrawHw : public hwtest::HwFixture {};

TEST_F(MeshDrawHw, MatchesReferenceWithinToleranceAndCoversWhatSoftwareCovers) {
    DrawScene(*device);
    const img::Image picture = Picture(Frame());
    img::Image reference;
    if (!LoadReference("mesh_hw.png", picture, reference)) return;
    int off = 0;
    for (std::size_t i = 0; i < picture.texels.size(); ++i) off += Near(picture.texels[i], reference.texels[i], 12) ? 0 : 1;
    EXPECT_LE(off, static_cast<int>(picture.texels.size() / 100)) << "pixels differing from the reference";

    img::Image software;
    const std::string stored = testsupport::ReadWholeFile(ReferencePath("mesh_sw.png"));
    ASSERT_TRUE(img::DecodePng(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), software));
    int coverage = 0;
    for (std::size_t i = 0; i < picture.texels.size(); ++i) {
        coverage += ((picture.texels[i] & 0xFFFFFFu) != 0) != ((software.texels[i] & 0xFFFFFFu) != 0);
    }
    EXPECT_LE(coverage, static_cast<int>(picture.texels.size() * 3 / 100)) << "pixels covered by one device only";
}

}  // namespace
}  // namespace rctest
