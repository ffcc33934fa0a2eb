// Particle emitters: the package's spray definitions, emission on the shared seeded generator,
// the bounded particle records, the particle step and the frame sequence, and drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/math/Random.h"
#include "tests/lighteffects/LightEffectsTestSupport.h"

namespace lighttest {
namespace {

class ParticleTest : public LightScene {
protected:
    // An emitter at (100, 0, 0) made from the keys, not yet in any list.
    ParticleEmitter* Emitter(const std::string& keys, const Vec3& direction = Vec3(1, 1, 1)) {
        auto* emitter = static_cast<ParticleEmitter*>(app->CreateObject(kClassParticleEmitter));
        emitter->LoadKeys(Definition("test", keys), Vec3(100, 0, 0), direction);
        return emitter;
    }
    // One frame of the emitter alone.
    static void Step(ParticleEmitter& emitter, float dt = kFrameTime) {
        gFrameTime = dt;
        gTime += dt;
        emitter.UpdateEffect();
    }
    static std::vector<std::string> FrameNames(const ParticleEmitter& emitter) {
        std::vector<std::string> names;
        for (const ResourceRef& t : emitter.Textures()) names.push_back(t.As<Texture>()->Name());
        return names;
    }
};

TEST_F(ParticleTest, ThePackageSpraysAreMadeByTheLibraryWithTheirFramesAndRates) {
    struct Case {
        const char* name;
        int maxParticles;
        float perSecond;
        Vec3 velocity;  // "Vel" times the direction (1, 2, -1)
        const char* frames;
    };
    const Case cases[] = {
        {"fountain_spray_sm", 8, 15, Vec3(6, 24, -6), "spray"},
        {"waterfall_spray_sm", 10, 15, Vec3(8, 20, -8), "spray"},
        {"jumpingjet_splash", 12, 30, Vec3(4, 16, -4), "splash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Effect* effect = scene->CreateEffect(c.name, Vec3(10, 20, 30), Vec3(1, 2, -1), nullptr);
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(effect->IsKindOf(kClassParticleEmitter));
        EXPECT_STREQ(effect->GetClassName(), "ParticleEmitter");
        const auto* emitter = static_cast<ParticleEmitter*>(effect);
        EXPECT_EQ(emitter->MaxParticles(), c.maxParticles);
        EXPECT_FLOAT_EQ(emitter->EmitInterval(), 1.0f / c.perSecond);
        EXPECT_FLOAT_EQ(emitter->FrameInterval(), 0.1f);
        EXPECT_EQ(emitter->BaseVelocity(), c.velocity);
        EXPECT_EQ(emitter->Acceleration(), Vec3(0, -384, 0));
        EXPECT_EQ(emitter->Position(), Vec3(10, 20, 30));
        EXPECT_EQ(emitter->Alpha(), 0.5f);
        EXPECT_EQ(emitter->MinSize(), 2.0f);
        EXPECT_EQ(emitter->MaxSize(), 4.0f);
        EXPECT_NEAR(emitter->MaxDeltaH(), 3.1415927f, 1e-5f);
        std::vector<std::string> expected;
        for (int i = 0; i < 6; ++i) expected.push_back(std::string("data\\effect\\") + c.frames + "0" + std::to_string(i) + ".tga");
        EXPECT_EQ(FrameNames(*emitter), expected);
        for (const ResourceRef& t : emitter->Textures()) EXPECT_TRUE(t.As<Texture>()->Flags() & Texture::kLoaded);
    }
    // The package's other definitions are lights and sounds.
    const EffectLibrary& library = scene->Effects().Library();
    for (const char* name : kPackageDefinitions) {
        const EffectDefinition* d = library.Find(name);
        ASSERT_NE(d, nullptr) << name;
        ASSERT_NE(d->keys.Find("Type"), nullptr) << name;
        const std::string type = d->keys.Find("Type")->value;
        EXPECT_TRUE(type == "Particle" || type == "Light" || type == "Sound") << name;
        EXPECT_EQ(type == "Light", std::string(name).rfind("light_", 0) == 0) << name;
        EXPECT_EQ(type == "Sound", std::string(name).rfind("sound_", 0) == 0) << name;
    }
}

TEST_F(ParticleTest, EmitsOnTheSharedSeededGeneratorDrawingItsValuesInOrder) {
    const std::string keys =
        "Vel=0,10,20\nAccel=0,-20,0\nMaxDeltaH=30\nMaxDeltaP=10\nMinSize=2\nMaxSize=4\nMinSizeVel=1\nMaxSizeVel=3\n"
        "MinAngleVel=45\nMaxAngleVel=90\nMinLife=0.5\nMaxLife=1.5\nParticlesSec=10\nMaxParticles=4\n";
    for (std::uint32_t seed : {1u, 77u, 0xC0FFEEu}) {
        SCOPED_TRACE(seed);
        ParticleEmitter* emitter = nullptr;
        {
            RandomSeedScope scope(seed);
            emitter = Emitter(keys);
            // Updates before the first emission draw nothing.
            for (int i = 0; i < 8 && emitter->LiveCount() == 0; ++i) Step(*emitter);
        }
        // The same draws, in the same order, from the same seed.
        RandomSeedScope scope(seed);
        RandomFloat(0.0f, 1.0f);  // the emission clock's head start, drawn at creation
        const float life = RandomFloat(0.5f, 1.5f);
        Vec3 velocity;
        RandomizeDirection(velocity, Vec3(0, 10, 20), 30 * 0.017453292f, 10 * 0.017453292f);
        const float size = RandomFloat(2, 4);
        const float sizeVelocity = RandomFloat(1, 3);
        const float angleVelocity = RandomFloat(45 * 0.017453292f, 90 * 0.017453292f);
        RandomFloat(0, 360);  // drawn for a spinning particle, not used
        const float offset = RandomFloat(0.0f, 0.05f);

        EXPECT_FLOAT_EQ(emitter->LastEmitTime(), gTime);
        ASSERT_EQ(emitter->LiveCount(), 1u);
        const Particle& p = emitter->LiveParticle(0);
        EXPECT_FLOAT_EQ(p.deathTime, gTime + life);
        EXPECT_TRUE(p.velocity.NearlyEqual(velocity, 1e-5f));
        EXPECT_TRUE(p.position.NearlyEqual(Vec3(100, 0, 0) + velocity * offset, 1e-4f));
        EXPECT_EQ(p.acceleration, Vec3(0, -20, 0));
        EXPECT_FLOAT_EQ(p.size, size);
        EXPECT_FLOAT_EQ(p.sizeVelocity, sizeVelocity);
        EXPECT_FLOAT_EQ(p.angleVelocity, angleVelocity);
        EXPECT_EQ(p.angle, 0.0f);
        EXPECT_EQ(p.alpha, 1.0f);
        EXPECT_FLOAT_EQ(p.alphaVelocity, -1.0f / life);
        EXPECT_EQ(p.frame, 0);
        app->DeleteNow(emitter);
    }
}

TEST_F(ParticleTest, KeepsAtMostItsLimitOfRecordsAndReusesTheDeadOnes) {
    struct Case {
        const char* what;
        std::string keys;
        int frames;
        std::size_t live, free, records;
    };
    const Case cases[] = {
        // The key's default: formerly a particle was taken from an empty list.
        {"a limit of 0 emits nothing", "ParticlesSec=1000\nMinLife=5\nMaxLife=5\n", 40, 0, 0, 0},
        {"no keys at all emit nothing", "", 40, 0, 0, 0},
        {"one particle per update however high the rate", "ParticlesSec=1000\nMaxParticles=50\nMinLife=5\nMaxLife=5\n", 20,
         20, 0, 20},
        {"at the limit the oldest is replaced", "ParticlesSec=1000\nMaxParticles=3\nMinLife=5\nMaxLife=5\n", 20, 3, 0, 3},
        {"a life of 0 ends at the next update; its record is reused", "ParticlesSec=1000\nMaxParticles=5\n", 20, 1, 0, 1},
        // Every fourth frame at 32 frames a second: 16 in two seconds, wherever the clock started.
        {"ten a second", "ParticlesSec=10\nMaxParticles=50\nMinLife=5\nMaxLife=5\n", 64, 16, 0, 16},
        // Lives of 0.2 s: a particle lives 7 frames (it dies once the clock is past its death), so
        // seven records serve the whole stream.
        {"the dead are reused", "ParticlesSec=1000\nMaxParticles=20\nMinLife=0.2\nMaxLife=0.2\n", 30, 7, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleEmitter* emitter = Emitter(c.keys);
        float lastEmission = 0.0f;
        for (int i = 0; i < c.frames; ++i) {
            Step(*emitter);
            if (emitter->LastEmitTime() == gTime) lastEmission = gTime;
            EXPECT_LE(emitter->RecordCount(), static_cast<std::size_t>(std::max(emitter->MaxParticles(), 0)));
        }
        EXPECT_EQ(emitter->LiveCount(), c.live);
        EXPECT_EQ(emitter->FreeCount(), c.free);
        EXPECT_EQ(emitter->RecordCount(), c.records);
        // Oldest first: the deaths are in order, the newest died last and was born last.
        for (std::size_t i = 1; i < emitter->LiveCount(); ++i) {
            EXPECT_LT(emitter->LiveParticle(i - 1).deathTime, emitter->LiveParticle(i).deathTime);
        }
        if (c.live > 0) {
            EXPECT_FLOAT_EQ(emitter->LiveParticle(c.live - 1).deathTime, lastEmission + emitter->MaxLife());
        }
        app->DeleteNow(emitter);
    }
}

TEST_F(ParticleTest, ADisabledEmitterStopsEmittingButItsParticlesMoveOnUntilTheyDie) {
    ParticleEmitter* emitter = Emitter("Vel=0,10,0\nParticlesSec=1000\nMaxParticles=10\nMinLife=0.5\nMaxLife=0.5\n");
    for (int i = 0; i < 5; ++i) Step(*emitter);
    ASSERT_EQ(emitter->LiveCount(), 5u);
    emitter->SetEnabled(false);
    const Vec3 before = emitter->LiveParticle(0).position;
    Step(*emitter);
    EXPECT_EQ(emitter->LiveCount(), 5u);
    EXPECT_GT(emitter->LiveParticle(0).position.y, before.y);
    for (int i = 0; i < 16; ++i) Step(*emitter);
    EXPECT_EQ(emitter->LiveCount(), 0u);
    EXPECT_EQ(emitter->FreeCount(), 5u);
    emitter->SetEnabled(true);
    Step(*emitter);
    EXPECT_EQ(emitter->LiveCount(), 1u);
    EXPECT_EQ(emitter->RecordCount(), 5u);
    app->DeleteNow(emitter);
}

TEST_F(ParticleTest, AParticleMovesGrowsSpinsFadesAndStepsThroughTheFrames) {
    ParticleEmitter* emitter = Emitter(
        "Vel=3,40,0\nAccel=0,-32,0\nMinSize=4\nMaxSize=4\nMinSizeVel=-8\nMaxSizeVel=-8\nMinAngleVel=90\nMaxAngleVel=90\n"
        "MinLife=2\nMaxLife=2\nParticlesSec=1000\nMaxParticles=1\nTexture=data\\effect\\spray%02d.tga\nTexAnimFps=10\n"
        "Alpha=0.5\n",
        Vec3(1, 1, 1));
    Step(*emitter);
    ASSERT_EQ(emitter->LiveCount(), 1u);
    emitter->SetEnabled(false);
    Particle expected = emitter->LiveParticle(0);
    std::vector<int> frames;
    for (int i = 0; i < 40; ++i) {
        Step(*emitter);
        const float dt = kFrameTime;
        expected.velocity += expected.acceleration * dt;
        expected.angle += 1.5707964f * dt;
        expected.size = std::max(0.0f, expected.size - 8.0f * dt);
        expected.alpha = std::max(0.0f, expected.alpha - 0.5f * dt);
        expected.position += expected.velocity * dt;
        const Particle& p = emitter->LiveParticle(0);
        ASSERT_TRUE(p.velocity.NearlyEqual(expected.velocity, 1e-3f)) << i;
        ASSERT_TRUE(p.position.NearlyEqual(expected.position, 1e-3f)) << i;
        ASSERT_NEAR(p.angle, expected.angle, 1e-4f) << i;
        ASSERT_NEAR(p.size, expected.size, 1e-4f) << i;
        ASSERT_NEAR(p.alpha, expected.alpha, 1e-4f) << i;
        frames.push_back(p.frame);
    }
    // The size stops at 0 after half a second.
    EXPECT_EQ(emitter->LiveParticle(0).size, 0.0f);
    // A new frame at least every tenth of a second (every fourth update at 32 a second), the
    // six frames in order, round again after the last.
    const std::vector<int> expectedFrames = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
                                             0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    EXPECT_EQ(frames, expectedFrames);
    app->DeleteNow(emitter);
}

TEST_F(ParticleTest, AnEmitterWithoutFramesStepsAndDrawsItsParticlesWithoutOne) {
    // Made directly, without a definition: no frames at all.
    auto* emitter = static_cast<ParticleEmitter*>(app->CreateObject(kClassParticleEmitter));
    ASSERT_TRUE(emitter->Textures().empty());
    emitter->SetMaxParticles(2);
    emitter->SetSizeRange(8, 8);
    Step(*emitter, 200.0f);  // the default rate is one every 100 s
    ASSERT_EQ(emitter->LiveCount(), 1u);
    // Its life is 0, but on a clock that stands still it is stepped once more, a frame being due.
    Step(*emitter, 0.0f);
    ASSERT_EQ(emitter->LiveCount(), 1u);
    EXPECT_EQ(emitter->LiveParticle(0).frame, 0);
    EXPECT_EQ(emitter->FrameTexture(0), nullptr);
    scene->AddEffect(emitter, nullptr);
    Look(Vec3(100, 0, -100), Vec3(100, 0, 0));
    ASSERT_TRUE(scene->StartRealtime());
    ASSERT_EQ(emitter->LiveCount(), 1u);
    Picture();
}

TEST_F(ParticleTest, DrawsAllItsParticlesAsOneItemAtTheEmittersDistance) {
    ParticleEmitter* emitter = Emitter("ParticlesSec=1000\nMaxParticles=5\nMinLife=5\nMaxLife=5\nMinSize=4\nMaxSize=4\n");
    Look(Vec3(100, 30, -40), Vec3(100, 0, 0));
    {
        RenderContext rc(view->GetCamera(), view->GetProjection());
        emitter->Render(rc);
        EXPECT_TRUE(gDeferredItems.empty()) << "nothing lives yet";
        for (int i = 0; i < 3; ++i) Step(*emitter);
        emitter->Render(rc);
        ASSERT_EQ(gDeferredItems.size(), 1u);
        EXPECT_FLOAT_EQ(gDeferredItems[0]->distance, 50.0f);
        DiscardDeferredItems();
    }
    app->DeleteNow(emitter);
}

}  // namespace
}  // namespace lighttest
