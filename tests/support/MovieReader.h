#pragma once

// Reads a movie file back with libavformat and libavcodec, as another program would: its
// streams, every packet, and decoded pictures. The movie tests check what the writer made with
// it; it shares no code with the writer.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct MovieInfo {
    bool opened = false;
    std::string error;
    std::string container;  // the demuxer's name ("avi")
    int videoStreams = 0;
    int audioStreams = 0;

    // The first video stream.
    int width = 0;
    int height = 0;
    std::string videoCodec;  // the decoder's name ("ffv1")
    std::uint32_t videoTag = 0;
    double framesPerSecond = 0.0;
    int videoPackets = 0;
    int keyPackets = 0;

    // The first audio stream.
    std::string audioCodec;
    int audioRate = 0;
    int audioChannels = 0;
    int audioBlockAlign = 0;
    std::int64_t audioBytes = 0;
    std::vector<std::uint8_t> audioData;  // every audio byte, in order
};

// Walks every packet of the file.
MovieInfo ReadMovie(const std::string& path);

// A decoded picture, top row first, 0xRRGGBB per pixel.
struct MoviePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The pictures of the first video stream, decoded in order (at most `limit`); empty when the
// file or its video cannot be read.
std::vector<MoviePicture> DecodeMoviePictures(const std::string& path, int limit);

}  // namespace testsupport
