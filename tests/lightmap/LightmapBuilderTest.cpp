// The bake on a small scene: sun and shadow texels where expected, shared patches, chart sizes,
// whole meshes moving to new sheets (and never over another chart), vertex colours, sampling,
// light effects, the progress arithmetic, the progress window's cancel and its message pump.

#include "app/DataStream.h"
#include "app/math/Clock.h"
#include "platform/dialog/Controls.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/Paint.h"
#include "render/Device.h"
#include "render/EffectManager.h"
#include "render/LightEffect.h"
#include "terrain/Terrain.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "ui/dialogs/ProgressDlg.h"

namespace lmtest {
namespace {

const Vec3 kUp(0, 1, 0);

::testing::AssertionResult NearArgb(std::uint32_t actual, std::uint32_t wanted, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), w = static_cast<int>((wanted >> shift) & 0xFF);
        if (std::abs(a - w) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << "texel " << actual << " wanted " << wanted;
        }
    }
    return ::testing::AssertionSuccess();
}

bool Overlap(const TexelRect& a, const TexelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void PumpAll() {
    wnd::MSG msg;
    for (int i = 0; i < 100 && wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE); ++i) {
        if (msg.message == wnd::WM_QUIT) break;
        wnd::DispatchMessage(&msg);
    }
}

// Morning sun (45 degrees, towards -x) over a box floating 40 to 120 above the ground: the box
// shadows the ground for x in 80..240 (z in 200..280).
TEST_F(LightmapFixture, TheSunLightsTheGroundAndABoxShadowsIt) {
    BakedModel* object = AddModel();
    Mesh* ground = object->Add(Ground(0, 0, 480, 480));
    Mesh* box = object->Add(Box(Vec3(200, 40, 200), Vec3(280, 120, 280)));
    Log();
    LightmapBuilder builder(*scene);
    EXPECT_FLOAT_EQ(builder.TexelSize(), 2.0f);
    ASSERT_TRUE(builder.Build());
    EXPECT_EQ(object->passes, (std::vector<int>{0, 1, 2, 3}));

    ASSERT_EQ(builder.Sheets().size(), 1u);
    Texture* sheet = builder.Sheets()[0].As<Texture>();
    EXPECT_EQ(sheet->Width(), 512);
    EXPECT_EQ(sheet->Name().rfind("data\\", 0), 0u) << sheet->Name();
    EXPECT_NE(sheet->Name().find("_$LMapSheet_"), std::string::npos) << sheet->Name();
    EXPECT_EQ(ground->GetMaterial().GetLightmapTexture(), sheet);
    EXPECT_EQ(box->GetMaterial().GetLightmapTexture(), sheet);
    EXPECT_EQ(ground->GetMaterial().GetShader(), Device::LightmapShader(0));
    EXPECT_EQ(ground->CopyLightmapUVs().size(), 4u);

    // The ground's u runs along z, its v along x.
    const auto groundTexel = [&](float x, float z) { return TexelAt(sheet, QuadUV(*ground, z / 480.0f, x / 480.0f)); };
    const std::uint32_t lit = SunTexel(1, kUp, false), shadowed = SunTexel(1, kUp, true);
    EXPECT_EQ(lit, 0xFF696969u) << "ambient 0.4 + sun 0.6 x cos 45, halved";
    EXPECT_EQ(groundTexel(150, 240), shadowed);
    EXPECT_EQ(groundTexel(100, 230), shadowed);
    EXPECT_EQ(groundTexel(400, 100), lit);
    EXPECT_EQ(groundTexel(40, 240), lit) << "the shadow ends where the box's lower edge throws it";
    EXPECT_EQ(groundTexel(280, 240), lit) << "under the box's far side the sun comes in at a slant";
    EXPECT_EQ(groundTexel(160, 300), lit);

    // The box's faces are each of one colour: the top and the sunward side (both at 45 degrees
    // to the sun) share one 3 x 3 patch and show its centre texel.
    const std::vector<LightmapUV> uv = box->CopyLightmapUVs();
    ASSERT_EQ(uv.size(), 24u);
    const auto texelOf = [](const LightmapUV& u) { return std::pair{static_cast<int>(u.u * 512), static_cast<int>(u.v * 512)}; };
    const auto top = texelOf(LightmapUV{(uv[16].u + uv[18].u) / 2, (uv[16].v + uv[18].v) / 2});
    const auto sunward = texelOf(LightmapUV{(uv[12].u + uv[14].u) / 2, (uv[12].v + uv[14].v) / 2});
    EXPECT_EQ(top, sunward);
    EXPECT_EQ(TexelAt(sheet, top.first, top.second), lit);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(TexelAt(sheet, top.first + dx, top.second + dy), lit);
    }
    // The far side (facing away) keeps a tenth of the sun; the side along the light gets none.
    const auto away = texelOf(LightmapUV{(uv[8].u + uv[10].u) / 2, (uv[8].v + uv[10].v) / 2});
    EXPECT_EQ(TexelAt(sheet, away.first, away.second), SunTexel(1, Vec3(-1, 0, 0), false));
    const auto along = texelOf(LightmapUV{(uv[0].u + uv[2].u) / 2, (uv[0].v + uv[2].v) / 2});
    EXPECT_TRUE(NearArgb(TexelAt(sheet, along.first, along.second), SunTexel(1, Vec3(0, 0, -1), false)));

    const std::string log = Log();
    EXPECT_NE(log.find("Lightmap build time: "), std::string::npos);
    EXPECT_NE(log.find("0 lit verts (expected=0), 14 lit tris (expected=14), 14 shadow casters (expected=14)"), std::string::npos)
        << log;
}

TEST_F(LightmapFixture, ChartsOfOneColourShareOnePatchAndLeaveTheRestOfTheSheetUnlit) {
    BakedModel* object = AddModel();
    // Two lit patches of ground far apart and a wall facing away from the sun: two colours.
    const Vec3 wall[4] = {{600, 0, 0}, {600, 0, 100}, {600, 100, 100}, {600, 100, 0}};
    Mesh* a = object->Add(Ground(0, 0, 100, 100));
    Mesh* b = object->Add(Quads({GroundCorners(300, 300, 400, 420), GroundCorners(0, 300, 60, 340)}));
    Mesh* w = object->Add(Quad(wall));
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());
    ASSERT_EQ(builder.Sheets().size(), 1u);
    Texture* sheet = builder.Sheets()[0].As<Texture>();

    // Every chart's UV box covers the centre texel of one patch: its middle lies in it.
    const LightmapUV centre = QuadUV(*a, 0.5f, 0.5f);
    const int cx = static_cast<int>(centre.u * 512), cy = static_cast<int>(centre.v * 512);
    for (Mesh* m : {a, b}) {
        const std::vector<LightmapUV> uv = m->CopyLightmapUVs();
        for (std::size_t q = 0; q < uv.size(); q += 4) {
            const float mu = (uv[q].u + uv[q + 2].u) / 2 * 512, mv = (uv[q].v + uv[q + 2].v) / 2 * 512;
            EXPECT_EQ(static_cast<int>(mu), cx);
            EXPECT_EQ(static_cast<int>(mv), cy);
            EXPECT_NEAR(std::abs(uv[q + 2].u - uv[q].u) * 512, 1.0f, 1e-4f) << "the UV box spans the one texel";
        }
    }
    const std::vector<std::uint32_t> texels = SheetTexels(sheet);
    const std::uint32_t lit = SunTexel(1, kUp, false), facingAway = SunTexel(1, Vec3(-1, 0, 0), false);
    int litCount = 0, awayCount = 0, other = 0;
    for (std::uint32_t t : texels) {
        litCount += t == lit;
        awayCount += t == facingAway;
        other += t != lit && t != facingAway && t != kBackgroundTexel;
    }
    EXPECT_EQ(litCount, 9);
    EXPECT_EQ(awayCount, 9);
    EXPECT_EQ(other, 0);
    const LightmapUV wallCentre = QuadUV(*w, 0.5f, 0.5f);
    EXPECT_EQ(TexelAt(sheet, wallCentre), facingAway);
}

TEST_F(LightmapFixture, ChartSidesFollowTheTexelSizeWithinTheirLimits) {
    struct Case {
        int quality;
        float side;
        float uvScale;
        int texels;
    } cases[] = {
        {2, 100, 1, 52},     // 2 units a texel: 50 + the border
        {0, 100, 1, 27},     // 4 units: 25 + 2
        {3, 100, 1, 102},    // 1 unit
        {2, 1100, 1, 504},   // wider than 502 texels: limited, border included
        {2, 100, 0, 3},      // no UV extent: 1 texel + the border
        {2, 100, 7, 52},     // the UV scale does not matter, the world size does
    };
    for (const Case& c : cases) {
        BakedModel* object = AddModel();
        object->Add(Quads({GroundCorners(0, 0, c.side, c.side)}, c.uvScale));
        settings->shadowQuality = c.quality;
        LightmapBuilder builder(*scene);
        ASSERT_TRUE(builder.Build());
        ASSERT_EQ(builder.LastCharts().size(), 1u);
        EXPECT_EQ(builder.LastCharts()[0].width, c.texels) << c.quality << " " << c.side << " " << c.uvScale;
        EXPECT_EQ(builder.LastCharts()[0].height, c.texels) << c.quality << " " << c.side << " " << c.uvScale;
        scene->DeleteObject(object, true);
    }
}

TEST_F(LightmapFixture, AMeshThatDoesNotFitBesideTheOthersMovesWholeToANewSheet) {
    BakedModel* object = AddModel();
    // A 504-texel ground chart leaves no room on its sheet for the box's 42-texel faces.
    Mesh* ground = object->Add(Ground(0, 0, 1100, 1100));
    Mesh* box = object->Add(Box(Vec3(500, 40, 500), Vec3(580, 120, 580)));
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());
    ASSERT_EQ(builder.Sheets().size(), 2u);
    Texture* first = builder.Sheets()[0].As<Texture>();
    Texture* second = builder.Sheets()[1].As<Texture>();
    EXPECT_EQ(ground->GetMaterial().GetLightmapTexture(), first);
    EXPECT_EQ(box->GetMaterial().GetLightmapTexture(), second);
    for (const LightmapChartLayout& chart : builder.LastCharts()) EXPECT_TRUE(chart.placed);
    // The ground keeps its light and its shadow on the first sheet.
    EXPECT_EQ(TexelAt(first, QuadUV(*ground, 540 / 1100.0f, 400 / 1100.0f)), SunTexel(1, kUp, true));
    EXPECT_EQ(TexelAt(first, QuadUV(*ground, 540 / 1100.0f, 800 / 1100.0f)), SunTexel(1, kUp, false));
    EXPECT_EQ(TexelAt(second, QuadUV(*box, 0.5f, 0.5f)), SunTexel(1, Vec3(0, 0, -1), false));
}

// A first mesh too large for a sheet of its own shrinks there: a new sheet would be no larger,
// and the empty one would be left behind in the package.
TEST_F(LightmapFixture, AMeshTooLargeForAnEmptySheetShrinksOnItInsteadOfOpeningAnother) {
    BakedModel* object = AddModel();
    std::vector<std::array<Vec3, 4>> quads(4, GroundCorners(0, 0, 1100, 1100));
    Mesh* mesh = object->Add(Quads(quads));
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());
    ASSERT_EQ(builder.Sheets().size(), 1u);
    EXPECT_EQ(mesh->GetMaterial().GetLightmapTexture(), builder.Sheets()[0].As<Texture>());
    for (const LightmapChartLayout& chart : builder.LastCharts()) EXPECT_TRUE(chart.placed);
}

TEST_F(LightmapFixture, ChartsThatCannotShareOneSheetEvenShrunkNeverLandOnAnotherChart) {
    // The first object: a ground with a shadow on it, on the first sheet.
    BakedModel* first = AddModel();
    Mesh* ground = first->Add(Ground(0, 0, 300, 300));
    first->Add(Box(Vec3(100, 40, 100), Vec3(180, 120, 180)));
    std::vector<std::uint32_t> firstSheet;
    Texture* firstTexture = nullptr;
    first->onPass = [&](LightmapBuilder& b) {
        if (b.Pass() != 3) return;
        firstTexture = b.Sheets().front().As<Texture>();
        firstSheet = SheetTexels(firstTexture);
    };
    // The second: 200 charts of 504 texels, far more than shrinking can fit on one sheet.
    BakedModel* second = AddModel();
    std::vector<std::array<Vec3, 4>> quads(200, GroundCorners(2000, 0, 3100, 1100));
    Mesh* many = second->Add(Quads(quads));
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());

    ASSERT_NE(firstTexture, nullptr);
    EXPECT_EQ(ground->GetMaterial().GetLightmapTexture(), firstTexture);
    EXPECT_EQ(SheetTexels(firstTexture), firstSheet) << "the first sheet is not touched by the second mesh";
    Texture* own = many->GetMaterial().GetLightmapTexture();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, firstTexture);
    EXPECT_EQ(own, builder.Sheets().back().As<Texture>());
    // Every chart has a place of its own (or the shared patch of its colour), none overlapping
    // another's, and every corner shows light.
    const std::vector<LightmapChartLayout>& charts = builder.LastCharts();
    ASSERT_EQ(charts.size(), 200u);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        EXPECT_TRUE(charts[i].placed) << i;
        EXPECT_GE(charts[i].rect.right - charts[i].rect.left, 3) << i;
        for (std::size_t j = i + 1; j < charts.size(); ++j) {
            const bool same = charts[i].rect.left == charts[j].rect.left && charts[i].rect.top == charts[j].rect.top;
            if (!same) {
                EXPECT_FALSE(Overlap(charts[i].rect, charts[j].rect)) << i << " " << j;
            }
        }
    }
    const std::uint32_t lit = SunTexel(1, kUp, false);
    const std::vector<LightmapUV> uv = many->CopyLightmapUVs();
    for (std::size_t q = 0; q < uv.size(); q += 4) {
        const LightmapUV mid{(uv[q].u + uv[q + 2].u) / 2, (uv[q].v + uv[q + 2].v) / 2};
        ASSERT_EQ(TexelAt(own, mid), lit) << q / 4;
    }
}

// The terrain's part, pass by pass: counted in the second counting pass, baked in the lighting
// pass, with the shadow of a box a mesh handed over as a caster.
TEST_F(LightmapFixture, TheTerrainIsCountedThenBakedWithTheShadowsOfTheCasters) {
    Terrain* terrain = scene->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    LightmapBuilder builder(*scene);
    builder.pass = 0;
    LightmapTerrainPass(*terrain, builder);
    EXPECT_EQ(builder.ExpectedWork(), 0);
    builder.pass = 1;
    LightmapTerrainPass(*terrain, builder);
    EXPECT_EQ(builder.ExpectedWork(), 512 * 512) << "shadow quality 2: a 512 x 512 lightmap";

    // The box throws its shadow on the ground over x 900..1300, z 1200..1400.
    std::unique_ptr<Mesh> box = Box(Vec3(1200, 100, 1200), Vec3(1400, 300, 1400));
    builder.pass = 2;
    box->LightmapPass(Matrix(), builder);
    LightmapTerrainPass(*terrain, builder);
    EXPECT_EQ(builder.InsertedCasters(), 12);
    EXPECT_EQ(terrain->Lightmap(), nullptr) << "nothing is baked before the lighting pass";
    builder.Grid().Sort();
    builder.pass = 3;
    LightmapTerrainPass(*terrain, builder);
    auto* lightmap = static_cast<Texture*>(terrain->Lightmap());
    ASSERT_NE(lightmap, nullptr);
    ASSERT_EQ(lightmap->Width(), 512);
    // Texels 2..510 show the vertices inside the outer ring (1..446 of 448).
    EXPECT_EQ(builder.LitVertices(), 509 * 509);
    // Texel j shows vertex trunc(j x 448 / 512), six units apart.
    const auto texelAt = [&](float x, float z) {
        return TexelAt(lightmap, static_cast<int>(x / 6.0f * 512 / 448) + 1, static_cast<int>(z / 6.0f * 512 / 448) + 1);
    };
    EXPECT_EQ(texelAt(1100, 1300), SunTexel(1, kUp, true));
    EXPECT_EQ(texelAt(1000, 1250), SunTexel(1, kUp, true));
    EXPECT_EQ(texelAt(1500, 1300), SunTexel(1, kUp, false));
    EXPECT_EQ(texelAt(2000, 600), SunTexel(1, kUp, false));
    EXPECT_EQ(texelAt(1100, 1100), SunTexel(1, kUp, false));
}

TEST_F(LightmapFixture, MeshesWithoutChartsGetAColourPerVertex) {
    BakedModel* object = AddModel();
    const Vec3 up[4] = {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}};
    const Vec3 away[4] = {{100, 0, 0}, {100, 0, 50}, {100, 50, 50}, {100, 50, 0}};
    Mesh* flat = object->Add(Quad(up, 1.0f, true));
    Mesh* wall = object->Add(Quad(away, 1.0f, true));
    Log();
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());
    EXPECT_TRUE(builder.Sheets().size() <= 1u);
    EXPECT_EQ(flat->GetMaterial().GetShader(), Device::VertexLitShader(0));
    EXPECT_EQ(flat->GetMaterial().GetLightmapTexture(), nullptr);
    for (std::uint32_t c : flat->CopyColours()) EXPECT_EQ(c, SunTexel(1, kUp, false));
    // Facing away from the sun: the ambient light and a tenth of the sun times the cosine.
    for (std::uint32_t c : wall->CopyColours()) EXPECT_EQ(c, SunTexel(1, Vec3(-1, 0, 0), false));
    EXPECT_NE(Log().find("8 lit verts (expected=8), 0 lit tris (expected=0), 4 shadow casters (expected=4)"), std::string::npos);
}

// A vertex half a unit inside the shadow's edge: with nine samples (one unit apart in the
// surface plane) three of them are lit; at shadow quality 1 only the point itself counts.
TEST_F(LightmapFixture, QualityOneLightsOneSamplePerPointTheOthersNine) {
    const TimeOfDayPreset& p = AppSettings::DefaultPreset(1);
    const float d = (-p.sunDirection).Dot(kUp);
    const Vec3 inShadow = p.ambientColor + p.sunColor * (d * 0.25f), inSun = p.ambientColor + p.sunColor * d;
    Vec3 mixed;
    for (int i = 0; i < 6; ++i) mixed += inShadow;
    for (int i = 0; i < 3; ++i) mixed += inSun;
    mixed *= 1.0f / 9.0f;
    const std::uint32_t nine = ColorValue(mixed.x * 0.5f, mixed.y * 0.5f, mixed.z * 0.5f, 1.0f).ToArgb();

    for (int quality : {1, 2, 3}) {
        BakedModel* object = AddModel();
        object->Add(Box(Vec3(200, 40, 200), Vec3(280, 120, 280)));
        const Vec3 speck[4] = {{239.5f, 0, 240}, {239.5f, 0, 240.2f}, {239.7f, 0, 240.2f}, {239.7f, 0, 240}};
        Mesh* probe = object->Add(Quad(speck, 1.0f, true));
        settings->shadowQuality = quality;
        LightmapBuilder builder(*scene);
        ASSERT_TRUE(builder.Build());
        const std::uint32_t colour = probe->CopyColours()[0];
        if (quality == 1) {
            EXPECT_EQ(colour, SunTexel(1, kUp, true));
        } else {
            EXPECT_TRUE(NearArgb(colour, nine)) << quality;
        }
        scene->DeleteObject(object, true);
    }
}

TEST_F(LightmapFixture, LightEffectsAddTheirLightWhereTheyReach) {
    auto* light = static_cast<LightEffect*>(app->CreateObject(kClassLightEffect));
    ASSERT_NE(light, nullptr);
    EffectDefinition definition;
    definition.name = "light_test";
    const std::string keys = "LightType=Point\nNearDist=10\nFarDist=200\nMaxIntensity=1\n";
    MemoryStream stream;
    stream.SetData(keys.data(), keys.size());
    ASSERT_TRUE(definition.keys.Load(stream));
    light->LoadKeys(definition, Vec3(100, 50, 100), Vec3(0, -1, 0));
    light->SetColour(Vec3(1.0f, 0.0f, 0.0f));
    scene->AddEffect(light, nullptr);

    settings->shadowQuality = 1;  // one sample per point: the light is that of the point itself
    BakedModel* object = AddModel();
    const Vec3 near[4] = {{100, 0, 100}, {100, 0, 120}, {120, 0, 120}, {120, 0, 100}};
    const Vec3 far[4] = {{800, 0, 800}, {800, 0, 820}, {820, 0, 820}, {820, 0, 800}};
    Mesh* lit = object->Add(Quad(near, 1.0f, true));
    Mesh* unlit = object->Add(Quad(far, 1.0f, true));
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());

    const TimeOfDayPreset& p = AppSettings::DefaultPreset(1);
    const Vec3 sun = p.ambientColor + p.sunColor * (-p.sunDirection).Dot(kUp);
    const std::vector<MeshVertex> vertices = lit->CopyVertices();
    const std::vector<std::uint32_t> colours = lit->CopyColours();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 total = sun + light->Illuminate(vertices[i].position);
        const std::uint32_t wanted =
            ColorValue(std::min(total.x * 0.5f, 1.0f), std::min(total.y * 0.5f, 1.0f), std::min(total.z * 0.5f, 1.0f), 1.0f).ToArgb();
        EXPECT_EQ(colours[i], wanted) << i;
        EXPECT_GT((colours[i] >> 16) & 0xFF, (colours[i] >> 8) & 0xFF) << "reddened";
    }
    for (std::uint32_t c : unlit->CopyColours()) EXPECT_EQ(c, SunTexel(1, kUp, false));
}

TEST_F(LightmapFixture, ProgressIsCountedIn64Bits) {
    BakedModel* object = AddModel();
    object->Add(Ground(0, 0, 100, 100));
    // Work beyond 2^31 units: ten million triangles alone weigh five billion.
    object->onPass = [](LightmapBuilder& b) {
        if (b.Pass() == 1) b.AddExpected(10'000'000, 3'000'000'000LL, 7);
    };
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());
    const std::int64_t expected = (10'000'000LL + 2) * 500 + 3'000'000'000LL + 7 + 2;
    EXPECT_EQ(builder.ExpectedWork(), expected);
    EXPECT_EQ(builder.WorkDone(), 2 * 500 + 2);
    ASSERT_NE(builder.Progress(), nullptr) << "the progress window opens";
    const wnd::HWND bar = ProgressWindow(builder)->GetDlgItem(4061);
    const auto high = static_cast<std::int64_t>(wnd::SendMessage(bar, dlg::PBM_GETRANGE, 0, 0));
    EXPECT_GT(high, 0);
    EXPECT_LE(high, 0x7FFFFFFF);
    EXPECT_GE(ProgressWindow(builder)->Bar().Pos(), 0);
    EXPECT_LE(ProgressWindow(builder)->Bar().Pos(), high);
}

TEST_F(LightmapFixture, CancellingStopsTheBuildWithoutItsLogLines) {
    BakedModel* object = AddModel();
    object->Add(Ground(0, 0, 100, 100));
    object->onPass = [](LightmapBuilder& b) {
        if (b.Pass() != 2 || !b.Progress()) return;
        // The Cancel button, then enough work for the bar to move and the window to be served.
        const wnd::HWND window = ProgressWindow(b)->GetHwnd();
        wnd::PostMessage(window, wnd::WM_COMMAND, wnd::MAKEWPARAM(wnd::IDCANCEL, dlg::BN_CLICKED),
                         wnd::HandleToParam(ProgressWindow(b)->GetDlgItem(wnd::IDCANCEL)));
        for (int i = 0; i < 20 && !b.IsCancelled(); ++i) b.LightVertex(Vec3(), kUp);
    };
    Log();
    LightmapBuilder builder(*scene);
    ASSERT_NE(builder.Progress(), nullptr);
    EXPECT_FALSE(builder.Build());
    EXPECT_TRUE(builder.IsCancelled());
    EXPECT_EQ(object->passes, (std::vector<int>{0, 1, 2})) << "no lighting pass after a cancel";
    EXPECT_FALSE(builder.Progress()->IsOpen());
    EXPECT_EQ(builder.LightVertex(Vec3(), kUp), 0u) << "nothing is lit once cancelled";
    EXPECT_EQ(Log().find("Lightmap build time"), std::string::npos);

    // A quit while the bake runs stops it too, and stays queued for the main loop.
    BakedModel* other = AddModel();
    other->Add(Ground(0, 0, 100, 100));
    other->onPass = [](LightmapBuilder& b) {
        if (b.Pass() != 2) return;
        wnd::PostQuitMessage(3);
        for (int i = 0; i < 20 && !b.IsCancelled(); ++i) b.LightVertex(Vec3(), kUp);
    };
    object->onPass = nullptr;
    {
        LightmapBuilder again(*scene);
        EXPECT_FALSE(again.Build());
    }
    wnd::MSG msg;
    bool quit = false;
    while (!quit && wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE)) {
        quit = msg.message == wnd::WM_QUIT;
        if (!quit) wnd::DispatchMessage(&msg);
    }
    ASSERT_TRUE(quit) << "the quit is still queued";
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(LightmapFixture, WhileTheBakeRunsOnlyTheProgressWindowIsServed) {
    // Another window whose handlers change the scene: one deletes an object the walk has still
    // to reach, a click would end the walkthrough.
    BakedModel* walker = AddModel();
    walker->Add(Ground(0, 0, 100, 100));
    BakedModel* later = AddModel();
    later->Add(Ground(200, 0, 300, 100));
    std::vector<std::string> handled;
    bool baking = false;
    struct ProcScope {
        wnd::HWND window;
        ~ProcScope() { wnd::SetWindowProc(window, nullptr); }
    } procScope{frameWindow};
    wnd::SetWindowProc(frameWindow, [&](wnd::HWND h, wnd::UINT m, wnd::WPARAM w, wnd::LPARAM l) -> wnd::LRESULT {
        if (m == wnd::WM_APP) {
            handled.push_back(baking ? "delete during the bake" : "delete after the bake");
            scene->DeleteObject(later, true);
            return 0;
        }
        if (m == wnd::WM_LBUTTONDOWN) handled.push_back("click");
        if (m == wnd::WM_PAINT && baking) handled.push_back("paint during the bake");
        return wnd::DefWindowProc(h, m, w, l);
    });
    walker->onPass = [&](LightmapBuilder& b) {
        if (b.Pass() != 2) return;
        wnd::PostMessage(frameWindow, wnd::WM_APP, 0, 0);
        wnd::PostMessage(frameWindow, wnd::WM_LBUTTONDOWN, 0, 0);
        wnd::InvalidateRect(frameWindow, nullptr, false);
        for (int i = 0; i < 30; ++i) b.LightVertex(Vec3(), kUp);
    };
    {
        LightmapBuilder builder(*scene);
        ASSERT_NE(builder.Progress(), nullptr);
        baking = true;
        EXPECT_TRUE(builder.Build());
        baking = false;
        EXPECT_TRUE(handled.empty()) << handled.front();
        EXPECT_EQ(later->passes, (std::vector<int>{0, 1, 2, 3})) << "the walk reached every object";
    }
    PumpAll();
    EXPECT_EQ(handled, (std::vector<std::string>{"delete after the bake"})) << "input for the disabled window is dropped";
    EXPECT_FALSE(scene->Contains(later));
}

TEST_F(LightmapFixture, TheSheetsOfTheLastBakeAreWrittenForTheSaver) {
    BakedModel* object = AddModel();
    Mesh* ground = object->Add(Ground(0, 0, 200, 200));
    object->Add(Box(Vec3(50, 40, 50), Vec3(130, 120, 130)));
    {
        LightmapBuilder builder(*scene);
        ASSERT_TRUE(builder.Build());
    }
    Texture* sheet = ground->GetMaterial().GetLightmapTexture();
    ASSERT_NE(sheet, nullptr);
    testsupport::TempDir out;
    ASSERT_TRUE(LightmapBuilder::SaveSheets(out.Path()));
    const std::string file = sheet->Name().substr(5);  // without "data\"
    const std::string written = testsupport::ReadWholeFile(out.File(file));
    ASSERT_FALSE(written.empty()) << file;
    EXPECT_EQ(written.substr(0, 2), "BM");
    // A sheet no mesh uses any more is not written.
    object->ClearLightmap();
    testsupport::TempDir empty;
    ASSERT_TRUE(LightmapBuilder::SaveSheets(empty.Path()));
    EXPECT_TRUE(testsupport::ReadWholeFile(empty.File(file)).empty());
}

}  // namespace
}  // namespace lmtest
