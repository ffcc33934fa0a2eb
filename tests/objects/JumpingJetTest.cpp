// The jumping jet: its flight against the stepped formula, the arc it builds from the package's
// nozzle, the rings of water in the walkthrough with the landing effects that follow them, the
// on/off timer and start delay, its keys, its property table, the scale tool and picking.

#include <cmath>
#include <string>
#include <vector>

#include "app/PropPanel.h"
#include "app/SceneQueries.h"
#include "tests/objects/WaterFeatureTestSupport.h"

namespace watertest {
namespace {

class JumpingJetTest : public WaterFeatureFixture {
protected:
    // Frames of `dt` seconds on the program clock until `seconds` have passed.
    void Run(JumpingJet* jet, float seconds, float dt = 0.01f) {
        const float end = gTime + seconds;
        while (gTime < end) {
            gTime += dt;
            gFrameTime = dt;
            jet->Update();
        }
    }
    static int WetRings(const JumpingJet* jet) {
        int wet = 0;
        for (std::uint8_t r : jet->RingWater()) wet += r ? 1 : 0;
        return wet;
    }
    static Effect* Resolved(const ObjectHandle& h) { return static_cast<Effect*>(h.Resolve()); }
};

// Step k of the flight lies at start + k·dt·v0 minus the gravity of the steps before it:
// the first two steps fly at the launch velocity, each later one 9.6 slower upward.
TEST(JumpingJetFlight, PointsFollowTheSteppedFormula) {
    struct Case {
        Vec3 start, velocity;
        int hitAfter;  // 0: never
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 173.2f, 100}, 0},
        {{10, 5, -3}, {50, 20, 0}, 0},
        {{0, 0, 0}, {0, 100, 173.2f}, 40},
    };
    for (const Case& c : cases) {
        std::vector<Vec3> points;
        bool landed = false;
        int calls = 0;
        const auto hit = [&](const Vec3& from, const Vec3& to, Vec3& out) {
            ++calls;
            if (c.hitAfter == 0 || calls < c.hitAfter) return false;
            out = (from + to) * 0.5f;
            return true;
        };
        const auto inside = [](const Vec3& p) { return p.y > -1000.0f; };
        const int steps = JumpingJet::FlyArc(c.start, c.velocity, hit, inside, points, landed);
        ASSERT_GE(points.size(), 3u);
        EXPECT_EQ(points[0], c.start);
        const size_t flown = landed ? points.size() - 1 : points.size();
        for (size_t k = 1; k < flown; ++k) {
            const float kf = static_cast<float>(k);
            const float dt = JumpingJet::kStepSeconds;
            const Vec3 expected(c.start.x + kf * dt * c.velocity.x,
                                c.start.y + kf * dt * c.velocity.y - dt * 9.6f * (kf - 1.0f) * (kf - 2.0f) * 0.5f,
                                c.start.z + kf * dt * c.velocity.z);
            ASSERT_NEAR(points[k].x, expected.x, 1e-2f) << k;
            ASSERT_NEAR(points[k].y, expected.y, 2e-2f) << k;
            ASSERT_NEAR(points[k].z, expected.z, 1e-2f) << k;
        }
        // No two neighbouring points coincide: the tube has a direction at every ring.
        for (size_t k = 1; k < points.size(); ++k) EXPECT_GT(points[k].DistanceSquared(points[k - 1]), 0.0f) << k;
        if (c.hitAfter) {
            EXPECT_TRUE(landed);
            EXPECT_EQ(steps, c.hitAfter);
            EXPECT_EQ(points.size(), static_cast<size_t>(c.hitAfter) + 1);
        }
    }
}

TEST(JumpingJetFlight, AFlightThatNeverLandsEndsAfterTheLastStepOrOutsideTheBox) {
    std::vector<Vec3> points;
    bool landed = true;
    const auto never = [](const Vec3&, const Vec3&, Vec3&) { return false; };
    int steps = JumpingJet::FlyArc(Vec3(), Vec3(0, 0, 1), never, [](const Vec3&) { return true; }, points, landed);
    EXPECT_EQ(steps, JumpingJet::kMaxSteps);
    EXPECT_EQ(points.size(), static_cast<size_t>(JumpingJet::kMaxSteps) + 1);
    EXPECT_FALSE(landed);
    steps = JumpingJet::FlyArc(Vec3(), Vec3(0, 0, 400), never, [](const Vec3& p) { return p.z < 100.0f; }, points, landed);
    EXPECT_EQ(points.size(), 10u);  // z = 0, 10, ..., 90; the step to 100 leaves the box
    EXPECT_EQ(steps, 10);
    EXPECT_FALSE(landed);
}

TEST_F(JumpingJetTest, TheNozzleAtSixtyDegreesArcsUpAndLandsOnTheGround) {
    JumpingJet* jet = AddJet(kLot);
    ASSERT_NE(jet->ArcMesh(), nullptr);
    const std::vector<Vec3>& arc = jet->ArcPoints();
    ASSERT_GT(arc.size(), 10u);
    float top = arc.front().y;
    for (const Vec3& p : arc) top = std::max(top, p.y);
    // Launched at 200 units a second, 60 degrees up: about 39 above the nozzle.
    EXPECT_GT(top, arc.front().y + 30.0f);
    EXPECT_NEAR(arc.back().y, 0.0f, 0.5f);
    EXPECT_GT(arc.back().z, arc.front().z + 50.0f);
    EXPECT_NEAR(arc.back().x, kLot.x, 1e-3f);
    EXPECT_EQ(jet->RingCount(), static_cast<int>(arc.size()));
    // The time to fall back from the nozzle's height, give or take the stepping.
    const float vy = 200.0f * std::sin(60.0f * 0.017453292f);
    const float h = arc.front().y;
    EXPECT_NEAR(jet->TravelTime(), (vy + std::sqrt(vy * vy + 2.0f * 384.0f * h)) / 384.0f, 0.1f);
    EXPECT_EQ(jet->ArcMesh()->GetVertexCount(), jet->RingCount() * 5);
    EXPECT_EQ(jet->ArcMesh()->GetMaterial().GetShader(), 9);
    for (const MeshVertex& v : jet->ArcMesh()->CopyVertices()) ASSERT_TRUE(IsFiniteVec3(v.position));
    // The marker shows a copy of the tube with colours of its own.
    ModelNode* node = jet->GetModel()->FindNode("fx_jet");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Meshes().size(), 1u);
    EXPECT_NE(node->Meshes()[0]->GetColourBuffer(), nullptr);
    EXPECT_EQ(node->Meshes()[0]->GetVertexCount(), jet->ArcMesh()->GetVertexCount());
    EXPECT_FALSE(node->GetFlags() & (ModelNode::kCastsShadows | ModelNode::kReceivesLighting));
    // Outside the walkthrough: no effects.
    EXPECT_TRUE(EffectsOf(jet).empty());
    EXPECT_TRUE(jet->HasFlag(Object::kFlagLightmapOdd));
    EXPECT_FALSE(jet->HasFlag(Object::kFlagLightmapEven));
}

TEST_F(JumpingJetTest, NoArcWithoutAUsableMarkerOrALaunchSpeed) {
    struct Case {
        const char* model;
        float flow;
    };
    for (const Case& c : {Case{kNoJet, 50}, Case{kShortJet, 50}, Case{kJet, 0}}) {
        auto* jet = Make<JumpingJet>();
        jet->Place(c.model, kLot, Vec3(), Vec3(60, 0, 0), 0.0f, false, true);
        jet->SetProperty(JumpingJet::kPropIdFlowRate, std::to_string(c.flow), nullptr);
        scene->AddObject(jet, true);
        jet->Rebuild();
        EXPECT_EQ(jet->ArcMesh(), nullptr) << c.model;
        EXPECT_EQ(jet->RingCount(), 0) << c.model;
        EXPECT_FLOAT_EQ(jet->TravelTime(), 0.0f) << c.model;
    }
    StartRealtime();
    Run(All<JumpingJet>().front(), 0.2f);
}

// Water enters one ring per 0.025 s at the nozzle; only when it reaches the last ring do the
// splash, its sound and the ripple run; when the jet stops, the last water leaves the arc
// travelTime later and they stop again.
TEST_F(JumpingJetTest, RingsFillAtFortyASecondAndGateTheLandingEffects) {
    JumpingJet* jet = AddJet(kLot, 60.0f, /*on*/ 2.0f, /*off*/ 1.5f);
    StartRealtime();
    ASSERT_GT(jet->RingCount(), 10);
    EXPECT_EQ(WetRings(jet), 0);
    Effect* splash = Resolved(jet->SplashEffect());
    auto* sound = static_cast<SoundEffect*>(Resolved(jet->SplashSound()));
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(jet->SplashRipple().Resolve(), nullptr);  // ground, not water

    Run(jet, 0.1f);
    EXPECT_NEAR(WetRings(jet), 4, 1);
    EXPECT_EQ(jet->RingWater().back(), 0xFF);
    EXPECT_EQ(jet->RingWater().front(), 0);
    EXPECT_FALSE(splash->IsEnabled());
    EXPECT_EQ(sound->Volume(), 0);

    Run(jet, jet->TravelTime());
    EXPECT_EQ(WetRings(jet), jet->RingCount());
    EXPECT_TRUE(splash->IsEnabled());
    EXPECT_EQ(sound->Volume(), 100);

    // The on time runs out at 2 s: the nozzle end dries first, the landing still runs.
    Run(jet, 2.0f - 0.1f - jet->TravelTime() + 0.1f);
    EXPECT_FALSE(jet->Running());
    EXPECT_EQ(jet->RingWater().back(), 0);
    EXPECT_TRUE(splash->IsEnabled());
    Run(jet, jet->TravelTime() + 0.05f);
    EXPECT_EQ(WetRings(jet), 0);
    EXPECT_FALSE(splash->IsEnabled());
    EXPECT_EQ(sound->Volume(), 0);
    // After the 1.5 s pause it runs again.
    Run(jet, 1.5f);
    EXPECT_TRUE(jet->Running());
    EXPECT_GT(WetRings(jet), 0);
}

TEST_F(JumpingJetTest, OnOffTimesOfZeroNeverSwitch) {
    struct Case {
        float on, off;
        bool runningAfter;
    };
    for (const Case& c : {Case{3, 0, true}, Case{0, 1, false}}) {
        JumpingJet* jet = AddJet(kLot, 60.0f, c.on, c.off);
        StartRealtime();
        Run(jet, 6.0f, 0.05f);
        EXPECT_EQ(jet->Running(), c.runningAfter) << c.on << " " << c.off;
        scene->StopRealtime();
        scene->DeleteObject(jet, true);
    }
}

TEST_F(JumpingJetTest, AStartDelayKeepsTheArcDryUntilItHasPassed) {
    JumpingJet* jet = AddJet(kLot, 60.0f, 0.0f, 0.0f, /*delay*/ 2.0f);
    StartRealtime();
    Run(jet, 1.9f);
    EXPECT_EQ(WetRings(jet), 0);
    Run(jet, 0.2f);
    EXPECT_GT(WetRings(jet), 0);
    ASSERT_NE(Resolved(jet->SplashEffect()), nullptr);
    EXPECT_FALSE(Resolved(jet->SplashEffect())->IsEnabled());
    Run(jet, jet->TravelTime());
    EXPECT_TRUE(Resolved(jet->SplashEffect())->IsEnabled());
}

// A delay far below zero (a hand-edited file) means water that started long ago: the arc is
// full at once, the rings advancing at most the arc's length a frame however far behind.
TEST_F(JumpingJetTest, AHugeNegativeStartDelayFillsTheArcAtOnce) {
    AddJet(kLot, 60.0f);
    std::string text = SceneText(*scene);
    const size_t at = text.find("StartDelay=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "StartDelay=-1e30");
    ASSERT_TRUE(OpenText(text));
    JumpingJet* jet = All<JumpingJet>().front();
    StartRealtime();
    Run(jet, 0.05f);
    EXPECT_EQ(WetRings(jet), jet->RingCount());
    ASSERT_NE(Resolved(jet->SplashEffect()), nullptr);
    EXPECT_TRUE(Resolved(jet->SplashEffect())->IsEnabled());
}

TEST_F(JumpingJetTest, KeysReadBackAndTheArcIsBuiltFromThem) {
    JumpingJet* jet = AddJet(kLot + Vec3(40, 0, 60), 45.0f, 4.0f, 2.0f, 0.5f, 75.0f);
    const float travel = jet->TravelTime();
    const std::string text = SceneText(*scene);
    for (const char* key : {"OnTime=4.000000", "OffTime=2.000000", "StartDelay=0.500000", "FlowRate=75.000000"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    const std::vector<JumpingJet*> read = All<JumpingJet>();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FLOAT_EQ(read[0]->TravelTime(), travel);
    ASSERT_NE(read[0]->ArcMesh(), nullptr);
}

TEST_F(JumpingJetTest, APondlessSceneWithAFountainAndAJetReadsBackToTheSameText) {
    Fountain* f = AddFountain(kBell, kLot + Vec3(-60, 0, 30));
    f->SetFlowRate(100);
    f->SetSoundVolume(35);
    AddJet(kLot + Vec3(50, 0, -20), 70.0f, 4.0f, 2.0f, 1.0f, 90.0f);
    const std::string text = SceneText(*scene);
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    EXPECT_EQ(All<Fountain>().size(), 1u);
    EXPECT_EQ(All<JumpingJet>().size(), 1u);
}

// Values a hand-edited file may hold: none may reach a vertex, a particle or the timer as a
// NaN, and none may crash the build or the walkthrough.
TEST_F(JumpingJetTest, FaultyValuesInAFileGiveNoNaN) {
    AddFountain(kBell, kLot + Vec3(-60, 0, 30));
    AddJet(kLot + Vec3(50, 0, -20), 60.0f, 1.0f, 1.0f, 0.0f, 50.0f);
    const std::string good = SceneText(*scene);
    struct Case {
        const char* key;  // replaced in both objects where both have it
        const char* value;
    };
    const Case cases[] = {{"FlowRate", "nan"},      {"FlowRate", "inf"},   {"FlowRate", "-inf"}, {"FlowRate", "1e38"},
                          {"FlowRate", "-50"},      {"Transparency", "nan"}, {"SpraySize", "inf"}, {"SprayDensity", "1e38"},
                          {"OnTime", "nan"},        {"OffTime", "-inf"},   {"StartDelay", "nan"}, {"StartDelay", "-4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string text = good;
        for (size_t at = text.find(std::string(c.key) + "="); at != std::string::npos;
             at = text.find(std::string(c.key) + "=", at + 1)) {
            const size_t end = text.find('\n', at);
            text.replace(at, end - at, std::string(c.key) + "=" + c.value);
        }
        ASSERT_TRUE(OpenText(text));
        ASSERT_EQ(All<Fountain>().size(), 1u);
        ASSERT_EQ(All<JumpingJet>().size(), 1u);
        StartRealtime();
        JumpingJet* jet = All<JumpingJet>().front();
        Run(jet, 0.5f, 0.05f);
        RenderFrame();
        for (Object* o : {static_cast<Object*>(All<Fountain>().front()), static_cast<Object*>(jet)}) {
            std::vector<Mesh*> meshes;
            static_cast<Accessory*>(o)->GetModel()->GetMeshes(meshes);
            for (Mesh* mesh : meshes) {
                for (const MeshVertex& v : mesh->CopyVertices()) {
                    ASSERT_TRUE(IsFiniteVec3(v.position) && IsFiniteVec3(v.normal)) << o->GetClassName();
                }
            }
            for (Effect* e : EffectsOf(o)) {
                if (!e->IsKindOf(kClassParticleEmitter)) continue;
                auto* p = static_cast<ParticleEmitter*>(e);
                ASSERT_TRUE(IsFiniteVec3(p->BaseVelocity()) && std::isfinite(p->MaxSize()) && std::isfinite(p->Alpha()));
            }
        }
        EXPECT_TRUE(std::isfinite(jet->TravelTime()));
        scene->StopRealtime();
    }
}

TEST_F(JumpingJetTest, PropertiesReachTheAngleElevationAndTimingAndShowTheTravelTime) {
    const PropList& table = JumpingJet::PropertyTable();
    ASSERT_FALSE(table.Empty());
    EXPECT_EQ(table[0].id, JumpingJet::kPropIdTitle);
    EXPECT_EQ(table[0].value, "Add Jumping Jet");
    std::vector<int> own;
    for (int i = 1; i < table.Size(); ++i) {
        EXPECT_NE(table[i].id, Accessory::kPropIdModel);
        EXPECT_NE(table[i].id, Accessory::kPropIdAlignToTerrain);
        if (table[i].id >= 15 || table[i].id == Accessory::kPropIdElevation) own.push_back(table[i].id);
    }
    EXPECT_EQ(own, (std::vector<int>{15, 6, 20, 17, 18, 19}));

    JumpingJet* jet = AddJet(kLot);
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {Case{15, "50"}, Case{16, "12"}, Case{17, "1.5"}, Case{18, "3"}, Case{19, "2.25"}, Case{20, "80"}}) {
        jet->SetProperty(c.id, c.text, nullptr);
        EXPECT_TRUE(jet->RebuildPending()) << c.id;
        std::string back;
        jet->GetProperty(c.id, back, nullptr);
        EXPECT_FLOAT_EQ(std::stof(back), std::stof(c.text)) << c.id;
    }
    EXPECT_FLOAT_EQ(jet->Angles().x, 50.0f);
    EXPECT_FLOAT_EQ(jet->Elevation(), 12.0f);
    std::string six;
    jet->GetProperty(Accessory::kPropIdElevation, six, nullptr);
    EXPECT_FLOAT_EQ(std::stof(six), 12.0f);
    jet->Update();
    std::string travel;
    jet->GetProperty(JumpingJet::kPropIdTravelTime, travel, nullptr);
    EXPECT_FLOAT_EQ(std::stof(travel), jet->TravelTime());
    PropList props;
    jet->GetProps(props);
    EXPECT_EQ(props[0].value, "Edit Jumping Jet");
    EXPECT_EQ(props[props.Size() - 1].id, JumpingJet::kPropIdTravelTime);
    EXPECT_EQ(props[props.Size() - 1].type, kPropStatic);
}

TEST_F(JumpingJetTest, TheScaleToolMovesTheJetButNeverResizesIt) {
    JumpingJet* jet = AddJet(kLot + Vec3(30, 0, 0));
    const Vec3 size = jet->Size();
    jet->Scale(*jet->GetMatrix(), kLot, kLot + Vec3(30, 0, 0), Vec3(1, 1, 1), Vec3(1, 1, 1));
    EXPECT_EQ(jet->Size(), size);
    EXPECT_FLOAT_EQ(jet->Pos().x, kLot.x + 60.0f);
    EXPECT_TRUE(jet->RebuildPending());
}

// Rays (ground probes, sprays, other jets) pass through the jet: only a screen pick can take it.
TEST_F(JumpingJetTest, RaysPassThroughTheJet) {
    JumpingJet* jet = AddJet(kLot);
    Object* hit = nullptr;
    Vec3 point;
    RaycastScene(kLot + Vec3(0, 40, 0), kLot + Vec3(0, -40, 0), &point, nullptr, &hit, nullptr, nullptr, 0, 0);
    EXPECT_NE(hit, jet);
    EXPECT_NEAR(point.y, 0.0f, 0.5f);
}

}  // namespace
}  // namespace watertest
