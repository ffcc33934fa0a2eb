#pragma once

// The sound tests' ground: WAV images built in code, a data store holding them (with a default
// sound), the log captured, and OpenAL Soft's "wave" backend writing everything the mixer
// plays into a file of this test process (tests/support/WaveRecording.h), read back as samples.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/math/Vec3.h"
#include "program/HeadlessProgram.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveRecording.h"

class SoundSystem;

namespace soundtest {

inline constexpr int kRate = 22050;

// Little-endian pieces of a RIFF file.
std::string U16(std::uint16_t v);
std::string U32(std::uint32_t v);
// A chunk with its header, padded to an even size.
std::string Chunk(const char* id, const std::string& body);
// A 16-byte "fmt " chunk; `avgBytesPerSec` and `blockAlign` of -1 take the values that
// agree with the rest.
std::string FmtChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     long avgBytesPerSec = -1, int blockAlign = -1);
// "RIFF" <size> "WAVE" <chunks>; a `riffSize` of -1 is the true size.
std::string Riff(const std::string& chunks, long riffSize = -1);
// A plain 16-bit PCM file of interleaved samples.
std::string Wav16(const std::vector<std::int16_t>& samples, int channels = 1, int rate = kRate);

// A sine of `seconds` at `hz`, `channels` interleaved copies (stereo: the right channel at
// `rightScale` of the left).
std::vector<std::int16_t> Tone(float seconds, float hz = 441.0f, int amplitude = 12000, int channels = 1,
                               float rightScale = 1.0f);

// The wave backend's recording (tests/support/WaveRecording.h).
using testsupport::ReadWaveOutput;
using testsupport::Recording;
using testsupport::WaveOutputPath;

// The log of one test, written to a file of its own.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    // Whether some line ends with exactly `message` (after its time stamp).
    bool Has(const std::string& message) const;

private:
    testsupport::TempDir mDir;
};

// A data store of files held in memory, made the application's for one test.
class MemoryData {
public:
    MemoryData();
    ~MemoryData();
    MemorySource* files = nullptr;

private:
    DataStore* mSaved = nullptr;
    DataStore mStore;
};

// A test with an application, the log, a data store holding "data\default\default.wav" (a
// 0.5 s tone) and whatever the test adds, and the sound cache emptied afterwards.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the mixer (the wave backend), runs `play`, lets it sound for `seconds`, closes the
    // mixer and answers what it wrote. `play` runs with the sound system initialised.
    Recording Record(float seconds, const std::function<void()>& play);
    void Add(const std::string& name, const std::string& bytes) { data->files->Add(name, bytes); }

    HeadlessProgram program;
    App* app = nullptr;
    std::unique_ptr<CapturedLog> log;
    std::unique_ptr<MemoryData> data;
    std::unique_ptr<SoundSystem> sound;
};

}  // namespace soundtest
