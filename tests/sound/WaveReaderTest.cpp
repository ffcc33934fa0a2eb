// The RIFF/WAVE reader on files built byte by byte: what it accepts, and what it refuses before
// a damaged file could reach the mixer or the length arithmetic.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound/WaveFile.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using namespace soundtest;
using snd::WaveResult;

// Neighbouring bytes differ (1, 8, 15 and so on), and the pattern repeats every 256 bytes.
std::string Pcm(std::size_t bytes) {
    std::string s(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>(i * 7 + 1);
    return s;
}

// The image's samples point into the bytes of file, so the string must outlive the image; a
// temporary passed here would leave them dangling.
WaveResult Read(const std::string& file, snd::WaveImage& image) {
    return snd::ReadWave(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), image);
}

// One file and the verdict expected for it. sampleBytes is compared for refused files too, where 0
// means the image must hold no samples; seconds is compared only for accepted ones.
struct Case {
    const char* what;
    std::string file;
    WaveResult result;
    std::size_t sampleBytes;  // when accepted
    float seconds;            // when accepted
};

TEST(WaveReader, AcceptsPlayablePcmAndRefusesEverythingElse) {
    // Bytes over bytes per second give the expected lengths: 44100 bytes last 1 s as mono 16-bit
    // at 22050 Hz, 0.5 s in stereo, and 4 s as 8-bit at 11025 Hz.
    const std::string fmtMono = FmtChunk(1, 1, 22050, 16);
    const std::string data = Chunk("data", Pcm(44100));
    // Refused files are mostly broken in one place: the rows with no channels or a zero rate pass
    // the byte rate explicitly, because the derived one would be 0 as well. Cutting 8 characters
    // off a format chunk removes its id and size, leaving the 16-byte body to lengthen or shorten.
    // With 4-byte frames, 10 data bytes keep 8, while 3 hold no whole frame and count as no data.
    // An oversized length is reported as truncated only on the data chunk; on another chunk it
    // swallows the data behind it.
    const std::vector<Case> cases = {
        {"mono 16-bit", Riff(fmtMono + data), WaveResult::kOk, 44100, 1.0f},
        {"stereo 16-bit", Riff(FmtChunk(1, 2, 22050, 16) + data), WaveResult::kOk, 44100, 0.5f},
        {"mono 8-bit", Riff(FmtChunk(1, 1, 11025, 8) + data), WaveResult::kOk, 44100, 4.0f},
        {"data before fmt", Riff(data + fmtMono), WaveResult::kOk, 44100, 1.0f},
        {"odd chunk padded before data", Riff(fmtMono + Chunk("LIST", "abc") + data), WaveResult::kOk, 44100, 1.0f},
        {"fmt with extra bytes", Riff(Chunk("fmt ", FmtChunk(1, 1, 22050, 16).substr(8) + std::string("\x02\x00" "ab", 4)) + data),
         WaveResult::kOk, 44100, 1.0f},
        {"form size beyond the file (streamed)", Riff(fmtMono + data, 0x7FFFFFF0), WaveResult::kOk, 44100, 1.0f},
        {"partial last frame dropped", Riff(FmtChunk(1, 2, 22050, 16) + Chunk("data", Pcm(10))), WaveResult::kOk, 8,
         8.0f / 88200.0f},

        {"empty", "", WaveResult::kNotRiffWave, 0, 0},
        {"RIFX", "RIFX" + Riff(fmtMono + data).substr(4), WaveResult::kNotRiffWave, 0, 0},
        {"form AVI", "RIFF" + U32(4) + "AVI ", WaveResult::kNotRiffWave, 0, 0},
        {"no fmt", Riff(data), WaveResult::kNoFormat, 0, 0},
        {"fmt of 14 bytes", Riff(Chunk("fmt ", FmtChunk(1, 1, 22050, 16).substr(8, 14)) + data), WaveResult::kNoFormat, 0, 0},
        {"fmt cut off by the end of the file", Riff(fmtMono).substr(0, 30), WaveResult::kNoFormat, 0, 0},
        {"float samples", Riff(FmtChunk(3, 1, 22050, 32) + data), WaveResult::kNotPcm, 0, 0},
        {"extensible header", Riff(FmtChunk(0xFFFE, 2, 22050, 16) + data), WaveResult::kNotPcm, 0, 0},
        {"no channels", Riff(FmtChunk(1, 0, 22050, 16, 44100, 2) + data), WaveResult::kBadFormat, 0, 0},
        {"six channels", Riff(FmtChunk(1, 6, 22050, 16) + data), WaveResult::kBadFormat, 0, 0},
        {"24-bit", Riff(FmtChunk(1, 1, 22050, 24) + data), WaveResult::kBadFormat, 0, 0},
        {"block alignment off", Riff(FmtChunk(1, 2, 22050, 16, 88200, 2) + data), WaveResult::kBadFormat, 0, 0},
        {"rate 0", Riff(FmtChunk(1, 1, 0, 16, 44100) + data), WaveResult::kBadFormat, 0, 0},
        {"average byte rate 0", Riff(FmtChunk(1, 1, 22050, 16, 0) + data), WaveResult::kBadFormat, 0, 0},
        {"no data chunk", Riff(fmtMono + Chunk("LIST", "x")), WaveResult::kNoData, 0, 0},
        {"empty data", Riff(fmtMono + Chunk("data", "")), WaveResult::kNoData, 0, 0},
        {"less than one frame", Riff(FmtChunk(1, 2, 22050, 16) + Chunk("data", Pcm(3))), WaveResult::kNoData, 0, 0},
        {"data size beyond the bytes present", Riff(fmtMono + "data" + U32(44100) + Pcm(1000)),
         WaveResult::kTruncatedData, 0, 0},
        {"data size 0xFFFFFFFF", Riff(fmtMono + "data" + U32(0xFFFFFFFFu) + Pcm(1000)), WaveResult::kTruncatedData, 0, 0},
        {"a chunk claiming the rest of the form hides data", Riff(fmtMono + "junk" + U32(0xFFFFFFF0u) + data),
         WaveResult::kNoData, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new image for each case, so samples from the file before cannot satisfy the size
        // check.
        snd::WaveImage image;
        // The second read happens only on failure, to put the result into words; the failure also
        // ends the test, leaving later cases unread.
        ASSERT_EQ(Read(c.file, image), c.result) << snd::DescribeWaveResult(Read(c.file, image));
        EXPECT_EQ(image.samples.size(), c.sampleBytes);
        if (c.result != WaveResult::kOk) continue;
        EXPECT_FLOAT_EQ(image.DurationSeconds(), c.seconds);
        EXPECT_EQ(image.format.formatTag, 1);
        // The samples are the data chunk's own bytes.
        const std::size_t at = c.file.find("data") + 8;
        // Equal addresses prove that nothing was copied and that the right offset was found. With
        // the padded "LIST" chunk, the data header starts at 12 + 24 + 12 = 48 and the samples at
        // 56; a reader that ignored the padding byte would look for the header at 47.
        EXPECT_EQ(image.samples.data(), reinterpret_cast<const std::uint8_t*>(c.file.data()) + at);
    }
}

}  // namespace
