// Light effects: what a definition makes of them, the light they add to the lightmaps, and
// when their coronas come to be.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/lighteffects/LightEffectsTestSupport.h"

namespace lighttest {
namespace {

// Checks light effects in three stages. Definition text goes through LoadKeys and is read back
// from the getters; Illuminate is then sampled at chosen points and compared with shares worked
// out by hand; last, lights are put in a realtime scene, where a frame has to run before a corona
// exists. Colour is set separately, after the keys are loaded and before that first frame, because
// the definitions used here leave it black.
constexpr float kDegree = 0.017453292f;

TEST(LightEffectKeys, ThePackageLampsAndTheLightTypesReadAsTheirDefinitionsSay) {
    // The angles are expected in radians although the keys give degrees. The intensity defaults to
    // 1, which is what a definition without a MaxIntensity key must yield, so those rows leave it
    // out.
    struct Case {
        const char* name;
        std::string text;
        int type;
        float inner, outer, nearDist, farDist, corona;
        bool usesAngles;
        const char* texture;
        float maxIntensity = 1.0f;
    };
    const Case cases[] = {
        {"light_garden_point", PackageDefinitionText("light_garden_point"), LightEffect::kPoint, 0, 0, 0, 72, 16,
         false, "data\\ui\\corona_garden_point.bmp", 0.55f},
        {"light_house_spot", PackageDefinitionText("light_house_spot"), LightEffect::kSpot, 25 * kDegree,
         60 * kDegree, 0, 144, 40, true, "data\\ui\\corona_house_spot.bmp", 0.5f},
        // No keys: a spot with the key defaults and the garden glow.
        {"bare", "Type=Light\n", LightEffect::kSpot, 0, 0, 0, 0, 0, false, "data\\ui\\corona_garden_point.bmp"},
        // Types without case; anything beginning with "dir" is directional; an unknown one
        // keeps the spot. Only a spot keeps its angles.
        {"point", "LightType=pOiNt\nInnerAngle=10\nOuterAngle=20\n", LightEffect::kPoint, 0, 0, 0, 0, 0, false,
         "data\\ui\\corona_garden_point.bmp"},
        {"sun", "LightType=DIRECTIONAL\nOuterAngle=20\n", LightEffect::kDirectional, 0, 0, 0, 0, 0, false,
         "data\\ui\\corona_garden_point.bmp"},
        {"odd", "LightType=lamp\nInnerAngle=10\nOuterAngle=20\n", LightEffect::kSpot, 10 * kDegree, 20 * kDegree, 0,
         0, 0, false, "data\\ui\\corona_garden_point.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightEffect light(1, 1);
        // Position and direction come from the caller, not from the keys, and must come back
        // unchanged for each type of light.
        light.LoadKeys(Definition(c.name, c.text), Vec3(10, 20, 30), Vec3(0, -1, 0));
        EXPECT_EQ(light.GetLightType(), c.type);
        EXPECT_NEAR(light.InnerAngle(), c.inner, 1e-6f);
        EXPECT_NEAR(light.OuterAngle(), c.outer, 1e-6f);
        EXPECT_EQ(light.NearDistance(), c.nearDist);
        EXPECT_EQ(light.FarDistance(), c.farDist);
        EXPECT_EQ(light.CoronaRadius(), c.corona);
        // Separate from the angles themselves: the "odd" row keeps a cone of 10 to 20 degrees for
        // its light, yet its corona does not use it.
        EXPECT_EQ(light.CoronaUsesAngles(), c.usesAngles);
        EXPECT_EQ(light.CoronaTexture(), c.texture);
        EXPECT_EQ(light.Position(), Vec3(10, 20, 30));
        EXPECT_EQ(light.Direction(), Vec3(0, -1, 0));
        // Lamps set their own colour: the package leaves it black.
        EXPECT_EQ(light.Colour(), Vec3());
        EXPECT_EQ(light.MaxIntensity(), c.maxIntensity);
    }
}

// A light at the origin, its colour (1, 0.5, 0.25) at intensity 2.
LightEffect* MakeLight(LightEffect& light, const char* type, float inner = 0, float outer = 0) {
    // Near 10 and far 110 give a falloff span of 100, so a point at distance d is (d - 10) / 100
    // of the way out. Each key needs its own line.
    const std::string text = std::string("LightType=") + type + "\nNearDist=10\nFarDist=110\nMaxIntensity=2\n" +
                             "InnerAngle=" + std::to_string(inner) + "\nOuterAngle=" + std::to_string(outer) + "\n";
    // The light sits at the origin and faces +z, so the coordinates of a sample point are also its
    // offset from the light.
    light.LoadKeys(Definition("test", text), Vec3(0, 0, 0), Vec3(0, 0, 1));
    light.SetColour(Vec3(1.0f, 0.5f, 0.25f));
    return &light;
}

TEST(LightEffectIlluminate, FallsOffFromTheNearToTheFarDistanceAndAcrossTheSpotsCone) {
    LightEffect point(1, 1), spot(2, 1), directional(3, 1);
    MakeLight(point, "Point");
    MakeLight(spot, "Spot", 20, 40);
    MakeLight(directional, "dir");
    struct Case {
        const char* what;
        const LightEffect* light;
        Vec3 at;
        float share;  // of colour x intensity
    };
    // The spot's off-axis samples lie at distance 10, the near distance, where nothing is lost to
    // distance and only the cone and the cosine count.
    const float cos10 = std::cos(10 * kDegree), sin10 = std::sin(10 * kDegree);
    const float cos30 = std::cos(30 * kDegree), sin30 = std::sin(30 * kDegree);
    // With t the part of the way out, the share is 1 - t * t: at distance 60 t is 0.5 and 0.75 is
    // left. At 105 the 0.0975 left is kept, while at 108 t = 0.98 leaves 0.0396, under the
    // cut-off, and counts as nothing. The cone fades the same way between its angles, times the
    // cosine: 30 degrees is half way from 20 to 40, giving 0.75 * 0.866 = 0.65.
    const Case cases[] = {
        {"at the light", &point, Vec3(0, 0, 0), 1.0f},
        {"at the near distance", &point, Vec3(0, 10, 0), 1.0f},
        {"half way out", &point, Vec3(0, 0, -60), 0.75f},
        {"at 0.95 of the way: 0.0975 is kept", &point, Vec3(0, 0, 105), 1.0f - 0.95f * 0.95f},
        {"beyond the cut-off at 0.05", &point, Vec3(108, 0, 0), 0.0f},
        {"exactly at the far distance", &point, Vec3(0, 110, 0), 0.0f},
        {"beyond it", &point, Vec3(500, 0, 0), 0.0f},
        {"directional lights like a point", &directional, Vec3(0, 0, -60), 0.75f},
        {"spot on its axis", &spot, Vec3(0, 0, 60), 0.75f},
        {"spot inside the inner angle: the cosine", &spot, Vec3(0, sin10 * 10, cos10 * 10), cos10},
        {"spot half way between the angles", &spot, Vec3(0, sin30 * 10, cos30 * 10), cos30 * 0.75f},
        {"spot at the outer angle", &spot, Vec3(0, std::sin(40 * kDegree) * 10, std::cos(40 * kDegree) * 10), 0.0f},
        {"spot behind", &spot, Vec3(0, 0, -5), 0.0f},
        {"spot to the side", &spot, Vec3(5, 0, 0), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 light = c.light->Illuminate(c.at);
        // The factors are colour times intensity: (1, 0.5, 0.25) * 2 = (2, 1, 0.5). A share of
        // 0.75 therefore gives (1.5, 0.75, 0.375).
        EXPECT_NEAR(light.x, 2.0f * c.share, 1e-4f);
        EXPECT_NEAR(light.y, 1.0f * c.share, 1e-4f);
        EXPECT_NEAR(light.z, 0.5f * c.share, 1e-4f);
    }
}

TEST(LightEffectIlluminate, TheBoundsHoldEveryLitPoint) {
    LightEffect light(1, 1);
    light.LoadKeys(Definition("p", "LightType=Point\nNearDist=12\nFarDist=180\n"), Vec3(100, 50, -20), Vec3(0, 0, 1));
    // The box reaches the far distance each way from the position; the near distance plays no
    // part. In x that is 100 - 180 = -80 to 100 + 180 = 280.
    const BoundingBox box = light.GetBounds();
    EXPECT_EQ(box.min, Vec3(-80, -130, -200));
    EXPECT_EQ(box.max, Vec3(280, 230, 160));
}

// Corona creation follows the settings, the time of day and the definition.
class LightCoronaTest : public LightScene {
protected:
    void SetUp() override {
        LightScene::SetUp();
        // Without this check a skipped base SetUp would be followed by work on a scene that was
        // not set up.
        if (IsSkipped()) return;
        Look(Vec3(0, 30, -100), Vec3(0, 30, 0));
        ASSERT_TRUE(scene->StartRealtime());
    }
    LightEffect* Lamp(const char* definition, const Vec3& colour) {
        auto* light = static_cast<LightEffect*>(scene->CreateEffect(definition, Vec3(0, 30, 0), Vec3(0, -1, 0), nullptr));
        // An ASSERT cannot be used in a function that returns a value, so a failed creation is
        // recorded here and null is handed back. The cast is unchecked: the definition must name a
        // light.
        EXPECT_NE(light, nullptr);
        if (light) light->SetColour(colour);
        return light;
    }
};

TEST_F(LightCoronaTest, AppearsOnTheFirstUpdateOnlyWhenCoronasAreOnAndTheTimeOfDayLightsTheLamps) {
    struct Case {
        const char* what;
        int preset;
        bool coronas;
        const char* definition;
        bool corona;
    };
    // Light factors: sunrise 0.5, morning 0, evening 0.8.
    const Case cases[] = {
        {"sunrise", 0, true, "light_garden_point", true},
        {"evening", 5, true, "light_house_spot", true},
        {"morning: no lamp light", 1, true, "light_garden_point", false},
        {"coronas off", 5, false, "light_garden_point", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preset and the switch are set before the lamp's first update, as that is when they
        // decide whether a corona is made.
        settings->SetTimeOfDay(c.preset);
        settings->coronas = c.coronas;
        LightEffect* light = Lamp(c.definition, Vec3(0.8f, 0.6f, 0.4f));
        ASSERT_NE(light, nullptr);
        // Creating the lamp and giving it a colour must not make the corona yet; the frame below
        // does.
        EXPECT_EQ(light->GetCorona(), nullptr);
        Frame();
        EXPECT_EQ(light->GetCorona() != nullptr, c.corona);
        // Takes the lamp out again so that the next case runs its frame without it.
        scene->RemoveEffect(light);
    }
}

TEST_F(LightCoronaTest, TakesTheLampsColourIntensityAndTheTimeOfDaysFactorAndItsAnglesOnlyWhenAsked) {
    settings->SetTimeOfDay(5);  // light factor 0.8
    auto* light = static_cast<LightEffect*>(scene->CreateEffect("light_house_spot", Vec3(5, 6, 7), Vec3(0, 0, 1), nullptr));
    ASSERT_NE(light, nullptr);
    // The corona's colour is this times 0.5 * 0.8 = 0.4, which gives (0.2, 0.1, 0.4).
    light->SetColour(Vec3(0.5f, 0.25f, 1.0f));
    // A spot whose corona does not fade with the angle.
    auto* plain = static_cast<LightEffect*>(app->CreateObject(kClassLightEffect));
    // This definition is written here rather than taken from the package, so the light is created
    // bare, loaded by hand and then added to the scene, which makes the frame below update it.
    plain->LoadKeys(Definition("plain", "LightType=Spot\nInnerAngle=10\nOuterAngle=20\nCoronaRadius=5\nMaxIntensity=3\n"),
                    Vec3(), Vec3(0, 0, 1));
    plain->SetColour(Vec3(1, 1, 1));
    scene->AddEffect(plain, nullptr);
    Frame();

    Corona* corona = light->GetCorona();
    ASSERT_NE(corona, nullptr);
    // The lantern's half intensity and the evening's 0.8.
    EXPECT_TRUE(corona->Colour().NearlyEqual(Vec3(0.2f, 0.1f, 0.4f), 1e-6f));
    EXPECT_EQ(corona->Position(), Vec3(5, 6, 7));
    EXPECT_EQ(corona->Direction(), Vec3(0, 0, 1));
    EXPECT_EQ(corona->Size(), 40.0f);
    // The fade starts at half its end distance, 600 / 2 = 300.
    EXPECT_EQ(corona->FadeStart(), 300.0f);
    EXPECT_EQ(corona->FadeEnd(), 600.0f);
    EXPECT_NEAR(corona->InnerAngle(), 25 * kDegree, 1e-6f);
    EXPECT_NEAR(corona->OuterAngle(), 60 * kDegree, 1e-6f);
    EXPECT_EQ(corona->GetTexture()->Name(), "data\\ui\\corona_house_spot.bmp");

    ASSERT_NE(plain->GetCorona(), nullptr);
    // Zero although the light itself has angles of 10 and 20 degrees, since its definition does
    // not ask for the corona to use them.
    EXPECT_EQ(plain->GetCorona()->InnerAngle(), 0.0f);
    EXPECT_EQ(plain->GetCorona()->OuterAngle(), 0.0f);
    // Brighter than white: the colour is kept as it is (the drawing saturates it).
    EXPECT_TRUE(plain->GetCorona()->Colour().NearlyEqual(Vec3(2.4f, 2.4f, 2.4f), 1e-6f));
    EXPECT_EQ(plain->GetCorona()->GetTexture()->Name(), "data\\ui\\corona_garden_point.bmp");
}

TEST_F(LightCoronaTest, OnceMadeStaysWhenTheSettingChangesButIsNotDrawnWhileCoronasAreOff) {
    settings->coronas = true;
    LightEffect* light = Lamp("light_garden_point", Vec3(1, 1, 1));
    // More than enough frames for the corona to be made on the first and to fade in fully.
    Frames(10);
    Corona* corona = light->GetCorona();
    ASSERT_NE(corona, nullptr);
    EXPECT_EQ(corona->Visibility(), 1.0f);

    settings->coronas = false;
    Frames(3);
    // The same pointer as before: the corona was neither dropped nor made anew while the setting
    // was off.
    EXPECT_EQ(light->GetCorona(), corona);
    RenderContext rc(view->GetCamera(), view->GetProjection());
    light->Render(rc);
    EXPECT_TRUE(gDeferredItems.empty());
    settings->coronas = true;
    // No frame runs between the two calls, so the setting must take effect at drawing time and not
    // only in the update.
    light->Render(rc);
    EXPECT_EQ(gDeferredItems.size(), 1u);
    // Nothing here draws the queued item, so it is thrown away rather than left in the shared
    // list, whose size the tests count.
    DiscardDeferredItems();
}

}  // namespace
}  // namespace lighttest
