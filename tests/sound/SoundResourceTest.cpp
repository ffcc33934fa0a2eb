// Sound resources and sound effects over the data store: the default sound standing in for a
// missing or damaged file, one cached sound serving global and positioned use, definition
// keys, lifetimes and the samples kept for movie audio.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/KeyValueFile.h"
#include "app/Resource.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundTesting.h"
#include "render/Effect.h"
#include "render/Sound.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using namespace soundtest;

// Gives each test a running sound system over the fixture's data store, so that sounds can be
// added as bytes and loaded by name.
class SoundResourceTest : public SoundFixture {
protected:
    // The fixture is set up before the sound system is created. If Init fails, the fatal assertion
    // in SetUp keeps the test body from running without a sound system.
    void SetUp() override {
        SoundFixture::SetUp();
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->Init());
    }

    // Builds a definition straight from key text, without a library or a file, so a test can show
    // exactly which keys are set and which are left to their defaults.
    EffectDefinition Definition(const std::string& text) {
        EffectDefinition d;
        d.name = "test_sound";
        MemoryStream stream;
        stream.SetData(text.data(), text.size());
        EXPECT_TRUE(d.keys.Load(stream));
        return d;
    }
};

TEST_F(SoundResourceTest, AMissingOrDamagedFilePlaysTheDefaultSound) {
    // A sound format header (PCM, mono, 22050 Hz, 16 bits) shared by cases whose fault lies
    // elsewhere; the 2000 data bytes are 1000 samples.
    const std::string fmt = FmtChunk(1, 1, 22050, 16);
    const std::string pcm(2000, '\x10');
    // The faults in order: no file, a sample rate of 0, a data chunk that claims 200000 bytes but
    // holds 2000, 32-bit float samples, and a RIFF file of another type.
    const struct {
        const char* name;
        std::string bytes;  // empty: no such file
    } cases[] = {
        {"data\\sound\\missing.wav", ""},
        {"data\\sound\\zero_rate.wav", Riff(FmtChunk(1, 1, 22050, 16, 0) + Chunk("data", pcm))},
        {"data\\sound\\cut_short.wav", Riff(fmt + "data" + U32(200000) + pcm)},
        {"data\\sound\\float.wav", Riff(FmtChunk(3, 1, 22050, 32) + Chunk("data", pcm))},
        {"data\\sound\\not_a_wave.wav", "RIFF\x04\x00\x00\x00" "AVI "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty()) Add(c.name, c.bytes);
        SoundEffect effect(1, 1);
        effect.Start3D(c.name, Vec3(0, 0, 10), 48, 600, 100, 0, false);
        // The substitution is logged under the name that was asked for, so a bad file can be found
        // even though something is heard.
        EXPECT_TRUE(log->Has(std::string("Sound ") + c.name + " not found, loading default"));
        ASSERT_NE(effect.GetSound(), nullptr);
        EXPECT_FALSE(effect.GetSound()->OwnFileLoaded());
        EXPECT_TRUE(effect.HasVoice());
        // The default sound's own length.
        EXPECT_FLOAT_EQ(effect.Duration(), 0.5f);
    }
    // The counterpart: a good file must load as itself and leave no such message in the log.
    Add("data\\sound\\good.wav", Wav16(Tone(0.25f)));
    SoundEffect good(2, 2);
    good.Start("data\\sound\\good.wav", 100, 0, false);
    EXPECT_TRUE(good.GetSound()->OwnFileLoaded());
    EXPECT_FALSE(log->Has("Sound data\\sound\\good.wav not found, loading default"));
}

TEST_F(SoundResourceTest, AMissingDefaultSoundEndsTheProgram) {
    // Replaces the default sound with bytes that can't be parsed, which leaves nothing to fall
    // back on.
    data->files->Add("data\\default\\default.wav", "not a wave");
    // The mixer runs a thread of its own: the dying process must be a fresh one.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The statement runs in a child process, so the exit with code 1 doesn't end the test program.
    EXPECT_EXIT(render::GetSound("data\\sound\\missing.wav"), ::testing::ExitedWithCode(1), "");
}

// File a is used globally first and b positioned first, since the first use must not fix the sound
// to one kind.
TEST_F(SoundResourceTest, OneFileServesGlobalAndPositionedUseInEitherOrder) {
    Add("data\\sound\\a.wav", Wav16(Tone(0.3f)));
    Add("data\\sound\\b.wav", Wav16(Tone(0.3f)));
    SoundEffect globalFirst(1, 1), positionedAfter(2, 2), positionedFirst(3, 3), globalAfter(4, 4);
    globalFirst.Start("data\\sound\\a.wav", 100, 0, true);
    // Upper case here and the leading ".\\" further down must lead to the same cached sound;
    // otherwise one file would be loaded twice.
    positionedAfter.Start3D("data\\sound\\A.WAV", Vec3(10, 0, 0), 48, 600, 100, 0, true);
    positionedFirst.Start3D("data\\sound\\b.wav", Vec3(10, 0, 0), 48, 600, 100, 0, true);
    globalAfter.Start(".\\data\\sound\\b.wav", 100, 0, true);
    for (SoundEffect* e : {&globalFirst, &positionedAfter, &positionedFirst, &globalAfter}) {
        EXPECT_TRUE(e->HasVoice()) << e->Index();
    }
    // One cached sound per file, whatever the use.
    EXPECT_EQ(globalFirst.GetSound(), positionedAfter.GetSound());
    EXPECT_EQ(positionedFirst.GetSound(), globalAfter.GetSound());
    EXPECT_EQ(positionedFirst.GetSound()->UseCount(), 3);  // the cache's and two effects'
}

TEST_F(SoundResourceTest, AStereoFileCanBePositioned) {
    // OpenAL gives a position only to mono buffers, so a stereo file is the difficult case. It is
    // started globally and positioned at once, and both need a voice.
    Add("data\\sound\\stereo.wav", Wav16(Tone(0.4f, 441.0f, 12000, 2, 0.5f), 2));
    SoundEffect global(1, 1), positioned(2, 2);
    global.Start("data\\sound\\stereo.wav", 100, 0, false);
    positioned.Start3D("data\\sound\\stereo.wav", Vec3(0, 0, 20), 48, 600, 100, 0, false);
    EXPECT_TRUE(global.HasVoice());
    EXPECT_TRUE(positioned.HasVoice());
    EXPECT_FLOAT_EQ(positioned.Duration(), 0.4f);
    EXPECT_TRUE(positioned.GetSound()->OwnFileLoaded());
}

TEST_F(SoundResourceTest, DefinitionKeysAndLifetimes) {
    Add("data\\sound\\effect\\waterfall.wav", Wav16(Tone(2.0f)));
    SoundEffect defaults(1, 1);
    // With only the type given, each value checked below is a default. The first vector is the
    // position; the second, 9,9,9, must not end up there.
    defaults.LoadKeys(Definition("Type=Sound\n"), Vec3(1, 2, 3), Vec3(9, 9, 9));
    EXPECT_EQ(defaults.Position().x, 1.0f);
    EXPECT_EQ(defaults.Position().z, 3.0f);
    EXPECT_FLOAT_EQ(defaults.MinDistance(), 48.0f);
    EXPECT_FLOAT_EQ(defaults.MaxDistance(), 2688.0f);
    EXPECT_EQ(defaults.Volume(), 100);
    EXPECT_FALSE(defaults.IsLooping());
    EXPECT_TRUE(defaults.IsPositioned());
    EXPECT_TRUE(defaults.GetSound()->OwnFileLoaded());  // the default path is the default sound
    EXPECT_FLOAT_EQ(defaults.Duration(), 0.5f);

    SoundEffect waterfall(2, 2);
    waterfall.LoadKeys(Definition("Type=Sound\nPath=data\\sound\\effect\\waterfall.wav\nMinDist=24\nMaxDist=600\n"
                                  "Volume=70\nDuration=0\n"),
                       Vec3(), Vec3());
    EXPECT_FLOAT_EQ(waterfall.MinDistance(), 24.0f);
    EXPECT_FLOAT_EQ(waterfall.MaxDistance(), 600.0f);
    EXPECT_EQ(waterfall.Volume(), 70);
    // Duration 0: exactly as long as the file.
    const float start = gTime;
    EXPECT_FLOAT_EQ(waterfall.Duration(), 2.0f);
    gTime = start + 1.999f;
    EXPECT_TRUE(waterfall.UpdateEffect());
    gTime = start + 2.0f;
    EXPECT_FALSE(waterfall.UpdateEffect());

    SoundEffect timed(3, 3);
    // A duration above 0 overrides the file's length, so this effect ends after 0.5 s although the
    // file lasts 2 s.
    timed.LoadKeys(Definition("Type=Sound\nPath=data\\sound\\effect\\waterfall.wav\nDuration=0.5\n"), Vec3(), Vec3());
    EXPECT_FLOAT_EQ(timed.Duration(), 0.5f);
    gTime += 0.6f;
    EXPECT_FALSE(timed.UpdateEffect());
    // Play starts the effect's time again.
    timed.Play();
    EXPECT_TRUE(timed.UpdateEffect());

    SoundEffect looping(4, 4);
    looping.LoadKeys(Definition("Type=Sound\nPath=data\\sound\\effect\\waterfall.wav\nLoop=1\n"), Vec3(), Vec3());
    // Far beyond the 2 seconds of the file: a looping effect doesn't end by time.
    gTime += 1000.0f;
    EXPECT_TRUE(looping.UpdateEffect());
    EXPECT_TRUE(looping.IsKindOf(kClassSoundEffect));
    EXPECT_STREQ(looping.GetClassName(), "SoundEffect");
}

TEST_F(SoundResourceTest, TwoEffectsOfOneSoundPlayIndependently) {
    Add("data\\sound\\a.wav", Wav16(Tone(0.3f)));
    // Sound objects may exist already, so the test counts relative to this number.
    const int before = snd::testing::LiveObjects();
    // Held by pointer so that it can be destroyed while the second effect is still playing.
    auto first = std::make_unique<SoundEffect>(1, 1);
    SoundEffect second(2, 2);
    first->Start("data\\sound\\a.wav", 100, 0, true);
    second.Start("data\\sound\\a.wav", 100, 0, true);
    // One buffer, two voices.
    EXPECT_EQ(snd::testing::LiveObjects(), before + 3);
    // Only the first effect's voice goes. The buffer stays because the cache and the second effect
    // still use the sound, which is the use count of 2 below.
    first.reset();
    EXPECT_EQ(snd::testing::LiveObjects(), before + 2);
    EXPECT_TRUE(second.HasVoice());
    EXPECT_EQ(second.GetSound()->UseCount(), 2);
}

TEST_F(SoundResourceTest, AnUnusedSoundIsUnloadedAndLoadsAgainOnItsNextUse) {
    // 0.1 s at 22050 Hz gives 2205 samples, so the buffer must hold 4410 bytes, identical to
    // these.
    const std::vector<std::int16_t> samples = Tone(0.1f);
    Add("data\\sound\\a.wav", Wav16(samples));
    Sound* s = render::GetSound("data\\sound\\a.wav");
    ASSERT_TRUE(s->IsLoaded());
    const snd::Buffer* buffer = s->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    // The samples stay readable (movie audio).
    EXPECT_EQ(buffer->Format().channels, 1);
    EXPECT_EQ(buffer->Format().samplesPerSec, 22050u);
    ASSERT_EQ(buffer->Samples().size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(buffer->Samples().data(), samples.data(), samples.size() * 2), 0);

    // A recognizable clock value, to show below that duplicating the sound records the time of
    // use.
    gTimeMs = 5000;
    s->Unload();
    EXPECT_FALSE(s->IsLoaded());
    // Counted after the unload. Duplicate has to bring back the buffer and add a voice, hence two
    // more objects.
    const int live = snd::testing::LiveObjects();
    // The voice is kept in a variable because it would be destroyed at once otherwise and be
    // missing from the count.
    auto voice = s->Duplicate(true);
    EXPECT_NE(voice, nullptr);
    EXPECT_TRUE(s->IsLoaded());
    EXPECT_EQ(s->LastUseMs(), 5000u);
    EXPECT_EQ(snd::testing::LiveObjects(), live + 2);
}

}  // namespace
