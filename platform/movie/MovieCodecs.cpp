// The compressors offered for movies: the AVI-capable video encoders of libavcodec, named by
// the four-character handlers AVI files store.

#include <mutex>

#include "platform/movie/Movie.h"
#include "platform/movie/Movie_local.h"

extern "C" {
#include <libavutil/log.h>
}

namespace movie {
namespace {

// The program's order: the first available one is the default compressor.
constexpr CodecEntry kCodecs[] = {
    {kHandlerMjpeg, "Motion JPEG", AV_CODEC_ID_MJPEG, true, false, false},
    {kHandlerMpeg4, "MPEG-4 Part 2", AV_CODEC_ID_MPEG4, true, true, false},
    {kHandlerFfv1, "FFV1 lossless", AV_CODEC_ID_FFV1, false, false, true},
    {kHandlerHuffyuv, "HuffYUV lossless", AV_CODEC_ID_HUFFYUV, false, false, true},
    {kHandlerUncompressed, "Full Frames (Uncompressed)", AV_CODEC_ID_RAWVIDEO, false, false, true},
};

// Depends on how the libavcodec in use was built, so the answer can differ between machines.
bool Available(const CodecEntry& entry) { return avcodec_find_encoder(entry.id) != nullptr; }

// Leaves out the AVCodecID, so callers outside this folder need no FFmpeg header, and copies the
// description into a string of its own.
Codec ToCodec(const CodecEntry& entry) {
    Codec codec;
    codec.handler = entry.handler;
    codec.description = entry.description;
    codec.hasQuality = entry.hasQuality;
    codec.hasKeyFrames = entry.hasKeyFrames;
    codec.lossless = entry.lossless;
    return codec;
}

}  // namespace

// The log level is global to the process, so setting it once is enough however many callers come
// through here.
void QuietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Reads from the lowest byte up, the order FourCC packs them in: kHandlerUncompressed gives "DIB "
// with its trailing blank.
std::string FourCCText(std::uint32_t code) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>((code >> (8 * i)) & 0xFF);
        if (c >= 0x20 && c < 0x7F) text[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return text;
}

// Does not check that the handler is offered; that comes out in FindCodecEntry.
CompressOptions InitialOptions(std::uint32_t handler) {
    CompressOptions options;
    options.streamType = kStreamTypeVideo;
    options.handler = handler;
    options.quality = kQualityMax;
    options.flags = kCompressValid;
    return options;
}

const CodecEntry* FindCodecEntry(std::uint32_t handler) {
    QuietFfmpegLog();
    for (const CodecEntry& entry : kCodecs) {
        // Each handler stands in the table once, so a match without an encoder ends the search.
        // The pointer refers to the constant table and stays valid.
        if (entry.handler == handler) return Available(entry) ? &entry : nullptr;
    }
    return nullptr;
}

std::vector<Codec> ListCodecs() {
    QuietFfmpegLog();
    std::vector<Codec> codecs;
    for (const CodecEntry& entry : kCodecs) {
        if (Available(entry)) codecs.push_back(ToCodec(entry));
    }
    return codecs;
}

// Goes through FindCodecEntry, so it agrees with what SetCompressor will accept.
std::optional<Codec> FindCodec(std::uint32_t handler) {
    const CodecEntry* entry = FindCodecEntry(handler);
    if (!entry) return std::nullopt;
    return ToCodec(*entry);
}

}  // namespace movie
