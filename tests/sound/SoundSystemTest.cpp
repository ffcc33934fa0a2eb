// Setting the sound system up and taking it down: every step that can fail, what a failure
// leaves behind, the volume put back at shutdown, and a machine without any sound device.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundTesting.h"
#include "render/EffectManager.h"
#include "render/Sound.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using namespace soundtest;

class SoundSystemTest : public SoundFixture {};

// Everything the program does with sound, on a system whose Init failed; answers what went
// wrong (empty when every operation quietly did nothing).
std::string ExerciseWithoutSound(SoundSystem& system) {
    std::string wrong;
    auto check = [&wrong](bool ok, const char* what) {
        if (!ok) wrong += std::string(what) + "; ";
    };
    check(!system.IsEnabled() && gSoundDevice == nullptr, "sound is on");
    system.SetMasterVolume(40);
    system.SetListener(Vec3(1, 2, 3), Vec3(0, 0, 1), Vec3(0, 1, 0));
    system.Commit();
    SoundSystem::CommitHook();
    check(system.MasterVolume() == 40, "master volume not remembered");

    SoundEffect positioned(1, 1);
    positioned.Start3D("data\\sound\\effect\\water.wav", Vec3(10, 0, 10), 48, 600, 80, 0, true);
    SoundEffect global(2, 2);
    global.Start("data\\sound\\ambient\\birds.wav", 100, 2.0f, false);
    global.SetVolume(30);
    global.Play();
    check(!positioned.HasVoice() && !global.HasVoice(), "a voice without sound");
    check(positioned.GetSound() == nullptr && global.GetSound() == nullptr, "a sound held without sound");
    check(positioned.UpdateEffect(), "a looping sound ended");
    check(global.Duration() == 2.0f && global.Volume() == 30, "settings not kept");

    Sound* sound = render::GetSound("data\\sound\\ambient\\birds.wav");
    check(sound && !sound->IsLoaded() && !sound->OwnFileLoaded(), "a sound loaded without sound");
    check(sound && sound->Duplicate(false) == nullptr && sound->GetBuffer() == nullptr, "samples without sound");
    system.Shutdown();
    return wrong;
}

TEST_F(SoundSystemTest, EachFailedStepIsLoggedAndLeavesNothingOpen) {
    const struct {
        snd::OpenResult step;
        const char* line;
    } steps[] = {
        {snd::OpenResult::kNoDevice, "Failed to create DirectSound object"},
        {snd::OpenResult::kNoMixer, "Failed to create primary sound buffer"},
        {snd::OpenResult::kBadOutputFormat, "Failed to set primary sound buffer format"},
        {snd::OpenResult::kNoListener, "Failed to obtain primary sound buffer."},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.line);
        snd::testing::FailOpenAt(s.step);
        SoundSystem system;
        EXPECT_EQ(gSoundSystem, &system);
        EXPECT_FALSE(system.Init());
        EXPECT_TRUE(log->Has(s.line));
        // The real steps before the failing one opened the device and its mixer: none of it
        // may stay open.
        EXPECT_EQ(snd::testing::LiveObjects(), 0);
        EXPECT_EQ(ExerciseWithoutSound(system), "");
        EXPECT_EQ(snd::testing::LiveObjects(), 0);
        // Nothing was read, so nothing is "put back".
        EXPECT_TRUE(snd::testing::VolumeWrites().empty());
        render::ReleaseSoundCache();
    }
    EXPECT_EQ(gSoundSystem, nullptr);
    EXPECT_TRUE(log->Has("Unable to load data\\sound\\ambient\\birds.wav: sound is disabled"));
}

TEST_F(SoundSystemTest, ShutdownPutsBackOnlyAVolumeItRead) {
    {
        SoundSystem system;
        ASSERT_TRUE(system.Init());
        EXPECT_EQ(gSoundDevice != nullptr, true);
        system.SetMasterVolume(50);
        system.SetMasterVolume(0);
        system.Shutdown();
        EXPECT_EQ(gSoundDevice, nullptr);
        // The mixer started at full volume: that is what goes back.
        EXPECT_EQ(snd::testing::VolumeWrites(), (std::vector<int>{-602, -10000, 0}));
        system.Shutdown();  // a second shutdown does nothing
        EXPECT_EQ(snd::testing::VolumeWrites().size(), 3u);
    }
    snd::testing::ClearTestOverrides();
    snd::testing::FailVolumeRead(true);
    {
        SoundSystem system;
        ASSERT_TRUE(system.Init());
        system.SetMasterVolume(50);
        system.Shutdown();
        EXPECT_EQ(snd::testing::VolumeWrites(), (std::vector<int>{-602}));
    }
    EXPECT_EQ(snd::testing::LiveObjects(), 0);
}

TEST_F(SoundSystemTest, SoundsOutliveTheDeviceQuietly) {
    Add("data\\sound\\a.wav", Wav16(Tone(0.2f)));
    auto system = std::make_unique<SoundSystem>();
    ASSERT_TRUE(system->Init());
    SoundEffect effect(1, 1);
    effect.Start("data\\sound\\a.wav", 100, 0, true);
    ASSERT_TRUE(effect.HasVoice());
    EXPECT_GT(snd::testing::LiveObjects(), 0);
    // The application shuts the sound system down before its caches and its effects go.
    system.reset();
    EXPECT_EQ(snd::testing::LiveObjects(), 0);
    effect.SetVolume(20);
    effect.Play();
    EXPECT_TRUE(effect.UpdateEffect());

    // A new device: the cached sound loads its samples again.
    system = std::make_unique<SoundSystem>();
    ASSERT_TRUE(system->Init());
    SoundEffect again(2, 2);
    again.Start("data\\sound\\a.wav", 100, 0, false);
    EXPECT_TRUE(again.HasVoice());
    EXPECT_NEAR(again.Duration(), 0.2f, 1e-4f);
}

// The real library with no output driver it knows: run in a process of its own, since OpenAL
// reads its configuration once per process.
TEST_F(SoundSystemTest, WithoutAnyDeviceEverySoundOperationQuietlyDoesNothing) {
    const std::string conf = WaveOutputPath() + ".none.conf";
    testsupport::WriteWholeFile(conf, "[general]\ndrivers=nosuchdriver\n");
    const char* saved = std::getenv("ALSOFT_CONF");
    const std::string before = saved ? saved : "";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            SoundSystem system;
            std::string wrong;
            if (system.Init()) wrong += "Init succeeded; ";
            if (!log->Has("Failed to create DirectSound object")) wrong += "no log line; ";
            wrong += ExerciseWithoutSound(system);
            if (snd::testing::LiveObjects() != 0) wrong += "objects left; ";
            std::fprintf(stderr, "%s", wrong.c_str());
            std::exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
    setenv("ALSOFT_CONF", before.c_str(), 1);
}

}  // namespace
