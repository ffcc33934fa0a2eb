// The AVI writer and the compressor list, checked by reading the files back with FFmpeg's own
// demuxer and decoders.

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/movie/Movie.h"
#include "tests/support/MovieReader.h"
#include "tests/support/TestSupport.h"

namespace {

using movie::AviWriter;
using movie::CompressOptions;
using movie::Result;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A picture as the screen shows it (top row first, 0xRRGGBB): a colour ramp with a black band
// of `band` rows at the top and a white block in the bottom-left corner, so that a picture
// written upside down or mirrored cannot pass.
std::uint32_t ScreenPixel(int x, int y, int frame, int band) {
    if (y < band) return 0;
    if (x < 16 && y >= kHeight - 12) return 0xFFFFFF;
    const auto r = static_cast<std::uint32_t>((x * 4 + frame * 3) & 0xFF);
    const auto g = static_cast<std::uint32_t>((y * 5) & 0xFF);
    const auto b = static_cast<std::uint32_t>((0x40 + frame * 7) & 0xFF);
    return (r << 16) | (g << 8) | b;
}

// The same picture as a bitmap: bottom row first, blue, green, red.
std::vector<std::uint8_t> Bitmap(int frame, int band) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 3;
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t c = ScreenPixel(x, y, frame, band);
            row[x * 3 + 0] = static_cast<std::uint8_t>(c & 0xFF);
            row[x * 3 + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
        }
    }
    return bits;
}

CompressOptions Options(std::uint32_t handler, std::uint32_t quality = movie::kQualityMax) {
    CompressOptions options = movie::InitialOptions(handler);
    options.quality = quality;
    return options;
}

// The largest and the mean difference of one colour channel between the decoded and the
// written picture.
struct Error {
    int largest = 0;
    double mean = 0.0;
};
Error Compare(const testsupport::MoviePicture& picture, int frame, int band) {
    Error error;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t a = picture.At(x, y), b = ScreenPixel(x, y, frame, band);
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                error.largest = std::max(error.largest, d);
                error.mean += d;
            }
        }
    }
    error.mean /= kWidth * kHeight * 3.0;
    return error;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

TEST(MovieCodecsTest, TheAviEncodersAreOfferedInOrderByTheirHandlers) {
    const std::vector<movie::Codec> codecs = movie::ListCodecs();
    const std::vector<std::uint32_t> expected = {movie::kHandlerMjpeg, movie::kHandlerMpeg4, movie::kHandlerFfv1,
                                                 movie::kHandlerHuffyuv, movie::kHandlerUncompressed};
    ASSERT_EQ(codecs.size(), expected.size());
    for (std::size_t i = 0; i < codecs.size(); ++i) {
        EXPECT_EQ(codecs[i].handler, expected[i]) << movie::FourCCText(codecs[i].handler);
        EXPECT_FALSE(codecs[i].description.empty());
        const auto found = movie::FindCodec(codecs[i].handler);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->description, codecs[i].description);
    }
    EXPECT_EQ(movie::FourCCText(movie::kHandlerMjpeg), "MJPG");
    EXPECT_EQ(movie::FourCCText(movie::kHandlerUncompressed), "DIB ");
    EXPECT_EQ(movie::FourCCText(0x00FF4241u), "AB??");
    // Handlers of compressors this program does not offer, and none at all.
    EXPECT_FALSE(movie::FindCodec(movie::FourCC('c', 'v', 'i', 'd')).has_value());
    EXPECT_FALSE(movie::FindCodec(0).has_value());
    // Only the lossy ones have a quality, only MPEG-4 a key-frame rate.
    EXPECT_TRUE(movie::FindCodec(movie::kHandlerMjpeg)->hasQuality);
    EXPECT_TRUE(movie::FindCodec(movie::kHandlerMpeg4)->hasKeyFrames);
    EXPECT_TRUE(movie::FindCodec(movie::kHandlerFfv1)->lossless);
    EXPECT_FALSE(movie::FindCodec(movie::kHandlerHuffyuv)->hasQuality);
}

// Every compressor: the streams the file declares, every frame, the picture the right way up,
// exact for the lossless ones, and the audio as written.
TEST(MovieWriterTest, EachCompressorWritesAMovieThatFfmpegReadsBack) {
    struct Case {
        std::uint32_t handler;
        const char* decoder;
        double meanError;  // 0: every pixel exact
    };
    const Case cases[] = {
        {movie::kHandlerMjpeg, "mjpeg", 4.0},
        {movie::kHandlerMpeg4, "mpeg4", 4.0},
        {movie::kHandlerFfv1, "ffv1", 0},
        {movie::kHandlerHuffyuv, "huffyuv", 0},
        {movie::kHandlerUncompressed, "rawvideo", 0},
    };
    constexpr int kFrames = 6;
    constexpr int kBand = 5;
    const movie::AudioFormat audio{1, 22050, 16, 2};
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(movie::FourCCText(c.handler));
        const std::string path = dir.File(movie::FourCCText(c.handler).substr(0, 3) + ".avi");
        AviWriter writer;
        ASSERT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kOk);
        ASSERT_EQ(writer.SetCompressor(Options(c.handler)), Result::kOk) << writer.ErrorText();
        ASSERT_EQ(writer.SetVideoFormat(kWidth, kHeight, 24), Result::kOk);
        ASSERT_EQ(writer.CreateAudioStream(audio), Result::kOk);
        ASSERT_EQ(writer.Open(path), Result::kOk) << writer.ErrorText();
        std::vector<std::uint8_t> sound;
        for (int f = 0; f < kFrames; ++f) {
            const std::vector<std::uint8_t> bits = Bitmap(f, kBand);
            ASSERT_EQ(writer.WriteVideo(bits.data(), bits.size(), true), Result::kOk) << writer.ErrorText();
            std::vector<std::uint8_t> slice(882 * 2);  // 40 ms at 22050 Hz
            for (std::size_t i = 0; i < slice.size(); ++i) slice[i] = static_cast<std::uint8_t>(sound.size() + i);
            ASSERT_EQ(writer.WriteAudio(slice.data(), slice.size()), Result::kOk);
            sound.insert(sound.end(), slice.begin(), slice.end());
        }
        ASSERT_EQ(writer.Close(), Result::kOk) << writer.ErrorText();
        EXPECT_EQ(writer.FramesWritten(), kFrames);

        const testsupport::MovieInfo info = testsupport::ReadMovie(path);
        ASSERT_TRUE(info.opened) << info.error;
        EXPECT_EQ(info.container, "avi");
        EXPECT_EQ(info.videoStreams, 1);
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        EXPECT_EQ(info.videoCodec, c.decoder);
        EXPECT_NEAR(info.framesPerSecond, 25.0, 1e-9);
        EXPECT_EQ(info.videoPackets, kFrames);
        EXPECT_EQ(info.keyPackets, kFrames);  // each written as a key frame
        EXPECT_EQ(info.audioStreams, 1);
        EXPECT_EQ(info.audioCodec, "pcm_s16le");
        EXPECT_EQ(info.audioRate, 22050);
        EXPECT_EQ(info.audioChannels, 1);
        EXPECT_EQ(info.audioData, sound);

        const std::vector<testsupport::MoviePicture> pictures = testsupport::DecodeMoviePictures(path, kFrames);
        ASSERT_EQ(pictures.size(), static_cast<std::size_t>(kFrames));
        for (int f = 0; f < kFrames; ++f) {
            const testsupport::MoviePicture& picture = pictures[static_cast<std::size_t>(f)];
            ASSERT_EQ(picture.width, kWidth);
            const Error error = Compare(picture, f, kBand);
            if (c.meanError == 0) {
                EXPECT_EQ(error.largest, 0) << "frame " << f;
            } else {
                // Lossy: close on the whole, and the right way up (the white block bottom left).
                EXPECT_LE(error.mean, c.meanError) << "frame " << f;
                EXPECT_GT(picture.At(4, kHeight - 4) & 0xFF, 200u) << "frame " << f;
                EXPECT_LT(picture.At(4, kHeight - 4 - 24) & 0xFF, 200u) << "frame " << f;
            }
        }
    }
}

TEST(MovieWriterTest, TheOptionsOfAHandlerReachItsCompressor) {
    testsupport::TempDir dir;
    // Writes eight frames, each a key frame only when asked, and answers the file's size.
    auto write = [&](const CompressOptions& options, bool keyFrames, const std::string& name) {
        const std::string path = dir.File(name);
        AviWriter writer;
        EXPECT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kOk);
        EXPECT_EQ(writer.SetCompressor(options), Result::kOk);
        EXPECT_EQ(writer.SetVideoFormat(kWidth, kHeight, 24), Result::kOk);
        EXPECT_EQ(writer.Open(path), Result::kOk);
        for (int f = 0; f < 8; ++f) {
            const std::vector<std::uint8_t> bits = Bitmap(f, 0);
            EXPECT_EQ(writer.WriteVideo(bits.data(), bits.size(), keyFrames), Result::kOk);
        }
        EXPECT_EQ(writer.Close(), Result::kOk);
        return testsupport::ReadMovie(path);
    };
    // Quality: the finest quality takes more bytes than the coarsest.
    const auto fine = write(Options(movie::kHandlerMjpeg, movie::kQualityMax), true, "fine.avi");
    const auto coarse = write(Options(movie::kHandlerMjpeg, 0), true, "coarse.avi");
    EXPECT_GT(testsupport::ReadWholeFile(dir.File("fine.avi")).size(), testsupport::ReadWholeFile(dir.File("coarse.avi")).size());
    EXPECT_EQ(fine.videoPackets, 8);
    EXPECT_EQ(coarse.videoPackets, 8);
    // Key-frame rate: MPEG-4 frames not asked to be key frames are, every third one.
    CompressOptions everyThird = Options(movie::kHandlerMpeg4);
    everyThird.flags |= movie::kCompressKeyFrames;
    everyThird.keyFrameEvery = 3;
    const auto keyed = write(everyThird, false, "keyed.avi");
    EXPECT_EQ(keyed.videoPackets, 8);
    EXPECT_EQ(keyed.keyPackets, 3);  // frames 0, 3, 6
}

TEST(MovieWriterTest, AMovieThatCannotBeMadeLeavesTheFileAsItWas) {
    testsupport::TempDir dir;
    const std::string path = dir.File("holiday.avi");
    testsupport::WriteWholeFile(path, "the user's own movie");

    // A compressor this program does not offer.
    {
        AviWriter writer;
        ASSERT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kOk);
        EXPECT_EQ(writer.SetCompressor(Options(movie::FourCC('c', 'v', 'i', 'd'))), Result::kNoCompressor);
        EXPECT_NE(writer.ErrorText().find("cvid"), std::string::npos) << writer.ErrorText();
        EXPECT_EQ(writer.SetVideoFormat(kWidth, kHeight, 24), Result::kBadParam);
        EXPECT_EQ(writer.Open(path), Result::kBadParam);
    }
    // A size the compressor cannot take (MPEG-4 is at most 8191 wide), frames of another format,
    // steps out of order and sizes that are no sizes.
    {
        AviWriter writer;
        ASSERT_EQ(writer.CreateVideoStream(8200, kHeight, 1000, 40), Result::kOk);
        EXPECT_EQ(writer.SetCompressor(Options(movie::kHandlerMpeg4)), Result::kCompressor);
    }
    {
        AviWriter writer;
        EXPECT_EQ(writer.SetCompressor(Options(movie::kHandlerFfv1)), Result::kBadParam);
        ASSERT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kOk);
        EXPECT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kBadParam);
        ASSERT_EQ(writer.SetCompressor(Options(movie::kHandlerFfv1)), Result::kOk);
        EXPECT_EQ(writer.SetVideoFormat(kWidth, kHeight, 32), Result::kBadFormat);
        EXPECT_EQ(writer.SetVideoFormat(kWidth, kHeight + 2, 24), Result::kBadFormat);
        EXPECT_EQ(writer.CreateAudioStream(movie::AudioFormat{2, 22050, 16, 2}), Result::kUnsupported);
        const std::vector<std::uint8_t> bits = Bitmap(0, 0);
        EXPECT_EQ(writer.WriteVideo(bits.data(), bits.size(), true), Result::kBadParam);
    }
    for (const auto& size : {std::pair{0, 48}, std::pair{64, -1}, std::pair{20000, 48}}) {
        AviWriter writer;
        EXPECT_EQ(writer.CreateVideoStream(size.first, size.second, 1000, 40), Result::kBadParam);
    }
    EXPECT_EQ(testsupport::ReadWholeFile(path), "the user's own movie");

    // A folder that does not exist: no file, and the writer says so.
    AviWriter writer;
    ASSERT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kOk);
    ASSERT_EQ(writer.SetCompressor(Options(movie::kHandlerFfv1)), Result::kOk);
    ASSERT_EQ(writer.SetVideoFormat(kWidth, kHeight, 24), Result::kOk);
    EXPECT_EQ(writer.Open(dir.File("no/such/folder.avi")), Result::kFileOpen);
    EXPECT_EQ(writer.Close(), Result::kBadParam);
}

TEST(MovieWriterTest, ANameIsAlwaysAFileNeverAnotherProtocol) {
    testsupport::TempDir dir;
    // FFmpeg reads "<protocol>:" in a name as a protocol of its own; a movie's name is a file.
    const std::string path = dir.File("pipe:1.avi");
    AviWriter writer;
    ASSERT_EQ(writer.CreateVideoStream(kWidth, kHeight, 1000, 40), Result::kOk);
    ASSERT_EQ(writer.SetCompressor(Options(movie::kHandlerUncompressed)), Result::kOk);
    ASSERT_EQ(writer.SetVideoFormat(kWidth, kHeight, 24), Result::kOk);
    ASSERT_EQ(writer.Open(path), Result::kOk) << writer.ErrorText();
    const std::vector<std::uint8_t> bits = Bitmap(0, 0);
    ASSERT_EQ(writer.WriteVideo(bits.data(), bits.size(), true), Result::kOk);
    ASSERT_EQ(writer.Close(), Result::kOk);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(testsupport::ReadMovie(path).videoPackets, 1);
    // Without an audio stream there is nothing to write sound to.
    EXPECT_EQ(writer.WriteAudio(bits.data(), 4), Result::kBadParam);
}

}  // namespace
