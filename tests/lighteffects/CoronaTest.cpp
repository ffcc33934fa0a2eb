// Coronas: the occlusion test and its cadence, the fade in and out, the fade with distance and
// angle, and the colour they are drawn with.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/lighteffects/LightEffectsTestSupport.h"

namespace lighttest {
namespace {

// Drives coronas by hand, without a running scene. A test places the eye with Look, advances the
// shared clock gTime by one frame and calls Update, in that order, then reads IsVisible,
// Visibility or AlphaFrom. The fixture's wall decides whether the lamp can be seen. The last test
// renders a fully faded-in corona on the hardware device and reads its pixels back.
constexpr float kDegree = 0.017453292f;
const Vec3 kLamp(0, 30, 0);
// The wall stands between kBlocked and the lamp, and not between kClear and the lamp.
const Vec3 kClear(0, 40, -100);
// The line from here to the lamp is at x = 32, y = 34 where z = -40, inside the wall's 20 to 70 by
// 0 to 60. The line from kClear stays at x = 0 and passes beside it.
const Vec3 kBlocked(80, 40, -100);

class CoronaTest : public LightScene {
protected:
    void SetUp() override {
        LightScene::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the wall is added.
        if (IsSkipped()) return;
        wall = AddWall(Vec3(20, 0, -40), Vec3(70, 60, -35));
    }
    std::unique_ptr<Corona> Make(Object* excluded = nullptr, float fadeDistance = Corona::kNoFade, float inner = 0,
                                 float outer = 0) {
        return std::make_unique<Corona>(std::string("data\\ui\\") + kWhiteCorona, kLamp, Vec3(0, 0, -1), inner, outer,
                                        10.0f, fadeDistance, Vec3(1, 1, 1), excluded);
    }
    // One frame of the corona alone.
    static void Step(Corona& corona) {
        // Moves the clock for one corona only. Tests with two coronas advance it themselves, or
        // each would see two frames pass.
        gTime += kFrameTime;
        corona.Update();
    }
    // Moves the wall out of every line of sight (or back).
    void WallAway(bool away) {
        // The near box must stay the same as the one given in SetUp, since the table and kBlocked
        // rely on it.
        wall->box = away ? BoundingBox(Vec3(5000, 0, 5000), Vec3(5010, 10, 5010)) : BoundingBox(Vec3(20, 0, -40), Vec3(70, 60, -35));
    }

    TestWall* wall = nullptr;
};

TEST_F(CoronaTest, TestsTheViewAtMostEveryTenthOfASecondOnceTheEyeMovedAndFadesInAnEighthOfASecond) {
    struct Row {
        const char* what;
        Vec3 eye;
        bool wallAway;
        bool visible;
        float visibility;  // each frame is 1/32 s: a quarter of a full fade
    };
    // The rows form one timeline. The first test falls on frame 1, and frame 6 tests again as the
    // eye has moved and 5/32 s have passed. Frames 8 and 9 come 0.0625 and 0.094 s after that, too
    // soon; frame 10 comes after 0.125 s and tests. Frame 14 is likewise four frames after frame
    // 10. Adding or moving a row shifts every later expectation.
    const Row rows[] = {
        {"first frame: the test runs at once", kClear, false, true, 0.25f},
        {"fading in", kClear, false, true, 0.5f},
        {"fading in", kClear, false, true, 0.75f},
        {"in full", kClear, false, true, 1.0f},
        {"stays full", kClear, false, true, 1.0f},
        {"the view to it is blocked", kBlocked, false, false, 0.75f},
        {"fading out", kBlocked, false, false, 0.5f},
        {"the eye moves back within the tenth of a second: no test yet", kClear, false, false, 0.25f},
        {"still within it", kClear, false, false, 0.0f},
        {"a tenth of a second after the last test it sees the lamp again", kClear, false, true, 0.25f},
        {"blocked, but not yet tested", kBlocked, false, true, 0.5f},
        {"not yet tested", kBlocked, false, true, 0.75f},
        {"not yet tested", kBlocked, false, true, 1.0f},
        {"tested: blocked", kBlocked, false, false, 0.75f},
        {"fading out", kBlocked, false, false, 0.5f},
        {"fading out", kBlocked, false, false, 0.25f},
        {"faded out", kBlocked, false, false, 0.0f},
        {"stays out", kBlocked, false, false, 0.0f},
        {"the wall goes but the eye stands still: no test", kBlocked, true, false, 0.0f},
        {"the eye moves less than a unit: no test", kBlocked + Vec3(0.9f, 0, 0), true, false, 0.0f},
        {"more than a unit from the last test's eye: tested", kBlocked + Vec3(1.1f, 0, 0), true, true, 0.25f},
    };
    std::unique_ptr<Corona> corona = Make();
    EXPECT_FALSE(corona->IsVisible());
    EXPECT_EQ(corona->Visibility(), 0.0f);
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(++frame) + ": " + row.what);
        // Wall and eye are put in place before the step, so that this frame's Update already works
        // with them.
        WallAway(row.wallAway);
        Look(row.eye, kLamp);
        Step(*corona);
        EXPECT_EQ(corona->IsVisible(), row.visible);
        EXPECT_FLOAT_EQ(corona->Visibility(), row.visibility);
    }
}

TEST_F(CoronaTest, TheObjectCarryingTheLightNeverHidesIt) {
    std::unique_ptr<Corona> carried = Make(wall);
    // The control: it shows that the wall does block this view, so the first corona is seen only
    // because the wall is excluded.
    std::unique_ptr<Corona> other = Make();
    Look(kBlocked, kLamp);
    // Four frames at a quarter each bring the visibility from 0 to exactly 1.
    for (int i = 0; i < 4; ++i) {
        gTime += kFrameTime;
        carried->Update();
        other->Update();
    }
    EXPECT_TRUE(carried->IsVisible());
    EXPECT_EQ(carried->Visibility(), 1.0f);
    EXPECT_FALSE(other->IsVisible());
}

TEST_F(CoronaTest, FadesFromHalfItsFadeDistanceOutAndWithTheAngleToTheSpotsAxis) {
    std::unique_ptr<Corona> spot = Make(nullptr, 600.0f, 25 * kDegree, 60 * kDegree);
    std::unique_ptr<Corona> plain = Make();
    WallAway(true);
    Look(kClear, kLamp);
    for (int i = 0; i < 4; ++i) {
        gTime += kFrameTime;
        spot->Update();
        plain->Update();
    }
    // AlphaFrom includes the visibility, so the shares below hold only once it is full.
    ASSERT_EQ(spot->Visibility(), 1.0f);
    // The spot's axis is -z from the lamp.
    auto at = [](float degrees, float distance) {
        return kLamp + Vec3(std::sin(degrees * kDegree), 0, -std::cos(degrees * kDegree)) * distance;
    };
    struct Case {
        const char* what;
        Vec3 eye;
        float spotAlpha;
    };
    // The distance fade runs from 300 to 600: at 450 it leaves 1 - 150/300 = 0.5. The angle fade
    // is squared: 42.5 degrees is t = 17.5/35 = 0.5 of the way from 25 to 60, leaving 1 - t * t =
    // 0.75. Together they multiply to 0.375.
    const Case cases[] = {
        {"near, on the axis", at(0, 100), 1.0f},
        {"at the fade start", at(0, 300), 1.0f},
        {"half way through the distance fade", at(0, 450), 0.5f},
        {"at the fade end", at(0, 600), 0.0f},
        {"beyond it", at(0, 1000), 0.0f},
        {"within the inner angle", at(20, 100), 1.0f},
        {"half way between the angles", at(42.5f, 100), 0.75f},
        {"both fades", at(42.5f, 450), 0.375f},
        {"at the outer angle", at(60, 100), 0.0f},
        {"behind the lamp", at(180, 100), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(spot->AlphaFrom(c.eye), c.spotAlpha, 1e-4f);
        // Without a fade distance or angles only the visibility counts.
        EXPECT_EQ(plain->AlphaFrom(c.eye), 1.0f);
    }
}

// The software renderer draws no coronas: the colour is seen on the hardware device.
class HardwareCoronaTest : public HardwareLightScene {};

TEST_F(HardwareCoronaTest, DrawsAfterTheSceneAddedToTheFrameItsColourSaturatingRatherThanWrapping) {
    Look(kClear, kLamp);
    auto corona = std::make_unique<Corona>(std::string("data\\ui\\") + kWhiteCorona, kLamp, Vec3(0, 0, -1), 0.0f, 0.0f,
                                           10.0f, Corona::kNoFade, Vec3(2.0f, 0.6f, 0.1f), nullptr);
    for (int i = 0; i < 4; ++i) {
        gTime += kFrameTime;
        corona->Update();
    }
    ASSERT_EQ(corona->Visibility(), 1.0f);
    const wnd::POINT centre = ScreenOf(kLamp);
    // An ASSERT inside the lambda leaves only the lambda; it still guards the access to the first
    // item.
    const img::Image picture = Picture([&](RenderContext& rc) {
        corona->Render(rc);
        // One deferred item, drawn after every farther transparent one.
        ASSERT_EQ(gDeferredItems.size(), 1u);
        EXPECT_EQ(gDeferredItems[0]->distance, 0.0f);
    });
    Keep(picture, "corona_colour");
    const std::uint32_t pixel = picture.At(centre.x, centre.y);
    // Red is 2.0 * 255 = 510, which would wrap to 254 but must stop at 255. Green is 0.6 * 255 =
    // 153 and blue 25.5, hence the tolerance of 2.
    EXPECT_EQ((pixel >> 16) & 0xFF, 255u) << std::hex << pixel;
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 153, 2) << std::hex << pixel;
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 25, 2) << std::hex << pixel;
    // 10 pixels each way from the centre: inside the square, then black beyond it.
    EXPECT_EQ((picture.At(centre.x + 8, centre.y) >> 16) & 0xFF, 255u);
    EXPECT_EQ(picture.At(centre.x + 13, centre.y) & 0xFFFFFFu, 0u);
}

}  // namespace
}  // namespace lighttest
