// The shaped ground of the packed saver scenes as the saver starts them: the heights the run
// shows are those the editor settles on, the tours fly clear of the ground, the stream's course
// falls from the berm to the level pond, the placed models stand on the ground, and each scene
// writes back the text it was read from.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/SceneWriter.h"
#include "app/math/Polygon.h"
#include "assets/scenes/GardenScenes.h"
#include "objects/Accessory.h"
#include "objects/RealtimeCamera.h"
#include "platform/gpu/GpuTesting.h"
#include "program/HeadlessProgram.h"
#include "terrain/Terrain.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace savertest {
namespace {

using namespace gardenscenes;

struct SceneCase {
    const char* name;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

// What the ground and the objects on it look like at one moment.
struct GroundState {
    std::vector<std::int16_t> heights;
    std::vector<Vec3> placed;  // each accessory's lowest corner as placed, in scene order
};

class ShapedSceneTest : public ::testing::TestWithParam<SceneCase> {
protected:
    void SetUp() override {
        const auto makeDevice = [](wnd::HWND window) {
            return testsupport::StartDevice(testsupport::DeviceKind::kExactSoftware, window, nullptr);
        };
        ASSERT_TRUE(stage.Start(HeadlessProgram::SaverOptions(testsupport::BinDir() + "/../tksaver.dat", makeDevice,
                                                              GetParam().name)) &&
                    stage.RunSaverScene(GetParam().name))
            << stage.Error();
        scene = stage.GetScene();
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
    }
    void TearDown() override {
        stage.End();
        gpu::testing::ClearTestOverrides();
    }

    GroundState State() const {
        GroundState s;
        s.heights = terrain->Heights();
        for (Object* o : scene->GetObjectList().Objects()) {
            if (o->GetClassKey() == kClassAccessory) s.placed.push_back(o->GetBounds().min);
        }
        return s;
    }
    float GroundAt(float x, float z) const { return terrain->HeightAt(Vec3(x, 0.0f, z)); }

    HeadlessProgram stage;
    Scene* scene = nullptr;
    Terrain* terrain = nullptr;
};

TEST_P(ShapedSceneTest, TheRunShowsTheGroundOfTenEditorFrames) {
    // The saver opens the scene and starts the walkthrough with no frame between, and the
    // terrain never rebuilds in the walkthrough: what it shows is what the open settled.
    ASSERT_TRUE(scene->IsRealtime());
    const GroundState run = State();
    EXPECT_NE(std::count(run.heights.begin(), run.heights.end(), 0), static_cast<long>(run.heights.size()))
        << "the ground is flat";

    scene->StopRealtime();
    const std::string path = std::string("data\\") + GetParam().name + ".tks";
    ASSERT_TRUE(scene->Open(path));
    terrain = scene->GetTerrain();  // the file's own terrain
    ASSERT_NE(terrain, nullptr);
    for (int frame = 0; frame < 10; ++frame) scene->Update();
    const GroundState editor = State();
    EXPECT_TRUE(run.heights == editor.heights);
    ASSERT_EQ(run.placed.size(), editor.placed.size());
    for (size_t i = 0; i < run.placed.size(); ++i) {
        EXPECT_TRUE(run.placed[i].NearlyEqual(editor.placed[i], 1e-3f)) << "accessory " << i;
    }
}

TEST_P(ShapedSceneTest, PlacedModelsAndGroundAreasLieOnTheShapedGround) {
    int placed = 0, areas = 0;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->GetClassKey() != kClassRegion && o->GetClassKey() != kClassPath) continue;
        const Shape& shape = *o->GetShape();
        for (int i = 0; i < shape.GetPointCount(); ++i) {
            const Vec3 p = shape.GetPoint(i);
            // Outlines are draped on the ground's triangles (not its nearest vertex).
            EXPECT_NEAR(p.y, SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain), 1e-3f)
                << o->GetClassName() << " point " << i;
        }
        ++areas;
    }
    EXPECT_EQ(areas, 7);
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->GetClassKey() != kClassAccessory) continue;
        // The models stand with their feet at their origin: the lowest corner is on the ground
        // under the placement point.
        const Vec3 p = o->GetPosition();
        EXPECT_NEAR(o->GetBounds().min.y, GroundAt(p.x, p.z), 0.5f) << p.x << ", " << p.z;
        ++placed;
    }
    EXPECT_GT(placed, 0);
}

TEST_P(ShapedSceneTest, TheTourFliesClearOfTheGround) {
    RealtimeCamera* active = nullptr;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->GetClassKey() == kClassRealtimeCamera && static_cast<RealtimeCamera*>(o)->IsActivePath()) {
            active = static_cast<RealtimeCamera*>(o);
        }
    }
    ASSERT_NE(active, nullptr);
    ASSERT_FALSE(active->Segments().empty());
    float lowest = 1e9f;
    for (const CameraSegment& s : active->Segments()) {
        for (const Vec3& eye : s.positions) lowest = std::min(lowest, eye.y - GroundAt(eye.x, eye.z));
    }
    EXPECT_GE(lowest, 54.0f);
}

TEST_P(ShapedSceneTest, TheCourseFallsFromTheBermToTheLevelPond) {
    using namespace GardenPlan;
    const Vec3 top(kWaterfall[0], 0.0f, kWaterfall[1]);
    const Vec3 pond(kPond[0], 0.0f, kPond[1]);
    float previous = GroundAt(top.x, top.z);
    EXPECT_GT(previous, 36.0f);
    for (int i = 1; i <= 100; ++i) {
        const Vec3 p = top + (pond - top) * (static_cast<float>(i) / 100.0f);
        const float h = GroundAt(p.x, p.z);
        EXPECT_LE(h, previous + 0.0625f) << "step " << i;  // a sixteenth: the grid's last bit
        previous = std::min(previous, h);
    }
    // The pond's site is level round the pond, which is dug into it.
    std::vector<Vec3> shore;
    for (const PondCorner& c : kPondOutline) shore.emplace_back(c.x, 0.0f, c.z);
    int level = 0;
    for (float dz = -210.0f; dz <= 210.0f; dz += 30.0f) {
        for (float dx = -210.0f; dx <= 210.0f; dx += 30.0f) {
            const Vec3 p(pond.x + dx, 0.0f, pond.z + dz);
            bool nearPond = false;
            for (float ox = -40.0f; ox <= 40.0f && !nearPond; ox += 20.0f) {
                for (float oz = -40.0f; oz <= 40.0f && !nearPond; oz += 20.0f) {
                    nearPond = PointInPolygon(shore, Vec2(p.x + ox, p.z + oz));
                }
            }
            if (nearPond) {
                if (PointInPolygon(shore, Vec2(p.x, p.z))) {
                    EXPECT_LT(GroundAt(p.x, p.z), 0.0f) << dx << ", " << dz;
                }
                continue;
            }
            EXPECT_EQ(GroundAt(p.x, p.z), 0.0f) << dx << ", " << dz;
            ++level;
        }
    }
    EXPECT_GT(level, 50);
}

TEST_P(ShapedSceneTest, TheSceneWritesBackTheTextItWasReadFrom) {
    scene->StopRealtime();
    const std::string first = SceneText(*scene);
    MemoryStream in;
    in.SetData(first.data(), first.size());
    ASSERT_TRUE(scene->OpenStream(in, "again.tks"));
    terrain = nullptr;
    // The objects come back as new table entries: handles compare by structure.
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(first));
}

TEST_P(ShapedSceneTest, TheBermShowsItsLatticeAndPointsInTheEditor) {
    // Straight down onto the waterfall's spot, the berm's centre point, at the picture's centre.
    using namespace GardenPlan;
    scene->StopRealtime();
    Object* berm = nullptr;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->GetClassKey() == kClassHeightGrid) berm = o;
    }
    ASSERT_NE(berm, nullptr);
    const Vec3 centre = berm->GetPoint(12);
    EXPECT_NEAR(centre.x, kWaterfall[0], 1e-2f);
    const auto pixel = [&](int x, int y) {
        scene->Update();
        stage.DrawFrame(centre + Vec3(0.0f, 900.0f, 0.01f), centre);
        return testsupport::ReadBackBuffer(*stage.GetDevice()).At(x, y);
    };
    const auto red = [](std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
    const auto green = [](std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
    // Inside the marker of the centre point (the images' drawn square is smaller than the
    // 16 x 16 sprite), off the lattice's lines, which run diagonally here.
    const int x = 400 + 2, y = 300 - 1;
    const std::uint32_t ground = pixel(x, y);
    berm->SetSelected(true);
    scene->SetEditPoints(true);
    const std::uint32_t plain = pixel(x, y);
    berm->SetPointSelected(12, true);
    const std::uint32_t chosen = pixel(x, y);
    EXPECT_GT(green(plain), green(ground) + 60) << std::hex << plain << " over " << ground;
    EXPECT_GT(red(chosen), green(chosen) + 60) << std::hex << chosen;
    scene->SetEditPoints(false);
    EXPECT_EQ(pixel(x, y), ground);  // the points show only while points are edited
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShapedSceneTest,
                         ::testing::Values(SceneCase{"Tranquil Garden Sunrise"}, SceneCase{"Evening Koi Pond"},
                                           SceneCase{"Noon Cottage"}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

}  // namespace
}  // namespace savertest
