#pragma once

// Movie files: our substitute for AVIFile and the video compressors, over libavformat,
// libavcodec and libswscale. No FFmpeg type leaves this folder.
//
// Shape:
//  - The compressors are the AVI-capable video encoders of libavcodec (Motion JPEG, MPEG-4
//    part 2, FFV1, HuffYUV) and uncompressed frames, each named by the four-character handler
//    an AVI file stores for it. The program stores that handler ("MovieCodec") and hands it
//    back in CompressOptions.
//  - AviWriter writes one AVI file: one video stream of 24-bit frames handed over as device-
//    independent bitmaps (bottom row first, as AVIStreamWrite takes them), compressed by the
//    chosen compressor, and optionally one uncompressed PCM audio stream.
//
// Unlike AVIFile, every stream is declared before the file is made (Open): an AVI header names
// its streams up front. A writer that fails before Open has not touched the file.
//
// Everything here runs on one thread; a writer is not shared between threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace movie {

// A four-character code as an AVI file stores it: the first character in the lowest byte.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}
// The code's four characters, a character that does not print as '?'.
std::string FourCCText(std::uint32_t code);

inline constexpr std::uint32_t kStreamTypeVideo = FourCC('v', 'i', 'd', 's');
inline constexpr std::uint32_t kStreamTypeAudio = FourCC('a', 'u', 'd', 's');

// Handlers of the compressors offered.
inline constexpr std::uint32_t kHandlerMjpeg = FourCC('M', 'J', 'P', 'G');
inline constexpr std::uint32_t kHandlerMpeg4 = FourCC('F', 'M', 'P', '4');
inline constexpr std::uint32_t kHandlerFfv1 = FourCC('F', 'F', 'V', '1');
inline constexpr std::uint32_t kHandlerHuffyuv = FourCC('H', 'F', 'Y', 'U');
inline constexpr std::uint32_t kHandlerUncompressed = FourCC('D', 'I', 'B', ' ');

// Flags of CompressOptions, with the values AVI compression options give them.
inline constexpr std::uint32_t kCompressKeyFrames = 0x4;  // keyFrameEvery applies
inline constexpr std::uint32_t kCompressValid = 0x8;      // the record has been filled in

// The highest quality (AVI quality runs from 0 to 10000).
inline constexpr std::uint32_t kQualityMax = 10000;

// The fields of the AVI compression options record that the program fills in and reads.
// All zero until a dialog fills it in.
struct CompressOptions {
    std::uint32_t streamType = 0;     // kStreamTypeVideo once filled in
    std::uint32_t handler = 0;        // the compressor's four-character code
    std::uint32_t keyFrameEvery = 0;  // frames between forced key frames (with kCompressKeyFrames)
    std::uint32_t quality = 0;        // 0..kQualityMax; used by compressors that have a quality
    std::uint32_t flags = 0;
};

// The options of a compressor chosen for the first time: a video stream, filled in, at the
// finest quality, no forced key frames.
CompressOptions InitialOptions(std::uint32_t handler);

// One compressor as the options dialog offers it.
struct Codec {
    std::uint32_t handler = 0;
    std::string description;     // the text the dialog shows ("Motion JPEG")
    bool hasQuality = false;     // CompressOptions::quality changes the picture
    bool hasKeyFrames = false;   // CompressOptions::keyFrameEvery changes the stream
    bool lossless = false;
};

// The compressors this machine offers, in the program's order (Motion JPEG, MPEG-4 part 2,
// FFV1, HuffYUV, uncompressed), each only when libavcodec can encode it.
std::vector<Codec> ListCodecs();
// The offered compressor of that handler; none for a handler not offered here.
std::optional<Codec> FindCodec(std::uint32_t handler);

// Results, with AVIFile's values (the log quotes them).
enum class Result : std::uint32_t {
    kOk = 0,
    kUnsupported = 0x80044065,   // a format or size the compressor cannot take
    kBadFormat = 0x80044066,     // a frame format other than the stream's
    kMemory = 0x80044067,
    kBadParam = 0x8004406A,      // a call out of order, or a bad argument
    kFileWrite = 0x8004406E,
    kFileOpen = 0x8004406F,
    kCompressor = 0x80044070,    // the compressor failed to start or to encode
    kNoCompressor = 0x80044071,  // no compressor of that handler is offered
};

// The format of PCM audio, as a WAV file's format block gives it.
struct AudioFormat {
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    std::uint16_t blockAlign = 0;     // bytes per sample frame: channels x bits / 8
};

class AviWriter {
public:
    AviWriter();
    // An unfinished file (not closed) is closed as it stands: the caller deletes it.
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // The steps in their order; each answers kOk or why it failed (ErrorText says more).
    // The video stream: frame size in pixels and rate / scale frames per second.
    Result CreateVideoStream(int width, int height, std::uint32_t rate, std::uint32_t scale);
    // Its compressor, from the options' handler, quality and key-frame rate.
    Result SetCompressor(const CompressOptions& options);
    // The frames the caller will write: the stream's size at 24 bits per pixel only.
    Result SetVideoFormat(int width, int height, int bitsPerPixel);
    // An optional PCM audio stream.
    Result CreateAudioStream(const AudioFormat& format);
    // Deletes `path` (a native path, always a file: no protocol prefix is read) and writes
    // the new file's header.
    Result Open(const std::string& path);

    // One frame: height rows of width x 3 bytes (blue, green, red), bottom row first. A key
    // frame is coded without reference to the frames before it.
    Result WriteVideo(const std::uint8_t* frame, std::size_t bytes, bool keyFrame);
    // Whole sample frames of the audio stream, following those written before.
    Result WriteAudio(const std::uint8_t* samples, std::size_t bytes);
    // Drains the compressor, writes the index and closes the file. kOk only when every byte
    // reached the file.
    Result Close();

    int FramesWritten() const;
    const std::string& ErrorText() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace movie
