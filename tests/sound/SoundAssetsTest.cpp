// The package's sounds as the generator wrote them into this build's data folder: each one
// loads as its own file (no stand-in), in the format the definitions and the walkthrough
// expect, and loops without a click at the seam.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/FilePaths.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/WaveFile.h"
#include "platform/system/Paths.h"
#include "render/EffectLibrary.h"
#include "render/Sound.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using namespace soundtest;

// Takes the generated files from disk, registers their bytes in the fixture's data store under
// their data path and lets the sound code load them by that name. One test looks at the samples
// themselves, the other goes through the effect definitions that use them.
class SoundAssetsTest : public SoundFixture {
protected:
    // A file the build's generators wrote into its data folder.
    std::string Generated(const char* name) {
        // Names are written with backslashes like the data paths, so the joined path is converted
        // before the disk is read.
        const std::string path = platform::ToNativePath(BuildBaseDir() + name);
        std::string bytes = testsupport::ReadWholeFile(path);
        // ASSERT_ macros need a function returning void, so this failure doesn't stop the test. An
        // empty string comes back and the caller has to deal with it.
        EXPECT_FALSE(bytes.empty()) << path << " is missing: build the data package (tw_data_package) first";
        return bytes;
    }
};

TEST_F(SoundAssetsTest, GeneratedSoundsAreSeamlessMonoLoopsThatLoadAsThemselves) {
    const struct {
        const char* name;
        float seconds;
    } sounds[] = {
        {"data\\sound\\ambient\\morning birds.wav", 30.0f}, {"data\\sound\\ambient\\country.wav", 30.0f},
        {"data\\sound\\ambient\\wind bell.wav", 30.0f},     {"data\\sound\\ambient\\bird chimes.wav", 30.0f},
        {"data\\sound\\ambient\\frogs.wav", 30.0f},         {"data\\sound\\effect\\waterfall_slow.wav", 10.0f},
        {"data\\sound\\effect\\jet_splash.wav", 4.0f},
    };
    sound = std::make_unique<SoundSystem>();
    ASSERT_TRUE(sound->Init());
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string bytes = Generated(s.name);
        // Stops here when the file is missing, as parsing nothing would only add misleading
        // failures.
        ASSERT_FALSE(bytes.empty());
        snd::WaveImage image;
        ASSERT_EQ(snd::ReadWave(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
                  snd::WaveResult::kOk);
        EXPECT_EQ(image.format.channels, 1);
        EXPECT_EQ(image.format.bitsPerSample, 16);
        EXPECT_EQ(image.format.samplesPerSec, 22050u);
        EXPECT_FLOAT_EQ(image.DurationSeconds(), s.seconds);

        // Two bytes make one sample: 30 seconds at 22050 Hz are 661500 samples in 1323000 bytes.
        // Copying avoids reading 16-bit values through a byte pointer.
        std::vector<std::int16_t> samples(image.samples.size() / 2);
        std::memcpy(samples.data(), image.samples.data(), image.samples.size());
        int largestStep = 0;
        int loudest = 0;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            // The operands are promoted to int, so even a step from -32768 to 32767 doesn't
            // overflow.
            largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
            loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
        }
        // When looping, the last sample is followed by the first. That jump may be no larger than
        // the largest step inside the sound, or it would stand out as a click.
        EXPECT_LE(std::abs(samples.front() - samples.back()), largestStep);
        // The peak must be clearly audible and still stay below the 16-bit limit of 32767, where
        // the wave would be clipped.
        EXPECT_GT(loudest, 8000);
        EXPECT_LT(loudest, 32000);

        data->files->Add(s.name, bytes);
        Sound* loaded = render::GetSound(s.name);
        // A damaged file would still yield a usable sound, the default one, so a successful load
        // alone proves nothing; this flag and the duration do.
        EXPECT_TRUE(loaded->OwnFileLoaded());
        EXPECT_FLOAT_EQ(loaded->Duration(), s.seconds);
        EXPECT_NE(loaded->Duplicate(true), nullptr);
    }
}

TEST_F(SoundAssetsTest, ThePackagesSoundDefinitionsPlayTheirOwnFilesInALoop) {
    // The definitions come from the source tree, whereas the sounds they name come from the
    // build's data folder.
    for (const char* name : {"sound_waterfall_slow", "sound_jumpingjet_splash"}) {
        Add(std::string("data\\effect\\") + name + ".txt",
            testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/assets/data/effect/" + name + ".txt"));
    }
    for (const char* file : {"data\\sound\\effect\\waterfall_slow.wav", "data\\sound\\effect\\jet_splash.wav"}) {
        Add(file, Generated(file));
    }
    sound = std::make_unique<SoundSystem>();
    ASSERT_TRUE(sound->Init());
    EffectLibrary library;
    // Definitions and sounds must be in the data store by now, since the library loads its
    // definitions here.
    ASSERT_TRUE(library.Load());
    const struct {
        const char* name;
        float minDistance, maxDistance;
        int volume;
    } cases[] = {{"sound_waterfall_slow", 48.0f, 1344.0f, 80}, {"sound_jumpingjet_splash", 24.0f, 600.0f, 70}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Effect* made = library.Create(c.name, Vec3(100, 0, 200), Vec3(0, 1, 0));
        ASSERT_NE(made, nullptr);
        // Create returns the base type, so the kind is checked first; the cast below would be
        // undefined for another effect.
        ASSERT_TRUE(made->IsKindOf(kClassSoundEffect));
        auto& effect = static_cast<SoundEffect&>(*made);
        EXPECT_TRUE(effect.IsPositioned());
        EXPECT_TRUE(effect.IsLooping());
        EXPECT_TRUE(effect.HasVoice());
        EXPECT_TRUE(effect.GetSound()->OwnFileLoaded());
        EXPECT_EQ(effect.Volume(), c.volume);
        EXPECT_FLOAT_EQ(effect.MinDistance(), c.minDistance);
        EXPECT_FLOAT_EQ(effect.MaxDistance(), c.maxDistance);
        EXPECT_EQ(effect.Position().z, 200.0f);
        // Each effect is deleted before the next case begins, so its looping voice doesn't play
        // on.
        gApp->DeleteNow(made);
    }
}

}  // namespace
