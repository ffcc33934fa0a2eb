/*
 * Builds WAV files as byte strings and gives each sound test its own program, log and data store.
 * Samples from Tone go through Wav16, which wraps a format chunk and a data chunk in a RIFF form,
 * and the result is added to a store held in memory. CapturedLog and MemoryData redirect the
 * globals gLog and gDataStore while they live, so they must be destroyed before the program ends.
 * Record plays through a new SoundSystem in real time and reads the recording only after that
 * system is gone.
 */
#include "tests/sound/SoundTestSupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/Control.h"
#include "app/LogFile.h"
#include "platform/sound/SoundTesting.h"
#include "render/Sound.h"
#include "render/SoundSystem.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace soundtest {

// The braces make a two-character string, so a zero byte is kept: 1 becomes 01 00.
std::string U16(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v & 0xFFFF)) + U16(static_cast<std::uint16_t>(v >> 16)); }

// The size field counts the body without its padding: "abc" is written with size 3 but takes 8 + 3
// + 1 = 12 bytes.
std::string Chunk(const char* id, const std::string& body) {
    std::string c = std::string(id, 4) + U32(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2) c.push_back('\0');
    return c;
}

std::string FmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     long avgBytesPerSec, int blockAlign) {
    // Only negative arguments are derived, so a test can write a wrong 0 on purpose. Stereo 16-bit
    // at 22050 Hz gives 2 * 16 / 8 = 4 bytes a frame and 88200 bytes a second.
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    const std::uint32_t avg = avgBytesPerSec >= 0 ? static_cast<std::uint32_t>(avgBytesPerSec) : rate * align;
    return Chunk("fmt ", U16(tag) + U16(channels) + U32(rate) + U32(avg) + U16(static_cast<std::uint16_t>(align)) + U16(bits));
}

std::string Riff(const std::string& chunks, long riffSize) {
    // The form size leaves out "RIFF" and the size field itself; the 4 is for "WAVE".
    const std::uint32_t size = riffSize >= 0 ? static_cast<std::uint32_t>(riffSize) : static_cast<std::uint32_t>(4 + chunks.size());
    return "RIFF" + U32(size) + "WAVE" + chunks;
}

std::string Wav16(const std::vector<std::int16_t>& samples, int channels, int rate) {
    std::string pcm(samples.size() * 2, '\0');
    std::memcpy(pcm.data(), samples.data(), pcm.size());
    return Riff(FmtChunk(1, static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate), 16) + Chunk("data", pcm));
}

std::vector<std::int16_t> Tone(float seconds, float hz, int amplitude, int channels, float rightScale) {
    // Frames are counted at kRate, so 0.2 s is 4410 frames; a file declaring another rate plays at
    // another pitch and length.
    const auto frames = static_cast<std::size_t>(std::lround(seconds * kRate));
    std::vector<std::int16_t> out;
    out.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate);
        out.push_back(static_cast<std::int16_t>(std::lround(s)));
        if (channels == 2) out.push_back(static_cast<std::int16_t>(std::lround(s * rightScale)));
    }
    return out;
}

CapturedLog::CapturedLog() { gLog.Open(mDir.File("log.txt").c_str()); }

CapturedLog::~CapturedLog() { gLog.Close(); }

bool CapturedLog::Has(const std::string& message) const {
    gLog.Flush();
    const std::string text = "\n" + testsupport::ReadWholeFile(mDir.File("log.txt"));
    // The search goes on after a match that fails the checks, since the same text may stand inside
    // an earlier line.
    for (std::size_t at = text.find(message); at != std::string::npos; at = text.find(message, at + 1)) {
        const std::size_t lineStart = text.rfind('\n', at);
        const bool ends = at + message.size() == text.size() || text[at + message.size()] == '\n' ||
                          text[at + message.size()] == '\r';
        // "hh:mm:ss " before the message.
        if (ends && at - lineStart == 10) return true;
    }
    return false;
}

MemoryData::MemoryData() {
    auto source = std::make_unique<MemorySource>();
    // The raw pointer is taken before the move empties source; the store owns the files from then
    // on.
    files = source.get();
    mStore.AddSource(std::move(source));
    mSaved = gDataStore;
    gDataStore = &mStore;
}

MemoryData::~MemoryData() { gDataStore = mSaved; }

void SoundFixture::SetUp() {
    (void)WaveOutputPath();  // the wave backend is set before any device opens
    ResetAppGlobals();
    snd::testing::ClearTestOverrides();
    HeadlessOptions options;
    options.memoryProfiles = false;
    options.initClasses = false;
    options.settings = false;
    // A failed start leaves SetUp here with app, log and data still null, and TearDown runs all
    // the same.
    ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
    app = &program.GetApp();
    log = std::make_unique<CapturedLog>();
    data = std::make_unique<MemoryData>();
    Add("data\\default\\default.wav", Wav16(Tone(0.5f, 330.0f)));
}

void SoundFixture::TearDown() {
    // Deferred deletes run first, while the sound system and the data store still exist.
    if (app) app->FlushDeletes();
    sound.reset();
    render::ReleaseSoundCache();
    data.reset();
    log.reset();
    program.EndApp();
    app = nullptr;
    program.End();
    snd::testing::ClearTestOverrides();
    EXPECT_EQ(snd::testing::LiveObjects(), 0);
}

Recording SoundFixture::Record(float seconds, const std::function<void()>& play) {
    sound = std::make_unique<SoundSystem>();
    if (!sound->Init()) {
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and an empty recording returned.
        ADD_FAILURE() << "the wave backend did not open";
        return {};
    }
    play();
    std::this_thread::sleep_for(std::chrono::duration<float>(seconds));
    if (app) app->FlushDeletes();
    // The device must be closed before reading, so that the backend has finished its file.
    sound.reset();
    return ReadWaveOutput();
}

}  // namespace soundtest
