// The render context: the deferred list drawn farthest first, box visibility by clip codes, the
// mesh's choice between drawing now and deferring, sprite culling at the screen's edges, and
// line strips that stay joined across their batches, and polylines with their closing segment.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/Polyline.h"
#include "app/Shape.h"
#include "render/PolylineDraw.h"
#include "render/ShaderTable.h"
#include "tests/rendercore/RenderCoreSupport.h"

namespace rctest {
namespace {

class RenderContextTest : public SwFixture {};

struct Recorder {
    std::vector<int> drawn;
    int deleted = 0;
};

class RecordingItem final : public RenderItem {
public:
    RecordingItem(Recorder& r, int id, float d, std::function<void(RenderContext&)> during = {})
        : mRecorder(r), mId(id), mDuring(std::move(during)) {
        distance = d;
    }
    ~RecordingItem() override { ++mRecorder.deleted; }
    void Render(RenderContext& rc) override {
        mRecorder.drawn.push_back(mId);
        if (mDuring) mDuring(rc);
    }

private:
    Recorder& mRecorder;
    int mId;
    std::function<void(RenderContext&)> mDuring;
};

TEST_F(RenderContextTest, DeferredItemsAreDrawnFarthestFirstAndDeleted) {
    RenderContext rc(TestCamera(), TestProjection());
    Recorder rec;
    EXPECT_EQ(rc.AddDeferred(new RecordingItem(rec, 1, 3.0f)), 0);
    rc.AddDeferred(new RecordingItem(rec, 2, 1.0f, [&](RenderContext& inner) {
        // Queued while the flush runs: drawn at once, never left in the list.
        EXPECT_EQ(inner.AddDeferred(new RecordingItem(rec, 9, 100.0f)), -1);
        // A nested flush does nothing.
        inner.FlushDeferred();
    }));
    rc.AddDeferred(new RecordingItem(rec, 3, 2.0f));
    rc.AddDeferred(new RecordingItem(rec, 4, std::nanf("")));
    rc.AddDeferred(new RecordingItem(rec, 5, 2.0f));
    rc.FlushDeferred();
    ASSERT_EQ(rec.drawn.size(), 6u);
    EXPECT_EQ(rec.drawn[0], 4) << "an item without a usable distance counts as the farthest";
    EXPECT_EQ(rec.drawn[1], 1);
    // Equal distances: both drawn once, in either order.
    EXPECT_TRUE((rec.drawn[2] == 3 && rec.drawn[3] == 5) || (rec.drawn[2] == 5 && rec.drawn[3] == 3));
    EXPECT_EQ(rec.drawn[4], 2);
    EXPECT_EQ(rec.drawn[5], 9);
    EXPECT_EQ(rec.deleted, 6);
    EXPECT_TRUE(gDeferredItems.empty());
    EXPECT_EQ(gFlushingDeferred, 0);
}

TEST_F(RenderContextTest, BoxesAreCulledOnlyOutsideOneCommonPlane) {
    RenderContext rc(TestCamera(), TestProjection());
    EXPECT_TRUE(rc.IsVisible(BoundingBox(Vec3(-5, 0, -5), Vec3(5, 10, 5))));
    EXPECT_FALSE(rc.IsVisible(BoundingBox(Vec3(-5, 0, -300), Vec3(5, 10, -200)))) << "behind the eye";
    EXPECT_FALSE(rc.IsVisible(BoundingBox(Vec3(-1000, 0, 0), Vec3(-900, 10, 10)))) << "left of the view";
    // Corners outside the left and the right planes, none outside both: drawn.
    EXPECT_TRUE(rc.IsVisible(BoundingBox(Vec3(-1000, 0, 0), Vec3(1000, 1, 1))));

    int orCodes = 0, andCodes = 0x3F;
    EXPECT_EQ(ClipCodes(-2, 0, 0.5f, 1, orCodes, andCodes), 1);
    EXPECT_EQ(ClipCodes(0, 2, -0.5f, 1, orCodes, andCodes), 4 | 16);
    EXPECT_EQ(ClipCodes(2, -2, 2, 1, orCodes, andCodes), 2 | 8 | 32);
    EXPECT_EQ(orCodes, 0x3F);
    EXPECT_EQ(andCodes, 0);
}

// Transparent meshes wait for the flush; opaque ones, and everything drawn during the flush,
// draw at once.
TEST_F(RenderContextTest, MeshesDeferByTransparencyMode) {
    ASSERT_TRUE(device->BeginFrame());
    RenderContext rc(TestCamera(), TestProjection());
    struct Case {
        float alpha;
        int mode;
        bool flushing;
        bool deferred;
    } cases[] = {
        {0.94f, Mesh::kDeferredWhenTransparent, false, true}, {0.95f, Mesh::kDeferredWhenTransparent, false, false},
        {0.5f, Mesh::kNeverDeferred, false, false},           {1.0f, Mesh::kAlwaysDeferred, false, true},
        {0.5f, Mesh::kAlwaysDeferred, true, false},
    };
    for (const Case& c : cases) {
        auto mesh = QuadMesh(SolidMaterial(ColorValue(1, 0, 0, c.alpha)));
        mesh->SetTransparencyMode(c.mode);
        gFlushingDeferred = c.flushing ? 1 : 0;
        mesh->Draw(rc);
        gFlushingDeferred = 0;
        EXPECT_EQ(gDeferredItems.size(), c.deferred ? 1u : 0u) << c.alpha << " mode " << c.mode;
        if (c.deferred) {
            // The sort key is the first vertex's view depth.
            EXPECT_NEAR(gDeferredItems[0]->distance, Vec3(-10, 10, 0).Transform(rc.GetView()).z, 1e-4f);
        }
        rc.FlushDeferred();
        EXPECT_TRUE(gDeferredItems.empty());
    }
    // A mesh deleted between its draw and the flush (its object went during the frame) is
    // skipped by the flush.
    auto gone = QuadMesh(SolidMaterial(ColorValue(1, 0, 0, 0.5f)));
    gone->Draw(rc);
    ASSERT_EQ(gDeferredItems.size(), 1u);
    gone.reset();
    rc.FlushDeferred();
    EXPECT_TRUE(gDeferredItems.empty());
    device->EndFrame(rc);
}

// Screen-space camera: world (x, y, 0.5) lands on pixel (x, y).
class PixelContext : public RenderContext {
public:
    PixelContext() : RenderContext(Camera(), swtest::PixelToClip(kWidth, kHeight)) {}
};

Texture* White(const char* name) {
    Texture* t = render::CreateTexture(name, 4, 4, gpu::FMT_A8R8G8B8, 1);
    TextureLock lock(t, Texture::kLockReadWrite, 0);
    for (int y = 0; y < 4; ++y) std::fill(lock.Row(y), lock.Row(y) + 4, 0xFFFFFFFFu);
    return t;
}

// A sprite whose centre lies above the screen is still drawn when its half height reaches onto
// it, whatever its width; one whose centre lies behind the eye never is.
TEST_F(RenderContextTest, SpritesAreCulledByTheirOwnExtentOnEachAxis) {
    Texture* white = White("data\\test\\white.tga");
    ASSERT_TRUE(device->BeginFrame());
    PixelContext rc;
    float x = 0, y = 0;
    EXPECT_EQ(rc.ProjectToScreen(Vec3(32, -10, 0.5f), x, y), 4);
    EXPECT_FLOAT_EQ(y, -10.0f);
    rc.DrawSprite3D(Vec3(32, -10, 0.5f), white, 2.0f, 20.0f, shaderid::kSprite2D, 0xFFFFFFFFu);  // reaches down to y 10
    rc.DrawSprite3D(Vec3(-10, 30, 0.5f), white, 20.0f, 2.0f, shaderid::kSprite2D, 0xFFFFFFFFu);  // reaches right to x 10
    rc.DrawSprite3D(Vec3(50, 30, -0.5f), white, 100.0f, 100.0f, shaderid::kSprite2D, 0xFFFF0000u);  // behind the eye
    device->EndFrame(rc);
    const std::vector<std::uint32_t> image = BackBuffer();
    EXPECT_EQ(Rgb(PixelAt(image, 32, 5)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(PixelAt(image, 5, 30)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(PixelAt(image, 50, 40)), 0u);
}

// A strip longer than one batch stays joined: the segments across the batch boundaries (after
// points 99 and 198) are drawn.
TEST_F(RenderContextTest, LongLineStripsStayJoinedAcrossBatches) {
    std::vector<Vec3> points(250);
    for (int i = 0; i < 250; ++i) points[i] = i <= 99 ? Vec3(5, 20, 0.5f) : (i <= 198 ? Vec3(55, 20, 0.5f) : Vec3(55, 40, 0.5f));
    ASSERT_TRUE(device->BeginFrame());
    PixelContext rc;
    rc.DrawLineStrip(points, 0xFFFFFF00u);
    device->EndFrame(rc);
    const std::vector<std::uint32_t> image = BackBuffer();
    EXPECT_EQ(Rgb(PixelAt(image, 30, 20)), 0xFFFF00u);
    EXPECT_EQ(Rgb(PixelAt(image, 55, 30)), 0xFFFF00u);
}

// An outline waits for the flush unless the flush is running; then its curve is drawn.
TEST_F(RenderContextTest, ShapesDrawTheirCurveWithTheDeferredItems) {
    Shape shape;
    shape.Set(Matrix(), {{10, 10, 0.5f}, {50, 10, 0.5f}, {50, 40, 0.5f}}, {1.0f, 1.0f, 1.0f}, false, nullptr);
    shape.RebuildCurve();
    ASSERT_TRUE(device->BeginFrame());
    PixelContext rc;
    shape.Draw(rc, false, true, 0xFFFF0000u);
    EXPECT_EQ(gDeferredItems.size(), 1u);
    rc.FlushDeferred();
    EXPECT_TRUE(gDeferredItems.empty());
    gFlushingDeferred = 1;
    shape.Draw(rc, false, false, 0xFF0000FFu);  // drawn at once, over the red
    gFlushingDeferred = 0;
    EXPECT_TRUE(gDeferredItems.empty());
    device->EndFrame(rc);
    const std::vector<std::uint32_t> image = BackBuffer();
    EXPECT_EQ(Rgb(PixelAt(image, 30, 10)), 0x0000FFu);
    EXPECT_EQ(Rgb(PixelAt(image, 50, 25)), 0x0000FFu);
    EXPECT_EQ(Rgb(PixelAt(image, 30, 25)), 0u);
}

// A closed polyline adds the segment from its last point back to its first; an open one does
// not, and one of two points draws nothing at all. Each case draws into a fresh device, since
// a frame keeps what the last one drew.
struct PolylineCase {
    const char* name;
    int pointCount;
    bool closed;
    bool top, right, closing;  // whether the first, second and closing segments show
};

class PolylineDrawTest : public SwFixture, public ::testing::WithParamInterface<PolylineCase> {};

TEST_P(PolylineDrawTest, ClosingSegmentOnlyWhenClosed) {
    const PolylineCase& c = GetParam();
    const std::vector<Vec3> corners = {{10, 10, 0.5f}, {50, 10, 0.5f}, {50, 40, 0.5f}, {10, 40, 0.5f}};
    Polyline polyline;
    polyline.SetPoints(std::vector<Vec3>(corners.begin(), corners.begin() + c.pointCount), c.closed);
    ASSERT_TRUE(device->BeginFrame());
    PixelContext rc;
    DrawPolyline(rc, polyline, 0xFF00FF00u);
    device->EndFrame(rc);
    const std::vector<std::uint32_t> image = BackBuffer();
    EXPECT_EQ(Rgb(PixelAt(image, 30, 10)) == 0x00FF00u, c.top);
    EXPECT_EQ(Rgb(PixelAt(image, 50, 25)) == 0x00FF00u, c.right);
    EXPECT_EQ(Rgb(PixelAt(image, 10, 25)) == 0x00FF00u, c.closing);
}

INSTANTIATE_TEST_SUITE_P(Polylines, PolylineDrawTest,
                         ::testing::Values(PolylineCase{"closed", 4, true, true, true, true},
                                           PolylineCase{"open", 4, false, true, true, false},
                                           PolylineCase{"twoPoints", 2, true, false, false, false}),
                         [](const ::testing::TestParamInfo<PolylineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rctest
