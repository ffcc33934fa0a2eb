// The walkthrough controller: activation and what its end puts back, walking over the ground,
// the camera-path keys, the still-background capture, the mouse rules that end it, the screen
// shot, and handlers that end the walkthrough (and with it the tool) from inside.

#include <cmath>

#include "tests/tools/ToolTestSupport.h"

namespace tooltest {
namespace {

struct HookLog {
    std::vector<int> volumes;
    std::vector<std::string> ambient;
    std::vector<Vec3> pellets;
    int dialogs = 0;
    std::string answer;
    bool stopDuringDialog = false;
};
HookLog gHookLog;

class RealtimeToolTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        gHookLog = HookLog();
        RealtimeToolHooks hooks;
        hooks.setMasterVolume = [](int percent) { gHookLog.volumes.push_back(percent); };
        hooks.startAmbientSound = [](const std::string& file, int, Control*) { gHookLog.ambient.push_back(file); };
        hooks.launchFishFood = [](const Vec3&, const Vec3& velocity) { gHookLog.pellets.push_back(velocity); };
        hooks.askScreenShotName = [](wnd::HWND) {
            ++gHookLog.dialogs;
            // Input that arrives while the dialog runs its own loop may end the walkthrough.
            if (gHookLog.stopDuringDialog) gScene->StopRealtime();
            return gHookLog.answer;
        };
        RealtimeTool::SetHooks(hooks);
    }
    void TearDown() override {
        RealtimeTool::SetHooks(RealtimeToolHooks());
        ToolFixture::TearDown();
    }
    // A closed camera path of four points looking north, chosen for the walkthrough.
    RealtimeCamera* AddCameraPath() {
        auto* camera = Add<RealtimeCamera>();
        camera->InitFromTool("Camera 1", {Vec3(500, 0, 500), Vec3(2000, 0, 500), Vec3(2000, 0, 2000), Vec3(500, 0, 2000)},
                             {0, 0, 0, 0}, {10, 10, 10, 10});
        gSettings->rtCameraEnabled = true;
        gSettings->rtCameraIndex = 0;
        return camera;
    }
    int Timeouts() const { return app->Timeouts().Count(); }
    bool MoveToolCurrent() const { return scene->CurrentToolKey() == kClassMoveTool; }
};

TEST_F(RealtimeToolTest, ActivationStartsTheWalkAndItsEndPutsEverythingBack) {
    auto* plant = Add<TestPlantSlab>();
    scene->SetSelection({plant});
    const Vec3 eye(-500, 300, 5000), target(100, 200, 4000);
    view->SetCamera(View::kPerspective, eye, target);
    view->SetCameraSetting(View::kTopDown);
    const Vec3 topEye = view->GetEye();
    EXPECT_EQ(Timeouts(), 0);

    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(Timeouts(), 1);
    EXPECT_EQ(view->GetCameraSetting(), View::kPerspective);
    // The start keeps 10 % of the lot free on every side and walks at the walk height.
    ExpectNear(tool->Eye(), Vec3(268.8f, 60, 2419.2f), 1e-3f);
    EXPECT_FLOAT_EQ(tool->Yaw(), FacingAngle(target - eye));
    EXPECT_FLOAT_EQ(tool->Pitch(), PitchAngle(target - eye));
    EXPECT_EQ(scene->CountSelected(true), 0);
    const std::string ambient = gSettings->GetAmbientSound(true);
    EXPECT_EQ(gHookLog.ambient, ambient.empty() ? std::vector<std::string>{} : std::vector<std::string>{ambient});

    Frame();
    EXPECT_NE(view->GetEye(), eye);
    EXPECT_TRUE(scene->StopRealtime());
    EXPECT_TRUE(MoveToolCurrent());
    app->FlushDeletes();
    EXPECT_EQ(Timeouts(), 0);
    EXPECT_EQ(view->GetCameraSetting(), View::kTopDown);
    EXPECT_EQ(view->GetEye(), topEye);
    EXPECT_EQ(view->GetSetting(View::kPerspective).eye, eye);
    EXPECT_EQ(view->GetSetting(View::kPerspective).at, target);
    EXPECT_TRUE(plant->IsSelected());
}

TEST_F(RealtimeToolTest, TheFirstUpdateSetsTheEyeOnTheGround) {
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->HintStartTime(), 0.0f);
    Frame();
    EXPECT_EQ(tool->HintStartTime(), gTime);
    ExpectNear(tool->Eye(), Vec3(1344, 60, 268.8f), 1e-3f);
    EXPECT_EQ(view->GetEye(), tool->Eye());
    EXPECT_NEAR(view->GetAt().Distance(view->GetEye()), RealtimeTool::kLookAhead, 1e-4f);
    EXPECT_NEAR(PitchAngle(view->GetAt() - view->GetEye()), tool->Pitch(), 1e-5f);
}

TEST_F(RealtimeToolTest, WalkingKeysMoveTheEyeInTheViewDirection) {
    // The view looks north (+z); 144 inches a second, 0.1 s a frame.
    struct Case {
        std::vector<int> keys;
        Vec3 step;
    };
    const Case cases[] = {
        {{wnd::VK_UP}, {0, 0, 14.4f}},
        {{'W'}, {0, 0, 14.4f}},
        {{wnd::VK_DOWN}, {0, 0, -14.4f}},
        {{wnd::VK_UP, 'S'}, {0, 0, -14.4f}},     // S is polled after Up
        {{wnd::VK_LEFT, 'D'}, {14.4f, 0, 0}},    // D after Left
        {{'A'}, {-14.4f, 0, 0}},
        {{wnd::VK_RIGHT, wnd::VK_UP}, {14.4f, 0, 14.4f}},
    };
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front());
        const Vec3 before = tool->Eye();
        for (int k : c.keys) Hold(k);
        Frame();
        ReleaseAllKeys();
        const Vec3 moved = tool->Eye() - before;
        EXPECT_NEAR(moved.x, c.step.x, 1e-3f);
        EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
        EXPECT_NEAR(moved.z, c.step.z, 1e-3f);
        EXPECT_EQ(view->GetEye(), tool->Eye());
    }
    // No key: the eye stays.
    const Vec3 still = tool->Eye();
    Frame();
    EXPECT_EQ(tool->Eye(), still);
}

TEST_F(RealtimeToolTest, TheEyeFollowsTheGroundAndWalkingSurfaces) {
    // A deck 30 inches high north of the start, and a plant box that is no walking surface.
    auto* deck = Add<TestDeck>();
    deck->box = BoundingBox(Vec3(1200, 0, 400), Vec3(1500, 30, 700));
    auto* plant = Add<TestPlantSlab>();
    plant->box = BoundingBox(Vec3(1200, 0, 900), Vec3(1500, 100, 1200));
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    Frame();
    Hold(wnd::VK_UP);
    std::vector<std::pair<float, float>> heights;  // z, eye height
    for (int frame = 0; frame < 80; ++frame) {
        Frame();
        heights.emplace_back(tool->Eye().z, tool->Eye().y);
    }
    for (const auto& [z, y] : heights) {
        SCOPED_TRACE(z);
        EXPECT_NEAR(y, z >= 400 && z <= 700 ? 90.0f : 60.0f, 1e-3f);
    }
    EXPECT_GT(heights.back().first, 1200.0f);  // the walk went past both
}

TEST_F(RealtimeToolTest, TheWalkStaysInsideItsBox) {
    view->SetCamera(View::kPerspective, Vec3(2600, 600, 2600), Vec3(3600, 0, 3600));
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    ExpectNear(tool->Eye(), Vec3(2419.2f, 60, 2419.2f), 1e-3f);  // the start is held inside the lot
    Frame();
    Hold(wnd::VK_UP);
    for (int frame = 0; frame < 30; ++frame) Frame(2.0f);
    EXPECT_EQ(tool->Eye().x, RealtimeTool::kWalkBoxMax);
    EXPECT_EQ(tool->Eye().z, RealtimeTool::kWalkBoxMax);
    EXPECT_NEAR(tool->Eye().y, 60.0f, 1e-3f);  // beyond the lot there is no ground: the walk height alone
}

TEST_F(RealtimeToolTest, TheWalkHeightKeysStayBetweenTheirLimits) {
    struct Case {
        int key;
        float limit;
    };
    for (const Case c : {Case{wnd::VK_ADD, 1800.0f}, Case{wnd::VK_SUBTRACT, 2 * View::kNearPlane}}) {
        SCOPED_TRACE(c.key);
        gSettings->rtViewWalkHeight = 60;
        RealtimeTool* tool = StartWalkthrough();
        ASSERT_NE(tool, nullptr);
        Frame();
        Hold(c.key);
        Frame();
        // 48 inches a second at first...
        EXPECT_NEAR(gSettings->rtViewWalkHeight, c.limit > 60 ? 64.8f : 55.2f, 1e-3f);
        for (int frame = 0; frame < 200; ++frame) Frame();
        ReleaseAllKeys();
        // ...then faster, but never past the limit.
        EXPECT_EQ(gSettings->rtViewWalkHeight, c.limit);
        EXPECT_NEAR(tool->Eye().y, c.limit, 1e-3f);
        scene->StopRealtime();
        app->FlushDeletes();
    }
}

TEST_F(RealtimeToolTest, AStillCameraIsCapturedOnceAndAnyMovementDropsIt) {
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    Frame();  // the first walk step moves the camera
    Frame();
    Frame();
    EXPECT_EQ(device().captures, 0);  // 0.2 s still
    Frame();
    EXPECT_EQ(device().captures, 1);  // 0.3 s still
    EXPECT_EQ(device().captureState, 2);
    Frame();
    Frame();
    EXPECT_EQ(device().captures, 1);
    // The flight or anything else that moves the view drops the capture.
    view->SetEye(view->GetEye() + Vec3(0, 0, 1), true);
    Frame();
    EXPECT_EQ(device().captureState, 0);
    Frame();
    Frame();
    EXPECT_EQ(device().captures, 1);
    Frame();
    EXPECT_EQ(device().captures, 2);
}

TEST_F(RealtimeToolTest, MouseJitterIsIgnoredOnlyWhileTheStillPictureIsHeld) {
    struct Case {
        int captureState;
        int dx;
        int dy;
        bool ends;
    };
    const Case cases[] = {
        {2, 9, 0, false}, {2, -9, 9, false}, {2, 10, 0, true}, {2, 0, -10, true}, {2, 9, 12, true},
        {0, 1, 0, true},  {1, 3, 3, true},   {2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.captureState << " " << c.dx << "," << c.dy);
        ASSERT_NE(StartWalkthrough(), nullptr);
        // The first movement after the start only records where the mouse is.
        EXPECT_TRUE(scene->OnMouseMove(CPoint{200, 150}));
        EXPECT_TRUE(scene->IsRealtime());
        device().captureState = c.captureState;
        EXPECT_TRUE(scene->OnMouseMove(CPoint{200 + c.dx, 150 + c.dy}));
        EXPECT_EQ(scene->IsRealtime(), !c.ends);
        EXPECT_EQ(MoveToolCurrent(), c.ends);
        if (c.ends && c.captureState == 2) {
            EXPECT_EQ(device().captureState, 0);
        }
        scene->StopRealtime();
        app->FlushDeletes();
        EXPECT_EQ(Timeouts(), 0);
    }
}

TEST_F(RealtimeToolTest, EnterHoldsAndResumesTheFlight) {
    RealtimeCamera* camera = AddCameraPath();
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(scene->ActiveRealtimeCamera(), camera);
    Frame();
    EXPECT_FALSE(camera->IsHeld());
    EXPECT_TRUE(scene->OnKeyDown(wnd::VK_RETURN));
    EXPECT_TRUE(camera->IsHeld());
    EXPECT_EQ(tool->NoticeTime(), gTime);
    Frame();  // the held flight waits at the start of its segment
    const Vec3 heldEye = view->GetEye();
    Frame();
    Frame();
    EXPECT_EQ(view->GetEye(), heldEye);

    EXPECT_TRUE(scene->OnKeyDown(wnd::VK_RETURN));
    EXPECT_FALSE(camera->IsHeld());
    Frame();
    Frame();
    EXPECT_NE(view->GetEye(), heldEye);
}

TEST_F(RealtimeToolTest, LeftAndRightStepAlongThePathBothWays) {
    RealtimeCamera* camera = AddCameraPath();
    ASSERT_NE(StartWalkthrough(), nullptr);
    Frame();
    struct Step {
        int key;
        int point;
        Vec3 at;
    };
    const Step steps[] = {
        {wnd::VK_LEFT, 3, Vec3(500, 72, 2000)},  // before the first point: the last
        {wnd::VK_RIGHT, 0, Vec3(500, 72, 500)},
        {wnd::VK_RIGHT, 1, Vec3(2000, 72, 500)},
        {wnd::VK_RIGHT, 2, Vec3(2000, 72, 2000)},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(scene->OnKeyDown(s.key));
        EXPECT_EQ(camera->CurrentPoint(), s.point);
        EXPECT_LT(view->GetEye().Distance(s.at), 1e-2f);
    }
}

TEST_F(RealtimeToolTest, UpAndDownPushThePathsViewWithinEightyInches) {
    RealtimeCamera* camera = AddCameraPath();
    ASSERT_NE(StartWalkthrough(), nullptr);
    Frame();
    Hold(wnd::VK_UP);
    Frame();
    EXPECT_NEAR(camera->EyeOffset(), 6.0f, 1e-4f);
    EXPECT_EQ(camera->SegmentStart(), gTime);  // Up restarts the travel every frame
    for (int frame = 0; frame < 30; ++frame) Frame();
    EXPECT_EQ(camera->EyeOffset(), 80.0f);
    ReleaseAllKeys();
    Hold(wnd::VK_DOWN);
    for (int frame = 0; frame < 60; ++frame) Frame();
    EXPECT_EQ(camera->EyeOffset(), -80.0f);
}

TEST_F(RealtimeToolTest, WithoutAPathTheFlightKeysDoNothing) {
    RealtimeTool* tool = StartWalkthrough();
    ASSERT_NE(tool, nullptr);
    Frame();
    const Vec3 eye = view->GetEye();
    for (int key : {wnd::VK_RETURN, wnd::VK_LEFT, wnd::VK_RIGHT, int{'Q'}}) EXPECT_TRUE(scene->OnKeyDown(key));
    EXPECT_EQ(tool->NoticeTime(), 0.0f);
    EXPECT_EQ(view->GetEye(), eye);
    EXPECT_TRUE(scene->OnKeyDown(wnd::VK_F1));
    EXPECT_TRUE(tool->HelpShown());
    EXPECT_TRUE(scene->OnKeyDown(wnd::VK_SPACE));
    EXPECT_EQ(gHookLog.pellets.size(), 5u);
    for (const Vec3& v : gHookLog.pellets) EXPECT_NEAR(v.Length(), Vec3(0, 48, 120).Length(), 1e-3f);
}

// Every way the walkthrough ends from inside one of its own handlers, with the handler called
// the way the scene calls it (the tool then lives until the next flush) and called directly
// (the tool is deleted inside its handler, and the handler must not touch it afterwards).
TEST_F(RealtimeToolTest, HandlersThatEndTheWalkthroughDoNotOutliveTheirTool) {
    using Handler = bool (*)(Control& target);
    struct Case {
        const char* name;
        Handler handler;
    };
    const Case cases[] = {
        {"Escape", [](Control& t) { return t.OnKeyDown(wnd::VK_ESCAPE); }},
        {"left button", [](Control& t) { return t.OnLButtonDown(CPoint{5, 5}); }},
        {"middle button", [](Control& t) { return t.OnMButtonDown(CPoint{5, 5}); }},
        {"right button", [](Control& t) { return t.OnRButtonDown(CPoint{5, 5}); }},
        {"mouse movement", [](Control& t) { return t.OnMouseMove(CPoint{300, 300}); }},
    };
    for (const bool throughScene : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (throughScene ? " through the scene" : " directly"));
            RealtimeTool* tool = StartWalkthrough();
            ASSERT_NE(tool, nullptr);
            tool->OnMouseMove(CPoint{5, 5});  // the first movement is only recorded
            EXPECT_TRUE(c.handler(throughScene ? static_cast<Control&>(*scene) : static_cast<Control&>(*tool)));
            EXPECT_FALSE(scene->IsRealtime());
            EXPECT_TRUE(MoveToolCurrent());
            // Through the scene the tool was still inside its handler: it goes at the flush.
            EXPECT_EQ(Timeouts(), throughScene ? 1 : 0);
            app->FlushDeletes();
            EXPECT_EQ(Timeouts(), 0);
        }
    }
}

TEST_F(RealtimeToolTest, TheScreenShotLeavesAndRegainsFullScreen) {
    struct Case {
        std::string answer;
        bool stopDuringDialog;
    };
    for (const Case& c : {Case{"shots\\garden.bmp", false}, Case{"", false}, Case{"shots\\late.bmp", true}}) {
        SCOPED_TRACE(c.answer + (c.stopDuringDialog ? " (ended meanwhile)" : ""));
        ASSERT_NE(StartWalkthrough(), nullptr);
        ASSERT_TRUE(device().IsFullscreen());
        gHookLog = HookLog();
        gHookLog.answer = c.answer;
        gHookLog.stopDuringDialog = c.stopDuringDialog;
        device().fullscreenCalls.clear();
        deviceHost.renders.clear();
        device().RequestScreenshot("");

        EXPECT_TRUE(scene->OnKeyDown(wnd::VK_F5));
        EXPECT_EQ(gHookLog.dialogs, 1);
        if (c.stopDuringDialog) {
            // The walkthrough ended while the dialog was up: its tool draws and switches nothing.
            EXPECT_EQ(device().fullscreenCalls, std::vector<bool>({false, false}));
            EXPECT_TRUE(deviceHost.renders.empty());
            EXPECT_EQ(gHookLog.volumes, std::vector<int>{0});
            app->FlushDeletes();
            continue;
        }
        EXPECT_EQ(device().fullscreenCalls, std::vector<bool>({false, true}));
        // One frame back in full screen, then the frame that writes the picture (none when the
        // dialog was cancelled).
        EXPECT_EQ(deviceHost.renders, std::vector<std::string>({"", c.answer}));
        EXPECT_EQ(gHookLog.volumes, std::vector<int>({0, gSettings->soundVolume}));
        EXPECT_TRUE(scene->IsRealtime());
        scene->StopRealtime();
        app->FlushDeletes();
    }
}

}  // namespace
}  // namespace tooltest
