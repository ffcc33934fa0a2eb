#pragma once

// What the codec list and the writer share inside platform/movie: the table of offered
// compressors with their libavcodec encoders.

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace movie {

struct CodecEntry {
    std::uint32_t handler;
    const char* description;
    AVCodecID id;  // AV_CODEC_ID_RAWVIDEO: frames are stored as they come, no encoder runs
    bool hasQuality;
    bool hasKeyFrames;
    bool lossless;
};

// The entry of an offered handler whose encoder this libavcodec has; null otherwise.
const CodecEntry* FindCodecEntry(std::uint32_t handler);

// FFmpeg's own messages stay out of the program's output; each failure is reported through
// the writer's results instead. Called before any other FFmpeg call.
void QuietFfmpegLog();

}  // namespace movie
