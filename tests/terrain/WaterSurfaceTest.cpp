// The water sheet: disturbances, the wave step and its decay, the frame cadence, the grid
// lookups, the drift, links and their owners going away, and the ripple emitters on top.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/ImageFilters.h"
#include "render/EffectManager.h"
#include "render/Mesh.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "render/SwDevice.h"
#include "terrain/water/WaterRipple.h"
#include "terrain/water/WaterSurface.h"
#include "terrain/water/WaterWaves.h"
#include "render/Texture.h"
#include "tests/terrain/WaterTestSupport.h"
#include "tests/support/NullDevice.h"

namespace watertest {
namespace {

// Keeps buffers on a software device and records what the water draws.
class DrawLog final : public testsupport::BackedNullDevice {
public:
    explicit DrawLog(SwDevice& buffers) : BackedNullDevice(buffers) {}
    int GetCaptureState() const override { return captureState; }
    void SetWaterAlpha(float alpha) override { waterAlpha = alpha; }
    float GetWaterAlpha() const override { return waterAlpha; }
    void SetColourStream(gpu::VertexBuffer* buffer) override { colours = buffer; }
    void DrawIndexedStrip(int vertexCount, int triangleCount) override { strips.push_back({vertexCount, triangleCount}); }

    int captureState = 0;
    float waterAlpha = 1.0f;
    gpu::VertexBuffer* colours = nullptr;
    std::vector<std::pair<int, int>> strips;
};

class WaterFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        const auto classes = WithWaterClasses(scenetest::StandardClasses());
        // The default textures a draw binds, named only: nothing here reads their texels.
        render::SetResourceCaches(&textures, nullptr, nullptr);
        for (const char* name : {"data\\default\\default_lmap.jpg", "data\\default\\default_near_detail.jpg",
                                 "data\\default\\default_far_detail.jpg"}) {
            textures.Add(std::make_unique<Texture>(name));
        }
        Start(classes);
        // The surfaces keep their buffers on a software device.
        device = std::make_unique<OffscreenDevice>(64, 64);
        ASSERT_TRUE(device->IsReady());
        draws = std::make_unique<DrawLog>(device->Device());
        gTime = 100.0f;
        gFrameCount = 1;
    }
    void TearDown() override {
        DiscardDeferredItems();
        for (TestPond* p : All<TestPond>()) p->water.reset();
        draws.reset();
        device.reset();
        SceneFixture::TearDown();
        render::SetResourceCaches(nullptr, nullptr, nullptr);
    }
    TestPond* AddPond() { return Add<TestPond>(); }
    static std::vector<float> Velocities(const WaterSurface& s) {
        std::vector<float> out;
        for (const WaterCell& c : s.Cells()) out.push_back(c.velocity);
        return out;
    }
    static Vec3 NormalAt(const WaterSurface& s, int vertex) {
        BufferLock lock(s.GetVertexBuffer(), true);
        return lock.As<const MeshVertex>()[vertex].normal;
    }
    // One frame of program time later.
    static void NextFrame(float seconds) {
        gTime += seconds;
        ++gFrameCount;
    }

    std::unique_ptr<OffscreenDevice> device;
    std::unique_ptr<DrawLog> draws;
    ResourceCache textures;
};

// ---------------------------------------------------------------------------------------------
// Disturb

TEST_F(WaterFixture, DisturbPushesTheVertexItsEdgesByAHalfAndItsDiagonalsByAQuarter) {
    WaterSurface& s = AddPond()->Build(5, 5);
    for (float a : {1.0f, -0.4f, 0.05f}) {
        s.Create(5, 5, 0.0f);
        s.Disturb(12, a);
        std::vector<float> expected(25, 0.0f);
        expected[12] = -a;
        for (int i : {7, 11, 13, 17}) expected[static_cast<size_t>(i)] = -a / 2;
        for (int i : {6, 8, 16, 18}) expected[static_cast<size_t>(i)] = -a / 4;
        EXPECT_EQ(Velocities(s), expected) << a;
        for (const WaterCell& c : s.Cells()) EXPECT_EQ(c.height, 0.0f);
    }
}

// Only inner vertices: a border vertex's neighbours would lie before the grid or wrap into the
// far side of the next row.
TEST_F(WaterFixture, DisturbOutsideTheInnerGridChangesNothing) {
    WaterSurface& s = AddPond()->Build(5, 5);
    for (int vertex : {-1, 0, 2, 4, 5, 9, 10, 14, 20, 24, 25, 1000}) {
        s.Disturb(vertex, 1.0f);
        EXPECT_EQ(Velocities(s), std::vector<float>(25, 0.0f)) << vertex;
    }
    WaterSurface tiny;  // no grid at all
    tiny.Disturb(0, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The step

TEST_F(WaterFixture, StepsOnAFiveByFiveGridFollowTheStencilExactly) {
    WaterSurface& s = AddPond()->Build(5, 5);
    s.Disturb(12, 1.0f);
    struct Expect {
        int vertex;
        float height, velocity;
    };
    const std::vector<std::vector<Expect>> steps = {
        {{6, -0.245f, -0.245f}, {7, -0.49f, -0.49f}, {12, -0.98f, -0.98f}},
        {{6, -0.4851f, -0.2401f}, {7, -0.643533f, -0.153533f}, {12, -0.797067f, 0.182933f}},
        {{6, -0.312065f, 0.173035f}, {7, -0.310529f, 0.333004f}, {12, -0.205103f, 0.591964f}},
    };
    for (size_t n = 0; n < steps.size(); ++n) {
        s.Step();
        s.Refresh();
        for (const Expect& e : steps[n]) {
            EXPECT_NEAR(s.Cell(e.vertex).height, e.height, 2e-6f) << "step " << n + 1 << " vertex " << e.vertex;
            EXPECT_NEAR(s.Cell(e.vertex).velocity, e.velocity, 2e-6f) << "step " << n + 1 << " vertex " << e.vertex;
        }
        // The border never moves.
        for (int i : {0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 19, 20, 21, 22, 23, 24}) EXPECT_EQ(s.Cell(i).height, 0.0f);
    }
}

TEST_F(WaterFixture, NormalsAreTheUnnormalisedHeightDifferencesOfTheInnerVertices) {
    WaterSurface& s = AddPond()->Build(5, 5);
    // Still heights: a hump at the centre, a dip east of it.
    s.Cell(12).height = 1.0f;
    s.Cell(13).height = -0.5f;
    s.Refresh();
    const struct {
        int vertex;
        Vec3 normal;
    } cases[] = {
        {12, Vec3(0.5f, 1, 0)},         // west 0, east -0.5
        {6, Vec3(-1.0f, 1, -1.0f)},     // the hump lies south-east of it
        {7, Vec3(0.5f, 1, -0.5f)},      // south-west 0 ... south 1, south-east -0.5
        {8, Vec3(1.0f, 1, -0.5f)},      // south-west 1, south -0.5
        {18, Vec3(1.0f, 1, 0.5f)},      // north-west 1, north -0.5
        {14, Vec3(0, 1, 0)},            // the border keeps what the owner wrote
    };
    for (const auto& c : cases) {
        const Vec3 n = NormalAt(s, c.vertex);
        EXPECT_FLOAT_EQ(n.x, c.normal.x) << c.vertex;
        EXPECT_EQ(n.y, 1.0f) << c.vertex;
        EXPECT_FLOAT_EQ(n.z, c.normal.z) << c.vertex;
    }
    // One pass, row by row: a vertex sees its west neighbour already advanced, its east one not.
    s.Create(5, 5, 0.0f);
    s.Cell(12).velocity = 1.0f;
    s.Refresh();
    EXPECT_EQ(NormalAt(s, 11).x, 0.0f);   // 12 to its east was still at 0
    EXPECT_EQ(NormalAt(s, 13).x, 1.0f);   // 12 to its west had risen
    EXPECT_EQ(NormalAt(s, 7).z, 0.0f);    // the row below not yet advanced
    EXPECT_EQ(NormalAt(s, 17).z, 1.0f);   // the row above advanced
}

// A lone inner vertex between fixed edges is one damped oscillator: h(n+2) = -0.02 h(n+1) -
// 0.98 h(n), whose amplitude shrinks by sqrt(0.98) a step.
TEST_F(WaterFixture, ALoneVertexRingsDownBySqrtOfTheDecayEachStep) {
    WaterSurface& s = AddPond()->Build(3, 3);
    s.Disturb(4, 1.0f);
    std::vector<double> h;
    for (int n = 0; n < 120; ++n) {
        s.Step();
        s.Refresh();
        h.push_back(s.Cell(4).height);
    }
    for (size_t n = 0; n + 2 < h.size(); ++n) {
        EXPECT_NEAR(h[n + 2], -0.02 * h[n + 1] - 0.98 * h[n], 1e-5) << n;
    }
    // The oscillator's energy h(n+1)^2 + 0.02 h(n+1) h(n) + 0.98 h(n)^2 shrinks by exactly 0.98 a
    // step: the amplitude by sqrt(0.98).
    const auto energy = [&](size_t n) { return h[n + 1] * h[n + 1] + 0.02 * h[n + 1] * h[n] + 0.98 * h[n] * h[n]; };
    for (size_t n : {1u, 10u, 50u, 100u}) {
        EXPECT_NEAR(energy(n) / energy(0), std::pow(0.98, static_cast<double>(n)), 1e-3 * std::pow(0.98, static_cast<double>(n))) << n;
    }
}

// ---------------------------------------------------------------------------------------------
// Update

TEST_F(WaterFixture, UpdateStepsOnceAFrameAtMostThirtyTimesASecondAndOnlyInRealtime) {
    WaterSurface& s = AddPond()->Build(5, 5);
    s.Disturb(12, 1.0f);
    // Outside realtime: never, however often.
    for (int k = 0; k < 5; ++k) {
        NextFrame(0.05f);
        s.Update();
    }
    EXPECT_EQ(s.Cell(12).height, 0.0f);

    ASSERT_TRUE(scene->StartRealtime());
    gTime = 200.0f;
    std::vector<int> stepped;
    for (int frame = 1; frame <= 12; ++frame) {
        gTime = 200.0f + 0.01f * static_cast<float>(frame);  // 100 frames a second
        ++gFrameCount;
        const float before = s.LastStep();
        s.Update();
        s.Update();  // drawn twice in one frame: still one step
        if (s.LastStep() != before) stepped.push_back(frame);
    }
    EXPECT_EQ(stepped, (std::vector<int>{1, 5, 9}));
    EXPECT_NE(s.Cell(12).height, 0.0f);
    scene->StopRealtime();
}

// ---------------------------------------------------------------------------------------------
// Lookups

TEST_F(WaterFixture, VertexAtAnswersInnerVerticesOfTheEvenGridAndMinusOneElsewhere) {
    TestPond* pond = AddPond();
    WaterSurface& s = pond->Build(10, 10);  // cells of 10 units over 0..100
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vec3 point;
        int vertex;
    } cases[] = {
        {Vec3(15, 0, 25), 21},  {Vec3(85, 0, 50), 58}, {Vec3(10, 0, 10), 11},
        {Vec3(0, 0, 50), -1},   // the minimum edge is column 0
        {Vec3(95, 0, 50), -1},  {Vec3(50, 0, 95), -1}, {Vec3(50, 0, 5), -1},  // last column, last row, row 0
        {Vec3(-5, 0, 50), -1},  {Vec3(1e30f, 0, 50), -1}, {Vec3(-1e30f, 0, 50), -1}, {Vec3(nan, 0, 50), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(s.VertexAt(pond->box, c.point), c.vertex) << c.point.x << ", " << c.point.z;
    // A box without extent divides by zero: nothing lies on it.
    for (const BoundingBox& flat : {BoundingBox(Vec3(50, 0, 0), Vec3(50, 0, 100)), BoundingBox(Vec3(0, 0, 50), Vec3(100, 0, 50)),
                                    BoundingBox(Vec3(50, 0, 50), Vec3(50, 0, 50))}) {
        for (const Vec3& p : {Vec3(50, 0, 50), Vec3(60, 0, 60), Vec3(40, 0, 40)}) EXPECT_EQ(s.VertexAt(flat, p), -1);
    }
}

TEST_F(WaterFixture, NearestVertexReadsTheBufferAndSkipsTheBorder) {
    TestPond* pond = AddPond();
    WaterSurface& s = pond->Build(10, 10);
    EXPECT_EQ(s.NearestVertex(Vec3(31, 5, 42)), 43);   // (30, 40)
    EXPECT_EQ(s.NearestVertex(Vec3(-50, 0, -50)), 11);  // the corner is border: the first inner one
    EXPECT_EQ(s.NearestVertex(Vec3(95, 0, 95)), 88);
    EXPECT_EQ(s.NearestVertex(Vec3(4000, 0, 50)), -1);  // past sqrt(9999999)
    WaterSurface empty;
    EXPECT_EQ(empty.NearestVertex(Vec3()), -1);
}

// ---------------------------------------------------------------------------------------------
// Drift, Create, Reset

TEST_F(WaterFixture, FlowDriftsThePatternOneRowOnTowardHigherRows) {
    // Column 2 of a 5 x 6 grid, rows 1..4 (the heights after each Refresh).
    const auto column = [](const WaterSurface& s) {
        std::vector<float> out;
        for (int row = 1; row <= 4; ++row) out.push_back(s.Cell(row * 5 + 2).height);
        return out;
    };
    const struct {
        float flow;
        std::vector<float> first, again, later;  // at once, at the same time, 0.05 s on
    } cases[] = {
        {0.0f, {0.6f, 0.25f, 0, 0}, {0.7f, 0.25f, 0, 0}, {0.8f, 0.25f, 0, 0}},
        {1.0f, {0, 0.6f, 0.25f, 0}, {0, 0.7f, 0.25f, 0}, {0, 0, 0.8f, 0.25f}},
        {0.2f, {0, 0.6f, 0.25f, 0}, {0, 0.7f, 0.25f, 0}, {0, 0.8f, 0.25f, 0}},  // every 0.08 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flow);
        const float start = gTime;
        WaterSurface& s = AddPond()->Build(5, 6, c.flow);
        s.Cell(7) = WaterCell{0.5f, 0.1f};  // row 1: rises 0.1 a pass, its velocity travels with it
        s.Cell(12).height = 0.25f;
        s.Refresh();
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(column(s)[i], c.first[i]) << i;
        s.Refresh();
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(column(s)[i], c.again[i]) << i;
        gTime += 0.05f;
        s.Refresh();
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(column(s)[i], c.later[i]) << i;
        // The next shift is due (1 - flow) x 0.1 s after the last one.
        const float lastShift = c.flow == 1.0f ? gTime : start;
        EXPECT_FLOAT_EQ(s.NextShift(), c.flow > 0.0f ? lastShift + (1.0f - c.flow) * 0.1f : 0.0f);
        gTime = start;
    }
}

TEST_F(WaterFixture, CreateOfTheSameSizeKeepsBuffersAndLinksResetCalmsAndDropsLinks) {
    TestPond* a = AddPond();
    TestPond* b = AddPond();
    WaterSurface& s = a->Build(6, 6);
    WaterSurface& t = b->Build(6, 6);
    s.AddLink(t.Ref(), 14, 15);
    s.AddLink(t.Ref(), 14, 16);  // the same target vertex: kept once
    s.AddLink(t.Ref(), 15, 16);
    ASSERT_EQ(s.Links().size(), 2u);
    gpu::VertexBuffer* buffer = s.GetVertexBuffer();
    const std::uint32_t generation = s.Generation();
    s.Disturb(14, 1.0f);
    s.Create(6, 6, 0.5f);
    EXPECT_EQ(s.GetVertexBuffer(), buffer);
    EXPECT_EQ(s.Generation(), generation);
    EXPECT_EQ(Velocities(s), std::vector<float>(36, 0.0f));
    EXPECT_EQ(s.Links().size(), 2u);
    EXPECT_EQ(s.GetMaterial().GetShader(), 9);
    EXPECT_FLOAT_EQ(s.GetMaterial().GetColour().a, 0.85f);
    EXPECT_TRUE(s.GetMaterial().IsPassThrough());
    EXPECT_EQ(s.IndexCount(), (2 * 6 - 2) * 6 + 2 * 6 - 4);

    s.Disturb(14, 1.0f);
    s.Step();
    s.Refresh();
    s.Reset();
    EXPECT_TRUE(s.Links().empty());
    EXPECT_EQ(Velocities(s), std::vector<float>(36, 0.0f));
    for (int i : {7, 14, 21, 28}) EXPECT_EQ(NormalAt(s, i), Vec3(0, 1, 0)) << i;

    // Another size is another surface for everyone holding a ref.
    s.Create(7, 6, 0.0f);
    EXPECT_NE(s.Generation(), generation);
    EXPECT_EQ(WaterSurfaceRef({ObjectHandle(a), generation}).Resolve(), nullptr);
    EXPECT_EQ(s.Ref().Resolve(), &s);
}

// ---------------------------------------------------------------------------------------------
// Links

TEST_F(WaterFixture, LinksHandEnergyOnAndSkipTargetsRebuiltOrGone) {
    TestPond* from = AddPond();
    TestPond* to = AddPond();
    WaterSurface& s = from->Build(5, 5);
    to->Build(5, 5);
    s.AddLink(to->water->Ref(), 12, 7);
    s.Cell(7) = WaterCell{0.5f, 0.25f};
    s.PassLinks();
    EXPECT_EQ(s.Cell(7).height, 0.0f);
    EXPECT_EQ(to->water->Cell(12).height, 0.5f);
    EXPECT_EQ(to->water->Cell(12).velocity, 0.25f);

    // The target pond rebuilds its water: the link leads nowhere and nothing is written.
    to->Build(5, 5);
    s.Cell(7) = WaterCell{0.5f, 0.25f};
    s.PassLinks();
    EXPECT_EQ(to->water->Cell(12).height, 0.0f);
    EXPECT_EQ(s.Cell(7).height, 0.5f);

    // The target pond leaves the scene and is deleted.
    s.AddLink(to->water->Ref(), 11, 7);
    scene->RemoveObject(to, true);
    app->DeleteNow(to);
    s.PassLinks();
    EXPECT_EQ(s.Cell(7).height, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(WaterFixture, RenderQueuesOneItemWithTheOwnersSortDistanceAndDrawsWithItsAlpha) {
    TestPond* pond = AddPond();
    WaterSurface& s = pond->Build(4, 4);
    s.sortDistance = WaterSurface::kPondSortDistance;
    s.SetAlpha(0.6f);
    Camera camera;
    RenderContext rc(camera, Matrix());
    const Matrix world = Matrix::Translation(Vec3(1, 2, 3));
    rc.PushMatrix(world, true);
    DiscardDeferredItems();
    s.Render(rc);
    ASSERT_EQ(gDeferredItems.size(), 1u);
    auto* item = dynamic_cast<WaterItem*>(gDeferredItems[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->distance, WaterSurface::kPondSortDistance);
    EXPECT_EQ(item->Surface(), &s);
    EXPECT_TRUE(item->World().NearlyEqual(world, 1e-6f));
    rc.PopMatrix();
    rc.FlushDeferred();
    EXPECT_TRUE(gDeferredItems.empty());
    EXPECT_FLOAT_EQ(draws->waterAlpha, 0.6f);
    EXPECT_EQ(draws->colours, s.GetColourBuffer());
    ASSERT_EQ(draws->strips.size(), 1u);
    EXPECT_EQ(draws->strips[0], std::make_pair(16, s.IndexCount() - 2));

    // While the device captures the static background the water is left out.
    draws->captureState = 1;
    s.Render(rc);
    EXPECT_TRUE(gDeferredItems.empty());
}

// ---------------------------------------------------------------------------------------------
// Ripple emitters

TEST_F(WaterFixture, EmittersPulseAtTheirRateWithARandomHeadStart) {
    TestPond* pond = AddPond();
    pond->Build(10, 10);
    const struct {
        float rate, period;
    } cases[] = {{4.0f, 0.25f}, {8.0f, 0.125f}, {0.05f, 20.0f}, {0.0f, 20.0f}, {-3.0f, 20.0f}};
    for (const auto& c : cases) {
        auto* e = static_cast<WaterRippleEmitter*>(app->CreateObject(kClassWaterRippleEmitter));
        e->Init(55, pond, pond->water.get(), 0.1f, c.rate, 30.0f);
        EXPECT_FLOAT_EQ(e->Period(), c.period) << c.rate;
        EXPECT_LE(e->LastTime(), gTime);
        EXPECT_GE(e->LastTime(), gTime - 1.0f);
        EXPECT_FLOAT_EQ(e->EndTime(), gTime + 30.0f);
        app->DeleteNow(e);
    }
}

TEST_F(WaterFixture, AnEmitterDisturbsItsVertexEveryPeriodUntilItsWaterGoesAway) {
    TestPond* pond = AddPond();
    pond->Build(10, 10);
    auto* e = static_cast<WaterRippleEmitter*>(app->CreateObject(kClassWaterRippleEmitter));
    e->Init(55, pond, pond->water.get(), 0.1f, 4.0f, 30.0f);
    const float first = e->LastTime() + 0.25f;
    gTime = first - 0.001f;
    EXPECT_TRUE(e->UpdateEffect());
    EXPECT_EQ(pond->water->Cell(55).velocity, 0.0f);
    gTime = first;
    EXPECT_TRUE(e->UpdateEffect());
    EXPECT_FLOAT_EQ(pond->water->Cell(55).velocity, -0.1f);
    // Disabled: alive and silent.
    e->SetEnabled(false);
    gTime += 1.0f;
    EXPECT_TRUE(e->UpdateEffect());
    EXPECT_FLOAT_EQ(pond->water->Cell(55).velocity, -0.1f);
    e->SetEnabled(true);
    // The pond rebuilds its water: the emitter ends rather than write into the old grid.
    pond->Build(10, 10);
    EXPECT_FALSE(e->UpdateEffect());
    app->DeleteNow(e);

    // The pond is deleted.
    auto* f = static_cast<WaterRippleEmitter*>(app->CreateObject(kClassWaterRippleEmitter));
    f->Init(55, pond, pond->water.get(), 0.1f, 4.0f, 30.0f);
    EXPECT_TRUE(f->UpdateEffect());
    scene->RemoveObject(pond, true);
    app->DeleteNow(pond);
    EXPECT_FALSE(f->UpdateEffect());
    app->DeleteNow(f);
}

TEST_F(WaterFixture, AnEmitterEndsAfterItsDuration) {
    TestPond* pond = AddPond();
    pond->Build(10, 10);
    auto* e = static_cast<WaterRippleEmitter*>(app->CreateObject(kClassWaterRippleEmitter));
    e->Init(55, pond, pond->water.get(), 0.1f, 4.0f, 2.0f);
    gTime += 1.99f;
    EXPECT_TRUE(e->UpdateEffect());
    gTime += 0.01f;
    EXPECT_FALSE(e->UpdateEffect());
    app->DeleteNow(e);
}

TEST_F(WaterFixture, CreateWaterRippleStartsAnEmitterOnlyOverTheInnerGridOfWater) {
    TestPond* pond = AddPond();
    pond->Build(10, 10);
    auto* owner = Add<scenetest::TestPlant>();
    SceneEffects& effects = scene->Effects();
    EXPECT_EQ(CreateWaterRipple(Vec3(50, 0, 50), 0.1f, 2.0f, nullptr, owner), nullptr);
    EXPECT_EQ(CreateWaterRipple(Vec3(50, 0, 50), 0.1f, 2.0f, owner, owner), nullptr);  // not water
    EXPECT_EQ(CreateWaterRipple(Vec3(2, 0, 50), 0.1f, 2.0f, pond, owner), nullptr);    // the border
    EXPECT_EQ(effects.Manager().Count(), 0u);

    WaterRippleEmitter* e = CreateWaterRipple(Vec3(35, 0, 45), ripple::kJetStrength, ripple::kJetRate, pond, owner);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Vertex(), 43);
    EXPECT_EQ(e->Water(), ObjectHandle(pond));
    EXPECT_FLOAT_EQ(e->Period(), 0.125f);
    EXPECT_FLOAT_EQ(e->EndTime(), gTime + ripple::kForever);
    EXPECT_EQ(e->Owner(), ObjectHandle(owner));
    EXPECT_EQ(effects.Manager().IndexOf(e), 0);
    // The owner's effects go with it.
    scene->RemoveEffectsOf(owner);
    EXPECT_EQ(effects.Manager().Count(), 0u);
}

TEST_F(WaterFixture, TheStreamAndPoolRipplesFindTheirVertexTheirOwnWay) {
    TestPond* a = AddPond();
    TestPond* b = AddPond();
    a->Build(10, 10);
    b->box = BoundingBox(Vec3(200, 0, 0), Vec3(300, 0, 100));
    b->Build(10, 10);
    // Nearest by the buffer: the corner point finds the first inner vertex.
    WaterRippleEmitter* near = CreateRipple(a, a->water.get(), Vec3(-5, 0, -5), 0.1f, 2.0f, a);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->Vertex(), 11);
    EXPECT_EQ(CreateRipple(a, a->water.get(), Vec3(9000, 0, 0), 0.1f, 2.0f, a), nullptr);
    EXPECT_EQ(CreateRipple(a, static_cast<WaterSurface*>(nullptr), Vec3(), 0.1f, 2.0f, a), nullptr);
    // Pools: the first that holds the point.
    const WaterPool pools[] = {{nullptr, a->box}, {a->water.get(), a->box}, {b->water.get(), b->box}};
    WaterRippleEmitter* inB = CreateRipple(a, pools, Vec3(235, 0, 45), 0.1f, 2.0f, a);
    ASSERT_NE(inB, nullptr);
    EXPECT_EQ(inB->Vertex(), 43);
    EXPECT_EQ(inB->SurfaceRef().generation, b->water->Generation());
    EXPECT_EQ(CreateRipple(a, pools, Vec3(150, 0, 45), 0.1f, 2.0f, a), nullptr);
}

}  // namespace
}  // namespace watertest

// ---------------------------------------------------------------------------------------------
// Wave meshes

namespace watertest {
namespace {

// The unsigned reduction of the texel lookup: a true modulo for power-of-two sides, which is
// what the callers' negative times need.
TEST(WaterWavesTest, TexelCoordinatesWrapThroughTheUnsignedLowWord) {
    const struct {
        float value;
        std::uint32_t size, texel;
    } cases[] = {
        {3.7f, 256, 3},     {-0.5f, 256, 0},  {-1.0f, 256, 255}, {-1.9f, 256, 255}, {-256.0f, 256, 0},
        {-257.0f, 256, 255}, {511.0f, 256, 255}, {-1.0f, 4, 3},   {4294967296.0f, 64, 0},
        {-1.0f, 100, 95},   // not a power of two: 0xFFFFFFFF mod 100, not 99
        {1e30f, 256, 0},    {-1e30f, 256, 0}, {std::numeric_limits<float>::quiet_NaN(), 256, 0},
        {std::numeric_limits<float>::infinity(), 256, 0}, {5.0f, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WaterWaves::WrapTexel(c.value, c.size), c.texel) << c.value << " mod " << c.size;
}

class WaterWavesFixture : public WaterFixture {
protected:
    // A mesh of the given vertices (normals up) and triangles.
    std::unique_ptr<Mesh> MakeMesh(const std::vector<std::pair<Vec3, Vec2>>& points, const std::vector<std::uint16_t>& indices) {
        std::vector<MeshVertex> vertices;
        for (const auto& [p, uv] : points) vertices.emplace_back(p, Vec3(0, 1, 0), uv.x, uv.y);
        return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                                      static_cast<int>(indices.size()), Material(), false);
    }
    static std::vector<MeshVertex> Vertices(const Mesh& mesh) {
        BufferLock lock(mesh.GetVertexBuffer(), true);
        const auto* v = lock.As<const MeshVertex>();
        return std::vector<MeshVertex>(v, v + mesh.GetVertexCount());
    }
};

TEST_F(WaterWavesFixture, OnlyBitIdenticalPositionsWeldIntoGroupsInOrderOfTheirSecondVertex) {
    const auto mesh = MakeMesh({{Vec3(0, 0, 0), {}},
                                {Vec3(1, 0, 0), {}},
                                {Vec3(0, 0, 0), {}},
                                {Vec3(0, 1e-7f, 0), {}},  // near, not equal
                                {Vec3(0, 0, 0), {}},
                                {Vec3(1, 0, 0), {}}},
                               {0, 1, 2, 3, 4, 5});
    WaterWaves waves;
    waves.Init(mesh.get(), -0.25f);
    ASSERT_EQ(waves.VertexCount(), 6);
    ASSERT_EQ(waves.WeldGroups().size(), 2u);
    EXPECT_EQ(waves.WeldGroups()[0].master, 0);
    EXPECT_EQ(waves.WeldGroups()[0].members, (std::vector<int>{2, 4}));
    EXPECT_EQ(waves.WeldGroups()[1].master, 1);
    EXPECT_EQ(waves.WeldGroups()[1].members, (std::vector<int>{5}));

    // Init again with no mesh forgets everything.
    waves.Init(nullptr, 0.0f);
    EXPECT_EQ(waves.VertexCount(), 0);
    EXPECT_TRUE(waves.WeldGroups().empty());
}

TEST_F(WaterWavesFixture, AnimateDisplacesAlongTheFirstNormalsByTwoLayersAndKeepsSeamsClosed) {
    Texture height("waves.tga");
    height.Create(4, 4, 1, gpu::FMT_A8R8G8B8);
    {
        TextureLock lock(&height, Texture::kLockReadWrite);
        ASSERT_NE(lock.Bits(), nullptr);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) lock.Row(r)[c] = 0xFF123400u | static_cast<std::uint32_t>(16 * r + c);
        }
    }
    // Vertex 3 shares vertex 0's place with other texture coordinates (a seam).
    const auto mesh = MakeMesh({{Vec3(0, 0, 0), Vec2(0.3f, 0.6f)},
                                {Vec3(10, 0, 0), Vec2(0.9f, 0.1f)},
                                {Vec3(0, 0, 10), Vec2(0.1f, 0.9f)},
                                {Vec3(0, 0, 0), Vec2(0.7f, 0.7f)}},
                               {0, 1, 2, 3, 2, 1});
    WaterWaves waves;
    waves.Init(mesh.get(), -0.25f);
    const WaveLayer a{1.0f, 1.0f, 1.0f, 2.0f};
    const WaveLayer b{2.0f, 0.0f, 0.0f, 1.0f};
    waves.Animate(&height, a, b, -1.0f, true);
    const std::vector<MeshVertex> v = Vertices(*mesh);
    // Vertex 0: layer A row (-1 + 0.6) x 4 = -1.6 -> -1 -> 3, column 0.3 x 4 -> 1: texel 49;
    // layer B row 0, column 0.3 x 2 x 4 = 2.4 -> 2: texel 2.
    const float offset0 = (49 * 0.003921569f - 0.25f) * 2.0f + (2 * 0.003921569f - 0.25f) * 1.0f;
    EXPECT_FLOAT_EQ(v[0].position.y, offset0);
    // Vertex 1: A row (-1 + 0.1) x 4 = -3.6 -> -3 -> 1, column 3.6 -> 3: texel 19; B column 7.2 -> 7 -> 3.
    EXPECT_FLOAT_EQ(v[1].position.y, (19 * 0.003921569f - 0.25f) * 2.0f + (3 * 0.003921569f - 0.25f));
    EXPECT_FLOAT_EQ(v[1].position.x, 10.0f);
    // The seam: vertex 3 takes vertex 0's place and normal, not its own texel's.
    EXPECT_EQ(v[3].position, v[0].position);
    EXPECT_EQ(v[3].normal, v[0].normal);
    EXPECT_NEAR(v[0].normal.Length(), 1.0f, 1e-5f);

    // Zero amplitudes put every vertex back on its base.
    waves.Animate(&height, WaveLayer{1, 1, 1, 0}, WaveLayer{}, -3.0f, false);
    const std::vector<MeshVertex> back = Vertices(*mesh);
    EXPECT_EQ(back[0].position, Vec3(0, 0, 0));
    EXPECT_EQ(back[1].position, Vec3(10, 0, 0));
    EXPECT_EQ(back[2].position, Vec3(0, 0, 10));
    EXPECT_EQ(back[3].position, Vec3(0, 0, 0));
}

}  // namespace
}  // namespace watertest
