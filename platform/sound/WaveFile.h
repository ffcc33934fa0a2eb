#pragma once

// RIFF/WAVE images read in memory: the chunk walk the sound resources parse their files with.
// Only uncompressed PCM (format tag 1) with one or two channels of 8 or 16 bits is accepted,
// since that is all the mixer plays; anything else answers why it was refused.

#include <cstddef>
#include <cstdint>
#include <span>

namespace snd {

inline constexpr std::uint16_t kWaveFormatPcm = 1;

// The first 16 bytes of a "fmt " chunk.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

enum class WaveResult {
    kOk,
    kNotRiffWave,     // no "RIFF" header of form "WAVE"
    kNoFormat,        // no complete "fmt " chunk of at least 16 bytes
    kNotPcm,          // a format tag other than 1
    kBadFormat,       // channels, bits, block alignment, rate or byte rate the mixer cannot take
    kNoData,          // no "data" chunk, or less than one sample frame in it
    kTruncatedData,   // the "data" chunk claims more bytes than the file holds
};

// A parsed image. `samples` points into the bytes given to ReadWave and holds whole sample
// frames only (a trailing partial frame is dropped).
struct WaveImage {
    WaveFormat format;
    std::span<const std::uint8_t> samples;

    // Seconds of sound: sample bytes over the format's average byte rate (never 0 once read).
    float DurationSeconds() const {
        return static_cast<float>(samples.size()) / static_cast<float>(format.avgBytesPerSec);
    }
};

// Parses a whole file image. Chunks are searched from the start of the form data, each one
// padded to an even size; the form may be shorter than its header claims (only the bytes
// present count) but a "data" chunk must be complete. On failure `out` is left empty.
WaveResult ReadWave(std::span<const std::uint8_t> bytes, WaveImage& out);

// A short English reason for the log.
const char* DescribeWaveResult(WaveResult result);

}  // namespace snd
