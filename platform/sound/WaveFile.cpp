/*
 * Turns the bytes of a RIFF/WAVE file into a format and a view of its PCM samples. ReadWave checks
 * the header, walks the chunks until it has a format and a data chunk, then judges the format
 * before the data, so this order decides which refusal a file with several defects gets. The
 * samples are not copied: they point into the caller's bytes, which must outlive the result.
 */
#include "platform/sound/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace snd {

namespace {

// Built byte by byte, so alignment and the machine's byte order do not matter: 0x22 0x56 gives
// 0x5622, which is 22050.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would not fit after << 24.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

WaveFormat ReadFormat(const std::uint8_t* p) {
    WaveFormat f;
    f.formatTag = Le16(p);
    f.channels = Le16(p + 2);
    f.samplesPerSec = Le32(p + 4);
    f.avgBytesPerSec = Le32(p + 8);
    f.blockAlign = Le16(p + 12);
    f.bitsPerSample = Le16(p + 14);
    return f;
}

// What the mixer can play. A zero byte rate would make the length of the sound a division by
// zero; a block alignment that disagrees with channels and bits would split frames.
bool Playable(const WaveFormat& f) {
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    // 2 channels of 16 bits need 4 bytes a frame. This also keeps blockAlign above zero, which
    // ReadWave relies on when it divides by it.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    if (f.samplesPerSec == 0 || f.samplesPerSec > 384000) return false;
    return f.avgBytesPerSec != 0;
}

}  // namespace

WaveResult ReadWave(std::span<const std::uint8_t> bytes, WaveImage& out) {
    out = WaveImage();
    const std::uint8_t* base = bytes.data();
    // The length is tested first, so the reads of the 12 header bytes stay inside the span.
    if (bytes.size() < 12 || !IsId(base, "RIFF") || !IsId(base + 8, "WAVE")) return WaveResult::kNotRiffWave;

    // Writers that stream their output leave the form size too large (or 0xFFFFFFFF): only the
    // bytes present are searched.
    const std::size_t formEnd = std::min<std::size_t>(bytes.size(), 8 + static_cast<std::size_t>(Le32(base + 4)));

    const std::uint8_t* format = nullptr;
    // Set when the first format chunk is too short. Later ones are then ignored and the answer is
    // kNoFormat, unless the walk meets a truncated data chunk.
    bool formatTooShort = false;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
    bool haveData = false;
    std::size_t pos = 12;
    // Room for the 8-byte chunk header is required here, so `present` below cannot wrap under
    // zero.
    while (pos + 8 <= formEnd && (!format || !haveData)) {
        const std::uint8_t* chunk = base + pos;
        const std::size_t size = Le32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t present = formEnd - body;
        if (!format && !formatTooShort && IsId(chunk, "fmt ")) {
            if (size >= 16 && present >= 16) {
                format = chunk + 8;
            } else {
                formatTooShort = true;
            }
        } else if (!haveData && IsId(chunk, "data")) {
            if (size > present) return WaveResult::kTruncatedData;
            dataOffset = body;
            dataSize = size;
            haveData = true;
        }
        if (size > present) break;  // the rest of the form is this chunk's
        // Odd chunks carry a pad byte: a 5-byte body at offset 20 puts the next chunk at 26.
        pos = body + size + (size & 1);
    }

    if (!format) return WaveResult::kNoFormat;
    const WaveFormat f = ReadFormat(format);
    if (f.formatTag != kWaveFormatPcm) return WaveResult::kNotPcm;
    if (!Playable(f)) return WaveResult::kBadFormat;
    if (!haveData) return WaveResult::kNoData;
    // With 4-byte frames, 1027 bytes are cut to 1024.
    const std::size_t whole = dataSize - dataSize % f.blockAlign;
    if (whole == 0) return WaveResult::kNoData;

    out.format = f;
    out.samples = bytes.subspan(dataOffset, whole);
    return WaveResult::kOk;
}

const char* DescribeWaveResult(WaveResult result) {
    switch (result) {
        case WaveResult::kOk: return "ok";
        case WaveResult::kNotRiffWave: return "not a RIFF/WAVE file";
        case WaveResult::kNoFormat: return "no complete format chunk";
        case WaveResult::kNotPcm: return "not PCM";
        case WaveResult::kBadFormat: return "unplayable PCM format";
        case WaveResult::kNoData: return "no sample data";
        case WaveResult::kTruncatedData: return "data chunk longer than the file";
    }
    return "unknown";
}

}  // namespace snd
