// Realtime start and stop of the scene: the camera path choice, the warm-up, the hidden camera
// paths, a cancelled start, the sound and the wildlife.

#include <algorithm>

#include "tests/saver/SaverTestSupport.h"

namespace savertest {
namespace {

using RealtimeStartStopTest = RealtimeFixture;

// The scene lists its hidden classes as plain keys, so a linear search answers whether one is
// among them.
bool HiddenInScene(Scene& scene, int key) {
    const std::vector<int>& hidden = scene.HiddenClasses();
    return std::find(hidden.begin(), hidden.end(), key) != hidden.end();
}

// Each row is a complete start and stop on a new scene. The start may write the enabled setting
// back, so the row names both the value going in and the value expected afterwards. With 2 cameras
// the valid indices are 0 and 1, so index 2 is already one too far.
TEST_F(RealtimeStartStopTest, TheCameraPathFollowsTheIndexInListOrder) {
    struct Case {
        int cameras;
        bool enabled;
        int index;
        int expectedActive;  // -1: none
        bool enabledAfter;
    };
    const Case cases[] = {
        {3, true, 2, 2, true},    // the third camera in list order drives the walk
        {3, true, 0, 0, true},
        {2, true, 2, -1, false},  // an index beyond the cameras switches the path off
        {3, true, -1, -1, false},
        {0, true, 0, -1, false},
        {3, false, 1, -1, false},  // paths not enabled: no camera is chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cameras " + std::to_string(c.cameras) + ", index " + std::to_string(c.index));
        // Clears out the cameras of the row before; without it the third row would find more than
        // its two and fail the count below.
        scene->New();
        settings->fullScreenRealtime = false;
        for (int i = 0; i < c.cameras; ++i) AddCamera("Camera " + std::to_string(i + 1));
        // Read back from the scene instead of collected from AddCamera, because the index counts
        // in the scene's list order.
        std::vector<RealtimeCamera*> cameras = Cameras();
        ASSERT_EQ(static_cast<int>(cameras.size()), c.cameras);
        settings->rtCameraEnabled = c.enabled;
        settings->rtCameraIndex = c.index;

        ASSERT_TRUE(scene->StartRealtime());
        EXPECT_EQ(settings->rtCameraEnabled, c.enabledAfter);
        // The check for -1 comes before the cast, which would turn it into a huge index.
        Object* expected = c.expectedActive >= 0 ? cameras[static_cast<size_t>(c.expectedActive)] : nullptr;
        EXPECT_EQ(scene->ActiveRealtimeCamera(), expected);
        for (int i = 0; i < c.cameras; ++i) {
            // When no camera is expected, i never equals -1, so this demands that every camera is
            // unflagged.
            EXPECT_EQ(cameras[static_cast<size_t>(i)]->IsActivePath(), i == c.expectedActive) << "camera " << i;
        }
        ASSERT_TRUE(scene->StopRealtime());
        EXPECT_EQ(scene->ActiveRealtimeCamera(), nullptr);
    }
}

TEST_F(RealtimeStartStopTest, WithoutAChosenCameraTheWarmUpTouchesNoCamera) {
    // A camera flagged from an earlier run keeps its flag: there is no active camera whose
    // flag the warm-up could clear and set.
    RealtimeCamera* camera = AddCamera("Camera 1");
    camera->SetActivePath(true);
    settings->rtCameraEnabled = false;
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(scene->ActiveRealtimeCamera(), nullptr);
    EXPECT_TRUE(camera->IsActivePath());
    // The second half needs this stop, since a start during a running walk is refused.
    scene->StopRealtime();

    // An index past the cameras: the path is switched off and nothing is flagged.
    camera->SetActivePath(false);
    settings->rtCameraEnabled = true;
    settings->rtCameraIndex = 5;
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(scene->ActiveRealtimeCamera(), nullptr);
    EXPECT_FALSE(camera->IsActivePath());
}

TEST_F(RealtimeStartStopTest, HiddenCameraPathsAreShownForTheWalkAndHiddenAgainAfterIt) {
    AddCamera("Camera 1");
    settings->rtCameraEnabled = true;
    settings->rtCameraIndex = 0;
    // The dimension class is the control: the start must unhide the camera paths alone, not empty
    // the whole list.
    scene->SetHiddenClasses({kClassDimension, kClassRealtimeCamera});
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_FALSE(HiddenInScene(*scene, kClassRealtimeCamera));
    EXPECT_TRUE(HiddenInScene(*scene, kClassDimension));
    ASSERT_TRUE(scene->StopRealtime());
    EXPECT_TRUE(HiddenInScene(*scene, kClassRealtimeCamera));
    EXPECT_TRUE(HiddenInScene(*scene, kClassDimension));

    // Paths that were visible stay visible.
    scene->SetHiddenClasses({});
    ASSERT_TRUE(scene->StartRealtime());
    ASSERT_TRUE(scene->StopRealtime());
    EXPECT_TRUE(scene->HiddenClasses().empty());
}

TEST_F(RealtimeStartStopTest, ACancelledLightmapBuildLeavesTheSceneAsItWas) {
    AddCamera("Camera 1");
    AddCamera("Camera 2");
    const std::vector<RealtimeCamera*> cameras = Cameras();  // list order
    cameras[0]->SetActivePath(true);
    scene->SetHiddenClasses({kClassRealtimeCamera});
    settings->rtCameraEnabled = true;
    // Only two cameras exist, so a start that went through would clear rtCameraEnabled; finding it
    // still true below shows that the cancelled start left the setting alone.
    settings->rtCameraIndex = 7;  // would switch the setting off
    settings->shadowQuality = 2;
    // A value unlike the 0 that a start sets first, so a cancelled start that touched the sound
    // would show.
    gHooks.volume = 37;
    gHooks.lightmapsDone = false;
    Log();

    EXPECT_FALSE(scene->StartRealtime());
    EXPECT_EQ(gHooks.lightmapBuilds, 1);
    EXPECT_FALSE(scene->IsRealtime());
    EXPECT_EQ(scene->RealtimeStartFrame(), 0);
    EXPECT_EQ(scene->ActiveRealtimeCamera(), nullptr);
    EXPECT_TRUE(cameras[0]->IsActivePath());
    EXPECT_FALSE(cameras[1]->IsActivePath());
    EXPECT_EQ(scene->HiddenClasses(), std::vector<int>{kClassRealtimeCamera});
    EXPECT_TRUE(settings->rtCameraEnabled);
    EXPECT_EQ(gHooks.volume, 37);
    // The count is 1 during a walk and 0 after its stop, so 0 here means that the cancelled start
    // left no perch lists behind.
    EXPECT_EQ(gHooks.perchLists, 0);
    EXPECT_NE(scene->CurrentToolKey(), kClassRealtimeTool);
    const std::string log = Log();
    EXPECT_NE(log.find("*** Starting Realtime ***"), std::string::npos) << log;
    EXPECT_NE(log.find("*** Realtime Canceled ***"), std::string::npos) << log;

    // A build that completes starts the walk.
    gHooks.lightmapsDone = true;
    // Index 7 would still switch the path off, so the completed start needs a valid one.
    settings->rtCameraIndex = 1;
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(scene->ActiveRealtimeCamera(), cameras[1]);
}

TEST_F(RealtimeStartStopTest, StartAndStopMarkTheLogAndSetTheSound) {
    settings->soundVolume = 80;
    Log();
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_FALSE(scene->StartRealtime());  // already running: nothing changes
    EXPECT_TRUE(scene->IsRealtime());
    EXPECT_EQ(scene->CurrentToolKey(), kClassRealtimeTool);
    EXPECT_EQ(gHooks.perchLists, 1);
    // The start silences the sound first and then sets the user's level. Exactly two entries also
    // show that the refused second start set no volume.
    EXPECT_EQ(gHooks.volumes, (std::vector<int>{0, 80}));
    ASSERT_TRUE(scene->StopRealtime());
    EXPECT_FALSE(scene->StopRealtime());
    EXPECT_EQ(gHooks.volume, 0);
    EXPECT_EQ(gHooks.perchLists, 0);
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
    EXPECT_TRUE(scene->Effects().Manager().Count() == 0);
    const std::string log = Log();
    const size_t start = log.find("*** Starting Realtime ***");
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(FindAfter(log, "*** Stopping Realtime ***", start), std::string::npos) << log;
}

TEST_F(RealtimeStartStopTest, WithoutAMoveToolTheWalkthroughToolStillGoesAtTheStop) {
    // The hooks come off before the fixture's scene is torn down and go back on once the new one,
    // built without the move tool's class, has started.
    Scene::SetRealtimeHooks(SceneRealtimeHooks());
    SceneFixture::TearDown();
    std::map<int, const ControlClass*> classes = scenetest::StandardClasses();
    classes.erase(kClassMoveTool);
    Start(classes);
    Scene::SetRealtimeHooks(RecordingHooks());
    settings->shadowQuality = 0;
    settings->fullScreenRealtime = false;
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(scene->CurrentToolKey(), kClassRealtimeTool);
    ASSERT_TRUE(scene->StopRealtime());
    // The stop normally hands over to the move tool. With that class absent the walkthrough tool
    // must still go, leaving no tool at all.
    EXPECT_EQ(scene->CurrentTool(), nullptr);
    EXPECT_EQ(scene->CurrentToolKey(), 0);
    // With no current tool a key press must come back as not handled instead of reaching for a
    // tool that isn't there.
    EXPECT_FALSE(scene->OnKeyDown(13));
}

TEST_F(RealtimeStartStopTest, BirdsComeByTheWildlifeLevelExceptInTheEvening) {
    settings->wildlifeAmt = 3;
    settings->timeOfDay = 2;
    ASSERT_TRUE(scene->StartRealtime());
    ASSERT_TRUE(scene->StopRealtime());
    settings->timeOfDay = AppSettings::kEveningPreset;
    ASSERT_TRUE(scene->StartRealtime());
    ASSERT_TRUE(scene->StopRealtime());
    // Two starts but one entry: the first passes on level 3, and the evening start makes no call
    // at all, since even a call with level 0 would add a second entry.
    EXPECT_EQ(gHooks.birdLevels, std::vector<int>{3});
}

}  // namespace
}  // namespace savertest
