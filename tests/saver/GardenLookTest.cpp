// The saver's scenes as a visitor sees them, started as the saver starts them from the build's
// package:
// - at every stop of every tour the lawn in the lower third of the frame is grass, not
//   red-brown blotches (the software device repeats the ground's texture every six feet);
// - at night the lawn round a path lamp is nowhere brighter than the same lawn at noon;
// - at sunrise the cottage's lit walls keep their siding rather than burning to full white.
//
// The lawn of a frame is what the frame shows of the ground alone: the pixels that stay the same
// when every object but the terrain, the regions and the paths is hidden, whose ground point
// lies outside every region or path of another material than grass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Polyline.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "platform/image/Image.h"
#include "assets/scenes/GardenScenes.h"
#include "program/HeadlessProgram.h"
#include "render/Camera.h"
#include "render/View.h"
#include "terrain/Region.h"
#include "terrain/Terrain.h"
#include "tests/saver/SaverTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace savertest::gardenlook {
namespace {

using testsupport::DeviceKind;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct DeviceCase {
    const char* name;
    DeviceKind kind;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; }

const auto kDevices = ::testing::Values(DeviceCase{"Software", DeviceKind::kExactSoftware},
                                        DeviceCase{"Hardware", DeviceKind::kHardware});

inline std::uint32_t Rgb(std::uint32_t c) { return c & 0xFFFFFFu; }

// A started saver scene and what the tests read of its frames.
class GardenView {
public:
    explicit GardenView(HeadlessProgram& stage) : mStage(stage) {}

    bool Start(DeviceKind kind, const std::string& scene) {
        const auto makeDevice = [kind](wnd::HWND window) { return testsupport::StartDevice(kind, window, nullptr); };
        const bool started =
            mStage.Start(HeadlessProgram::SaverOptions(testsupport::BinDir() + "/../tksaver.dat", makeDevice, scene)) &&
            mStage.RunSaverScene(scene);
        if (!started) ADD_FAILURE() << mStage.Error();
        return started;
    }

    Scene& GetScene() const { return *mStage.GetScene(); }

    img::Image Frame(const Vec3& eye, const Vec3& target) {
        mStage.DrawFrame(eye, target);
        return testsupport::Opaque(testsupport::ReadBackBuffer(*mStage.GetDevice()));
    }

    // The frame with every object hidden but the ground's own: the terrain, its regions and
    // paths, and the sky.
    img::Image GroundFrame(const Vec3& eye, const Vec3& target) {
        Scene& scene = GetScene();
        const std::vector<int> hidden = scene.HiddenClasses();
        static const std::set<int> kGround = {kClassTerrain, kClassRenderTerrainLMap, kClassSkybox, kClassRegion,
                                              kClassPath};
        std::vector<int> all = hidden;
        for (Object* o : scene.GetObjectList().Objects()) {
            if (!kGround.count(o->GetClassKey())) all.push_back(o->GetClassKey());
        }
        scene.SetHiddenClasses(all);
        img::Image picture = Frame(eye, target);
        scene.SetHiddenClasses(hidden);
        return picture;
    }

    // The frame without the objects of one class.
    img::Image FrameWithout(int classKey, const Vec3& eye, const Vec3& target) {
        Scene& scene = GetScene();
        const std::vector<int> hidden = scene.HiddenClasses();
        std::vector<int> more = hidden;
        more.push_back(classKey);
        scene.SetHiddenClasses(more);
        img::Image picture = Frame(eye, target);
        scene.SetHiddenClasses(hidden);
        return picture;
    }

    // Whether a ground point is lawn: outside every region and path whose material is not grass.
    bool IsLawn(const Vec3& point) {
        if (!mOtherGroundRead) {
            for (Object* o : GetScene().GetObjectList().Objects()) {
                if (!o->IsKindOf(kClassRegion)) continue;
                auto* region = static_cast<Region*>(o);
                if (region->GroundTextureName().find("grass") != std::string::npos) continue;
                mOtherGround.push_back(region->GetOutline());
            }
            mOtherGroundRead = true;
        }
        return std::none_of(mOtherGround.begin(), mOtherGround.end(), [&](const Polyline& p) { return p.Contains(point); });
    }

    // The ground point a pixel shows, by a ray from the eye against the terrain.
    bool GroundAt(const Vec3& eye, const Vec3& target, int x, int y, Vec3& out) {
        Camera camera;
        camera.LookAt(eye, target, Vec3(0.0f, 1.0f, 0.0f));
        Matrix projection;
        MatrixPerspectiveFovLH(projection, ViewCamera().fov, static_cast<float>(kWidth) / static_cast<float>(kHeight),
                               View::kNearPlane, View::kFarPlane);
        Matrix inverse = camera.GetViewMatrix() * projection;
        if (!inverse.TryInvert()) return false;
        const float nx = (static_cast<float>(x) + 0.5f) / kWidth * 2.0f - 1.0f;
        const float ny = 1.0f - (static_cast<float>(y) + 0.5f) / kHeight * 2.0f;
        const Vec3 nearPoint = TransformCoord(Vec3(nx, ny, 0.0f), inverse);
        const Vec3 farPoint = TransformCoord(Vec3(nx, ny, 1.0f), inverse);
        Vec3 direction = farPoint - nearPoint;
        direction.Normalize();
        HitQuery query(eye, eye + direction * 20000.0f, kHitTerrain | kHitFirst);
        GetScene().HitTest(query);
        if (!query.HasHit()) return false;
        out = query.hitPoint;
        return true;
    }

    float GroundHeight(float x, float z) {
        Terrain* terrain = GetScene().GetTerrain();
        return terrain ? terrain->HeightAt(Vec3(x, 0.0f, z)) : 0.0f;
    }

private:
    HeadlessProgram& mStage;
    std::vector<Polyline> mOtherGround;
    bool mOtherGroundRead = false;
};

const gardenscenes::SceneSpec* SpecOf(const std::string& name) {
    for (const gardenscenes::SceneSpec& s : gardenscenes::SaverScenes()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

struct StopView {
    Vec3 eye, target;
};

// Each stop of a scene's tour: the eye at the stop's height over the ground, looking where the
// tour looks there.
std::vector<StopView> TourViews(const gardenscenes::SceneSpec& spec, GardenView& view) {
    std::vector<StopView> out;
    for (const gardenscenes::TourStop& s : spec.tour) {
        out.push_back({Vec3(s.x, view.GroundHeight(s.x, s.z) + s.elevation, s.z),
                       Vec3(s.lookX, view.GroundHeight(s.lookX, s.lookZ) + s.lookY, s.lookZ)});
    }
    return out;
}

// Red-brown: hue 0 to 40 degrees at a saturation above 0.35.
bool IsRedBrown(std::uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    if (hi == 0 || hi == lo || hi != r) return false;
    if (static_cast<float>(hi - lo) / static_cast<float>(hi) <= 0.35f) return false;
    const float hue = 60.0f * static_cast<float>(g - b) / static_cast<float>(hi - lo);
    return hue >= 0.0f && hue <= 40.0f;
}

// ---------------------------------------------------------------------------------------------
// The lawn at every tour stop.

struct SceneCase {
    const char* scene;
    DeviceCase device;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene << " " << c.device.name; }

// With TW_LOOK_DIR set, a frame is also written there as "<name>.png", to be looked at.
void KeepForLooking(const img::Image& picture, const std::string& name) {
    const char* dir = std::getenv("TW_LOOK_DIR");
    if (!dir || !*dir) return;
    const std::vector<std::uint8_t> png = img::EncodePng(picture, false);
    testsupport::WriteWholeFile(std::string(dir) + "/" + name + ".png", std::string(png.begin(), png.end()));
}

class LawnAtTourStopsTest : public ::testing::TestWithParam<SceneCase> {
protected:
    void SetUp() override {
        if (!testsupport::CanStartDevice(GetParam().device.kind)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    }
    void TearDown() override {
        stage.End();
        gpu::testing::ClearTestOverrides();
    }
    HeadlessProgram stage;
};

TEST_P(LawnAtTourStopsTest, TheLowerThirdShowsGrassNotRedBrownBlotches) {
    const SceneCase& c = GetParam();
    const gardenscenes::SceneSpec* spec = SpecOf(c.scene);
    ASSERT_NE(spec, nullptr);
    GardenView view(stage);
    ASSERT_TRUE(view.Start(c.device.kind, spec->name));
    const std::vector<StopView> stops = TourViews(*spec, view);
    int framesWithLawn = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
        const StopView& v = stops[i];
        const img::Image full = view.Frame(v.eye, v.target);
        KeepForLooking(full, spec->name + " " + std::to_string(i) + " " + c.device.name);
        const img::Image ground = view.GroundFrame(v.eye, v.target);
        // Every fourth pixel each way of the lower third.
        int lawn = 0, blotches = 0;
        for (int y = kHeight * 2 / 3; y < kHeight; y += 4) {
            for (int x = 0; x < kWidth; x += 4) {
                if (Rgb(full.At(x, y)) != Rgb(ground.At(x, y))) continue;
                Vec3 point;
                if (!view.GroundAt(v.eye, v.target, x, y, point) || !view.IsLawn(point)) continue;
                ++lawn;
                blotches += IsRedBrown(full.At(x, y));
            }
        }
        if (lawn < 200) continue;
        ++framesWithLawn;
        EXPECT_LT(blotches, lawn / 20) << "stop " << i << ": " << blotches << " red-brown of " << lawn << " lawn pixels";
    }
    EXPECT_GT(framesWithLawn, 0) << "no stop shows lawn";
}

std::vector<SceneCase> SceneCases() {
    std::vector<SceneCase> out;
    for (const char* scene : {"Tranquil Garden Sunrise", "Evening Koi Pond", "Noon Cottage"}) {
        out.push_back({scene, {"Software", DeviceKind::kExactSoftware}});
        out.push_back({scene, {"Hardware", DeviceKind::kHardware}});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, LawnAtTourStopsTest, ::testing::ValuesIn(SceneCases()),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             std::string name = std::string(info.param.scene) + info.param.device.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// The path lamps' pools at night against the noon lawn, and the cottage at sunrise.

class GardenLightTest : public ::testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override {
        if (!testsupport::CanStartDevice(GetParam().kind)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    }
    void TearDown() override {
        stage.End();
        gpu::testing::ClearTestOverrides();
    }
    HeadlessProgram stage;
};

// Brightness of the ground frame at each point round a path lamp, or -1 where the point is not
// lawn on the frame (off it, or too near the lamp's head, whose corona shines there at night).
std::vector<float> LawnRoundLamp(GardenView& view, const Vec3& lamp, const Vec3& eye) {
    const img::Image ground = view.GroundFrame(eye, lamp);
    int headX = 0, headY = 0;
    const bool head = FramePoint(lamp + Vec3(0.0f, 26.0f, 0.0f), eye, lamp, headX, headY);
    std::vector<float> out;
    for (int r = 6; r <= 84; r += 6) {
        for (int a = 0; a < 360; a += 10) {
            const float t = static_cast<float>(a) * 0.0174533f;
            Vec3 p(lamp.x + static_cast<float>(r) * std::cos(t), 0.0f, lamp.z + static_cast<float>(r) * std::sin(t));
            p.y = view.GroundHeight(p.x, p.z);
            int x = 0, y = 0;
            const bool seen = FramePoint(p, eye, lamp, x, y) && view.IsLawn(p) &&
                              !(head && std::abs(x - headX) < 40 && std::abs(y - headY) < 40);
            out.push_back(seen ? PixelBrightness(ground.At(x, y)) : -1.0f);
        }
    }
    return out;
}

TEST_P(GardenLightTest, NoLawnUnderAPathLampAtNightIsBrighterThanAtNoon) {
    // The second lamp along the path, seen from above and to its south-west.
    const gardenscenes::PlantSpot& spot = gardenscenes::GardenPlan::Lamps()[1];
    std::vector<float> noon, night;
    {
        GardenView view(stage);
        ASSERT_TRUE(view.Start(GetParam().kind, "Noon Cottage"));
        const Vec3 lamp(spot.x, view.GroundHeight(spot.x, spot.z), spot.z);
        noon = LawnRoundLamp(view, lamp, lamp + Vec3(-90.0f, 150.0f, -90.0f));
        stage.End();
    }
    {
        GardenView view(stage);
        ASSERT_TRUE(view.Start(GetParam().kind, "Evening Koi Pond"));
        const Vec3 lamp(spot.x, view.GroundHeight(spot.x, spot.z), spot.z);
        night = LawnRoundLamp(view, lamp, lamp + Vec3(-90.0f, 150.0f, -90.0f));
    }
    ASSERT_EQ(noon.size(), night.size());
    int compared = 0, brighter = 0;
    float pool = 0.0f, worst = -255.0f;
    for (size_t i = 0; i < noon.size(); ++i) {
        if (noon[i] < 0.0f || night[i] < 0.0f) continue;
        ++compared;
        brighter += night[i] > noon[i] + 2.0f;
        worst = std::max(worst, night[i] - noon[i]);
        pool = std::max(pool, night[i]);
    }
    ASSERT_GT(compared, 100) << "the lawn round the lamp is out of view";
    EXPECT_EQ(brighter, 0) << "night lawn brighter than noon by up to " << worst;
    // The lamp does light its pool: the brightest of it stands out of the night's dark.
    EXPECT_GT(pool, 25.0f) << "the lamp lights nothing";
}

TEST_P(GardenLightTest, TheCottageWallsKeepTheirSidingInTheSunriseSun) {
    const gardenscenes::SceneSpec* spec = SpecOf("Tranquil Garden Sunrise");
    ASSERT_NE(spec, nullptr);
    GardenView view(stage);
    ASSERT_TRUE(view.Start(GetParam().kind, spec->name));
    const std::vector<StopView> stops = TourViews(*spec, view);
    int views = 0;
    // Every stop that sees a good part of the cottage lit, the lanterns' stretch of wall included.
    for (size_t i = 0; i < stops.size(); ++i) {
        const img::Image with = view.Frame(stops[i].eye, stops[i].target);
        const img::Image without = view.FrameWithout(kClassBuilding, stops[i].eye, stops[i].target);
        int lit = 0, white = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t c = with.At(x, y);
                if (Rgb(c) == Rgb(without.At(x, y)) || PixelBrightness(c) < 60.0f) continue;
                ++lit;
                white += ((c >> 16) & 0xFF) >= 250 && ((c >> 8) & 0xFF) >= 250 && (c & 0xFF) >= 250;
            }
        }
        if (lit < 1000) continue;
        ++views;
        EXPECT_LT(white, lit / 20) << "stop " << i << ": " << white << " of " << lit << " lit pixels of the cottage are full white";
    }
    EXPECT_GE(views, 3) << "the tour hardly sees the cottage lit";
}

INSTANTIATE_TEST_SUITE_P(Devices, GardenLightTest, kDevices, CaseName);

}  // namespace
}  // namespace savertest::gardenlook
