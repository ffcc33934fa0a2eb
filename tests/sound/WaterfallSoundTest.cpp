// The waterfall's loop as the listener hears it: the package's waterfall model and sound
// definition in a walk, mixed by OpenAL Soft's wave backend into a file (SoundTestSupport). The
// definition's wave is a short tone here, so that a loop that played once, or left a gap at
// its seam, shows within a second.

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "objects/Waterfall.h"
#include "render/EffectManager.h"
#include "render/ModelCache.h"
#include "render/OffscreenDevice.h"
#include "render/ParticleEmitter.h"
#include "render/RenderResources.h"
#include "render/Sound.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "terrain/water/WaterRipple.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/objects/WaterFeatureTestSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using namespace soundtest;

constexpr const char* kModel = "data\\waterfall\\waterfall1.ism";
constexpr const char* kDefinition = "data\\effect\\sound_waterfall_slow.txt";
constexpr const char* kLoop = "data\\sound\\effect\\waterfall_slow.wav";
constexpr float kLoopSeconds = 0.3f;

class WaterfallSoundTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        data.files->Add("data\\default\\default.ism", modeltest::GeneratedFile("data\\default\\default.ism"));
        data.files->Add(kModel, modeltest::GeneratedFile(kModel));
        data.files->Add(kDefinition, testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) +
                                                                "/assets/data/effect/sound_waterfall_slow.txt"));
        data.files->Add(kLoop, Wav16(Tone(kLoopSeconds)));
        Start(watertest::WaterfallClasses());
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
        scene->Update();
    }
    void TearDown() override {
        if (gApp) gApp->FlushDeletes();
        sound.reset();
        render::ReleaseSoundCache();
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }

    hwtest::DataScope data;
    std::unique_ptr<OffscreenDevice> device;
    std::unique_ptr<SoundSystem> sound;
};

TEST_F(WaterfallSoundTest, TheWalkLoopsTheFallingWaterWithoutAGapAndItsEndSilencesIt) {
    auto* fall = Make<Waterfall>();
    fall->InitFromTool(kModel, Vec3(900, 0, 900), 0.0f);
    scene->AddObject(fall, true);

    sound = std::make_unique<SoundSystem>();
    ASSERT_TRUE(sound->Init()) << "the wave backend did not open";
    // The listener at the pool's edge, looking at the falls, within the sound's full-volume
    // distance.
    gSoundSystem->SetListener(Vec3(900, 30, 940), Vec3(0, 0, -1), Vec3(0, 1, 0));
    ASSERT_TRUE(scene->StartRealtime());
    int voices = 0;
    for (Effect* e : scene->Effects().Manager().Effects()) {
        if (!e->IsKindOf(kClassSoundEffect) || e->Owner() != fall->Handle()) continue;
        ++voices;
        auto* s = static_cast<SoundEffect*>(e);
        EXPECT_TRUE(s->HasVoice());
        EXPECT_TRUE(s->IsLooping());
        EXPECT_TRUE(s->IsPositioned());
    }
    EXPECT_EQ(voices, 1);
    SoundSystem::CommitHook();
    // Several times the loop's length, then the walk ends and the mixer runs on a little.
    std::this_thread::sleep_for(std::chrono::duration<float>(kLoopSeconds * 3.5f));
    ASSERT_TRUE(scene->StopRealtime());
    gApp->FlushDeletes();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sound.reset();

    const Recording r = ReadWaveOutput();
    ASSERT_FALSE(r.Silent());
    const auto [first, last] = r.Span();
    EXPECT_GT(last - first, static_cast<std::size_t>(3.0f * kLoopSeconds * kRate)) << "the loop played once";
    // Past the voice's fade-in, every period of the tone sounds at the steady level.
    const std::size_t steady = first + kRate / 10;
    const double level = r.Rms(steady, steady + kRate / 4);
    EXPECT_GT(level, 1000.0);
    for (std::size_t i = steady; i + 100 < last; i += 50) {
        ASSERT_GT(r.Rms(i, i + 50), 0.5 * level) << "gap at frame " << i;
    }
    // Silent from the walk's end on.
    EXPECT_GT(r.Frames() - last, static_cast<std::size_t>(kRate / 5));
}

}  // namespace
