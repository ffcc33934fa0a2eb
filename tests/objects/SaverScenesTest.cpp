// The saver's scenes as the scene generator writes them, loaded back through the program's
// scene reader with the program's own classes.

#include <cmath>
#include <string>

#include "app/SceneWriter.h"
#include "app/math/Polygon.h"
#include "assets/scenes/GardenScenes.h"
#include "platform/system/Files.h"
#include "tests/objects/ObjectsTestSupport.h"

namespace objectstest {
namespace {

using RC = RealtimeCamera;

// The program's descriptors of the classes the scenes are made of, at their keys.
std::map<int, const ControlClass*> SceneClasses() {
    gControlRegistry.Clear();
    RegisterControlClasses();
    std::map<int, const ControlClass*> classes;
    for (int key : gardenscenes::SceneClassKeys()) {
        if (const ControlClass* d = gControlRegistry.FindByKey(key)) classes[key] = d;
    }
    return classes;
}

class SaverScenesTest : public scenetest::SceneFixture {
protected:
    // The scenes are built as the generator builds them: with the staged height images, which
    // shape the ground under the tours.
    void SetUp() override {
        if (auto images = gardenscenes::ReadShapingImages(testsupport::BinDir() + "/../data", nullptr)) {
            mImages.AddSource(std::move(images));
            gardenscenes::ShapingImageStore() = &mImages;
        }
        Start(SceneClasses());
    }
    void TearDown() override {
        scenetest::SceneFixture::TearDown();
        gardenscenes::ShapingImageStore() = nullptr;
    }

private:
    DataStore mImages;
};

TEST_F(SaverScenesTest, TheDefaultSceneLoadsBackWithItsSettingsTerrainAndTour) {
    const gardenscenes::SceneSpec& spec = gardenscenes::SaverScenes().front();
    ASSERT_EQ(spec.name, "Tranquil Garden Sunrise");
    const std::string text = gardenscenes::SceneTextOf(*scene, spec);
    ASSERT_TRUE(OpenText(text, "data\\Tranquil Garden Sunrise.tks")) << (prompts.empty() ? "" : prompts[0]);
    // No data folder here: the fences alone say that their style files do not open (the saver
    // reads them from its package); nothing else complains.
    for (const std::string& prompt : prompts) {
        EXPECT_NE(prompt.find(Fence::kStyleFolder), std::string::npos) << prompt;
    }
    EXPECT_EQ(prompts.size(), gardenscenes::GardenPlan::Fences().size());

    EXPECT_EQ(settings->timeOfDay, 0);
    EXPECT_EQ(settings->shadowQuality, 2);
    EXPECT_EQ(settings->fullScreenRes[0], 800);
    EXPECT_EQ(settings->fullScreenRes[1], 600);
    EXPECT_TRUE(settings->rtCameraEnabled);
    EXPECT_EQ(settings->rtCameraIndex, 0);
    EXPECT_EQ(settings->ambientSound, "Default");
    EXPECT_EQ(settings->soundVolume, 100);
    EXPECT_EQ(settings->windAmt, 2);
    EXPECT_EQ(settings->wildlifeAmt, 2);

    Terrain* terrain = scene->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->GroundTextureName(), "data\\terrain\\terrain5.jpg");
    EXPECT_FLOAT_EQ(terrain->Extent().x, 2688.0f);
    EXPECT_FLOAT_EQ(terrain->Extent().z, 2688.0f);
    EXPECT_EQ(All<Terrain>().size(), 1u);
    if (gControlRegistry.FindByKey(kClassSkybox)) {
        EXPECT_NE(text.find("[Class]=Skybox\n"), std::string::npos);
        EXPECT_NE(scene->GetSkybox(), nullptr);
    }

    const auto cameras = All<RealtimeCamera>();
    ASSERT_EQ(cameras.size(), 1u);
    RealtimeCamera* camera = cameras[0];
    EXPECT_EQ(camera->Name(), "Camera 1");
    const Shape& shape = *camera->GetShape();
    EXPECT_TRUE(shape.IsClosed());
    ASSERT_GE(shape.GetPointCount(), 10);
    ASSERT_LE(shape.GetPointCount(), 14);
    int holds = 0;
    for (int i = 0; i < shape.GetPointCount(); ++i) {
        SCOPED_TRACE(i);
        const Vec3 p = shape.GetPoint(i);
        EXPECT_GE(p.y, 60.0f);
        EXPECT_LE(p.y, 132.0f);  // up to eye height over the back corner's hill
        EXPECT_FLOAT_EQ(p.y, camera->ChannelValue(RC::kChannelElevation, i));
        // Over the lot, clear of its edges.
        EXPECT_GT(p.x, 100.0f);
        EXPECT_LT(p.x, 2588.0f);
        EXPECT_GT(p.z, 100.0f);
        EXPECT_LT(p.z, 2588.0f);
        if (camera->ChannelValue(RC::kChannelHold, i) > 0.0f) ++holds;
        EXPECT_GE(camera->ChannelValue(RC::kChannelSpeed, i), 3.0f);
        // Looking a little down, never at the sky.
        EXPECT_GE(camera->ChannelValue(RC::kChannelAngle, i), 0.0f);
        EXPECT_LE(camera->ChannelValue(RC::kChannelAngle, i), 30.0f);
    }
    EXPECT_EQ(holds, 2);

    // The scene writes back as the same text.
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

TEST_F(SaverScenesTest, EveryTourFliesOneWholeLoop) {
    for (const gardenscenes::SceneSpec& spec : gardenscenes::SaverScenes()) {
        SCOPED_TRACE(spec.name);
        ASSERT_TRUE(OpenText(gardenscenes::SceneTextOf(*scene, spec), spec.name + ".tks"));
        const auto cameras = All<RealtimeCamera>();
        ASSERT_EQ(cameras.size(), 1u);
        RealtimeCamera* camera = cameras[0];
        EXPECT_EQ(settings->timeOfDay, spec.timeOfDay);
        EXPECT_EQ(settings->wildlifeAmt, spec.wildlifeAmt);

        settings->rtCameraEnabled = true;
        camera->SetActivePath(true);
        camera->StartRealtime();
        gTime = 1.0f;
        const int frames = camera->CountFrames(0.04f);
        // A calm loop: between one and five minutes.
        EXPECT_GT(frames * 0.04f, 60.0f);
        EXPECT_LT(frames * 0.04f, 300.0f);

        // Flown frame by frame, the path visits every point in order and comes back.
        const int points = camera->GetShape()->GetPointCount();
        std::vector<int> visited;
        for (int f = 0; f < frames && !camera->IsBackAtStart(); ++f) {
            gFrameTime = 0.04f;
            camera->Advance(true);
            gTime += 0.04f;
            if (visited.empty() || visited.back() != camera->CurrentPoint()) visited.push_back(camera->CurrentPoint());
            // The eye stays over the lot and at the tour's heights.
            ASSERT_GT(camera->LastEye().x, 0.0f);
            ASSERT_LT(camera->LastEye().x, 2688.0f);
            ASSERT_GT(camera->LastEye().z, 0.0f);
            ASSERT_LT(camera->LastEye().z, 2688.0f);
            ASSERT_GT(camera->LastEye().y, 40.0f);
            ASSERT_LT(camera->LastEye().y, 120.0f);
        }
        EXPECT_TRUE(camera->IsBackAtStart());
        ASSERT_EQ(static_cast<int>(visited.size()), points + 1);
        for (int i = 0; i < points; ++i) EXPECT_EQ(visited[static_cast<size_t>(i)], i);
        EXPECT_EQ(visited.back(), 0);
        camera->StopRealtime();
    }
}

// The shortest plan distance from a point to a closed outline.
float DistanceToOutline(const std::vector<Vec3>& outline, const Vec3& p) {
    float best = 1e30f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec3& a = outline[i];
        const Vec3& b = outline[(i + 1) % outline.size()];
        const float ex = b.x - a.x, ez = b.z - a.z;
        float t = ((p.x - a.x) * ex + (p.z - a.z) * ez) / (ex * ex + ez * ez);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const float dx = a.x + ex * t - p.x, dz = a.z + ez * t - p.z;
        best = std::min(best, std::sqrt(dx * dx + dz * dz));
    }
    return best;
}

std::vector<Vec3> PointsOf(const Shape& shape) {
    std::vector<Vec3> out;
    for (int i = 0; i < shape.GetPointCount(); ++i) out.push_back(shape.GetPoint(i));
    return out;
}

TEST_F(SaverScenesTest, EverySceneHasTheGardensWaterInPlaceAndWritesBackAsItsText) {
    using namespace gardenscenes::GardenPlan;
    for (const gardenscenes::SceneSpec& spec : gardenscenes::SaverScenes()) {
        SCOPED_TRACE(spec.name);
        const std::string text = gardenscenes::SceneTextOf(*scene, spec);
        ASSERT_TRUE(OpenText(text, spec.name + ".tks"));

        // The pond: on the level site, at least 180 across, 30 deep, rocks on one unbroken half
        // of its shore.
        const auto ponds = All<Pond>();
        ASSERT_EQ(ponds.size(), 1u);
        const std::vector<Vec3> shore = PointsOf(*ponds[0]->GetShape());
        BoundingBox box;
        for (const Vec3& p : shore) box.Extend(p);
        EXPECT_GE(box.max.x - box.min.x, 180.0f);
        EXPECT_GE(box.max.z - box.min.z, 180.0f);
        EXPECT_FLOAT_EQ(ponds[0]->TopologyHeight(), -30.0f);
        const std::vector<float>& rocks = ponds[0]->GetShape()->GetChannel(Pond::kRockChannel).values;
        ASSERT_EQ(rocks.size(), shore.size());
        int rocky = 0, starts = 0;
        for (size_t i = 0; i < rocks.size(); ++i) {
            rocky += rocks[i] > 0.0f;
            starts += rocks[i] > 0.0f && !(rocks[(i + rocks.size() - 1) % rocks.size()] > 0.0f);
        }
        EXPECT_EQ(rocky * 2, static_cast<int>(rocks.size()));
        EXPECT_EQ(starts, 1);

        // The waterfall on the berm, facing the pond; the stream from inside its pool to 20
        // inside the pond, passing under the bridge.
        const auto falls = All<Waterfall>();
        ASSERT_EQ(falls.size(), 1u);
        const Vec3 fall = falls[0]->GetPosition();
        EXPECT_LT(std::hypot(fall.x - kWaterfall[0], fall.z - kWaterfall[1]), kBermSize[1] * 0.5f);
        EXPECT_GT(scene->GetTerrain()->HeightAt(Vec3(fall.x, 0, fall.z)), 1.0f);
        const auto streams = All<Stream>();
        ASSERT_EQ(streams.size(), 1u);
        const std::vector<Vec3> course = PointsOf(*streams[0]->GetShape());
        ASSERT_GE(course.size(), 2u);
        EXPECT_LT(std::hypot(course.front().x - fall.x, course.front().z - fall.z), 52.0f);
        EXPECT_TRUE(PointInPolygon(shore, Vec2(course.back().x, course.back().z)));
        EXPECT_NEAR(DistanceToOutline(shore, course.back()), 20.0f, 2.0f);
        EXPECT_FALSE(PointInPolygon(shore, Vec2(course.front().x, course.front().z)));
        float nearBridge = 1e30f;
        for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
            const Vec3 p = course.front() + (course.back() - course.front()) * t;
            nearBridge = std::min(nearBridge, std::hypot(p.x - kBridge[0], p.z - kBridge[1]));
        }
        EXPECT_LT(nearBridge, 30.0f);

        // The bell fountain in the pond, the silent birdbath on the lawn, the jet on the bank
        // (on 4 s, off 2 s), turned towards the pond.
        const auto fountains = All<Fountain>();
        ASSERT_EQ(fountains.size(), 2u);
        int bells = 0, birdbaths = 0;
        for (Fountain* f : fountains) {
            const Vec2 at(f->GetPosition().x, f->GetPosition().z);
            if (f->ModelName() == Fountain::kDefaultModel) {
                ++bells;
                EXPECT_TRUE(PointInPolygon(shore, at));
            } else {
                ++birdbaths;
                EXPECT_EQ(f->ModelName(), gardenscenes::kBirdbathModel);
                EXPECT_EQ(f->SoundVolume(), 0);
                EXPECT_TRUE(PointInPolygon(gardenscenes::PlanPoints(Areas()[0].outline), at));
            }
        }
        EXPECT_EQ(bells, 1);
        EXPECT_EQ(birdbaths, 1);
        const auto jets = All<JumpingJet>();
        ASSERT_EQ(jets.size(), 1u);
        const Vec3 jet = jets[0]->GetPosition();
        EXPECT_FALSE(PointInPolygon(shore, Vec2(jet.x, jet.z)));
        EXPECT_LT(DistanceToOutline(shore, jet), 40.0f);
        EXPECT_FLOAT_EQ(jets[0]->OnTime(), 4.0f);
        EXPECT_FLOAT_EQ(jets[0]->OffTime(), 2.0f);
        const float heading = jets[0]->Angles().y / gardenscenes::kRadToDeg;
        const Vec3 toPond = (box.Center() - jet);
        EXPECT_GT(std::sin(heading) * toPond.x + std::cos(heading) * toPond.z, 0.9f * std::hypot(toPond.x, toPond.z));

        EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
    }
}

TEST_F(SaverScenesTest, TheStagedScenesAreTheGeneratorsText) {
    // The build stages the scenes into its data folder; a stale file there would be a scene
    // the saver shows but no test read.
    int checked = 0;
    for (const gardenscenes::SceneSpec& spec : gardenscenes::SaverScenes()) {
        const std::string staged = testsupport::BinDir() + "/../data/" + spec.name + ".tks";
        std::string onDisk;
        if (!platform::ReadSmallFile(staged, onDisk, 1 << 20)) continue;
        ++checked;
        EXPECT_EQ(scenetest::CanonicalHandles(onDisk),
                  scenetest::CanonicalHandles(gardenscenes::SceneTextOf(*scene, spec)))
            << spec.name;
    }
    if (checked == 0) GTEST_SKIP() << "the scenes are not staged in this build";
}

}  // namespace
}  // namespace objectstest
