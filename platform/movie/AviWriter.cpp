// The AVI writer: libavformat's AVI muxer with one video stream, compressed by a libavcodec
// encoder (or stored uncompressed), and an optional PCM audio stream.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/movie/Movie.h"
#include "platform/movie/Movie_local.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace movie {
namespace {

// Frames larger than this on a side are refused before any encoder sees them.
constexpr int kMaxSide = 16384;

// The pixel formats a compressor is given, best first: RGB kept as it is where the encoder
// takes it, so that lossless compressors stay lossless; else the encoder's own first choice.
constexpr AVPixelFormat kPreferredFormats[] = {AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR0, AV_PIX_FMT_BGRA,
                                              AV_PIX_FMT_GBRP};

// The quantiser of a quality: 10000 is the finest step the program offers (2), 0 the coarsest (31).
int QuantiserOf(std::uint32_t quality) {
    // Clamping first keeps the unsigned subtraction below from wrapping when a quality above the
    // maximum comes in.
    const std::uint32_t q = quality > kQualityMax ? kQualityMax : quality;
    // Integer division rounds the step down, towards the finer side: quality 7500 gives 2500 * 29
    // / 10000 = 7, so the quantiser is 9.
    return 2 + static_cast<int>((kQualityMax - q) * 29 / kQualityMax);
}

// The outer loop walks the preferences, so their order decides and not the encoder's. An encoder
// that publishes no list gets YUV 4:2:0. The lists end with AV_PIX_FMT_NONE, which stops the inner
// loop.
AVPixelFormat ChoosePixelFormat(const AVCodec& codec) {
    if (!codec.pix_fmts) return AV_PIX_FMT_YUV420P;
    for (AVPixelFormat wanted : kPreferredFormats) {
        for (const AVPixelFormat* f = codec.pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
            if (*f == wanted) return wanted;
        }
    }
    return codec.pix_fmts[0];
}

// av_strerror writes a generic text for a code it does not know, so its result needs no check.
std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns all FFmpeg objects of one writer and records how far the caller has come. The two streams
// belong to `format` and are released with it, which is why the destructor does not touch them.
struct AviWriter::State {
    ~State() {
        // A file left unfinished is closed as it stands.
        if (format && format->pb) avio_closep(&format->pb);
        // These release functions all accept null, so a writer that stopped halfway through its
        // setup is taken down by the same lines. `format` goes last, after its file has been
        // closed through format->pb.
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        avformat_free_context(format);
    }

    // Keeps the text for ErrorText and passes the result through, so that a failing step can
    // report and return in one statement. A later success does not clear the text.
    Result Fail(Result result, std::string text) {
        error = std::move(text);
        return result;
    }
    // Sends every packet the encoder has ready to the file.
    Result DrainEncoder();
    // `from` is the time base in which the packet's timestamps are counted on entry.
    Result WritePacket(AVStream* stream, AVRational from);

    AVFormatContext* format = nullptr;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    // Stays null for uncompressed frames; WriteVideo and Close choose their path by that.
    AVCodecContext* encoder = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    // One packet serves video and audio in turn; it is blank again after each write.
    AVPacket* packet = nullptr;
    // Set as the last act of a successful SetCompressor, so it also tells that this step is done.
    const CodecEntry* codec = nullptr;
    int width = 0;
    int height = 0;
    AVRational frameTime{0, 1};  // seconds per frame: scale / rate
    bool formatSet = false;
    bool opened = false;
    bool closed = false;
    // Frames taken so far, which is also the timestamp of the next one, counted in frameTime.
    std::int64_t frames = 0;
    // Sample frames written so far (one sample for each channel), which is also the timestamp of
    // the next audio packet.
    std::int64_t samples = 0;
    AudioFormat audioFormat;
    std::vector<std::uint8_t> rows;  // an uncompressed frame with its rows padded to 4 bytes
    std::string error;
};

// The muxer may replace a stream's time base when the header is written, so timestamps are
// converted here rather than assumed to match. A pts of 50 counted in 1/25 s becomes 100 in a
// stream that counts in 1/50 s.
Result AviWriter::State::WritePacket(AVStream* stream, AVRational from) {
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, from, stream->time_base);
    // The muxer takes over the packet's data and leaves the packet blank, even on failure. That is
    // why no caller unreferences it before using it again.
    const int rc = av_interleaved_write_frame(format, packet);
    if (rc < 0) return Fail(Result::kFileWrite, "cannot write the movie: " + FfmpegError(rc));
    return Result::kOk;
}

// One frame sent may yield no packet, one or several, hence the loop. EAGAIN means the encoder
// wants another frame first, EOF that it has been flushed and is empty; both are the normal way
// out. WriteVideo calls this after each frame and Close once more after the flush.
Result AviWriter::State::DrainEncoder() {
    for (;;) {
        const int rc = avcodec_receive_packet(encoder, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Result::kOk;
        if (rc < 0) return Fail(Result::kCompressor, "the compressor failed: " + FfmpegError(rc));
        const Result written = WritePacket(video, encoder->time_base);
        if (written != Result::kOk) return written;
    }
}

// The state exists from the start, so the methods use mState without testing it.
AviWriter::AviWriter() : mState(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
AviWriter::~AviWriter() = default;

// A compressed frame counts once the encoder has accepted it, an uncompressed one once the muxer
// has.
int AviWriter::FramesWritten() const { return static_cast<int>(mState->frames); }

// The text of the latest failure, empty if there was none. The reference is good as long as the
// writer lives.
const std::string& AviWriter::ErrorText() const { return mState->error; }

Result AviWriter::CreateVideoStream(int width, int height, std::uint32_t rate, std::uint32_t scale) {
    State& s = *mState;
    // `format` marks the step as begun: once it is allocated, another call is refused even if a
    // later line here failed.
    if (s.format) return s.Fail(Result::kBadParam, "the video stream exists already");
    // Rate and scale go into an AVRational, whose parts are int, and a zero in either would give a
    // meaningless fraction. The side limit also keeps the byte count of a frame within int: 16384
    // * 3 * 16384 is 805306368.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || rate == 0 || scale == 0 ||
        rate > 0x7FFFFFFFu || scale > 0x7FFFFFFFu) {
        return s.Fail(Result::kBadParam, "no such video stream: " + std::to_string(width) + " x " + std::to_string(height));
    }
    QuietFfmpegLog();
    const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
    if (!avi) return s.Fail(Result::kUnsupported, "this libavformat writes no AVI files");
    const int rc = avformat_alloc_output_context2(&s.format, avi, nullptr, nullptr);
    if (rc < 0 || !s.format) return s.Fail(Result::kMemory, "cannot make the movie: " + FfmpegError(rc));
    s.video = avformat_new_stream(s.format, nullptr);
    s.packet = av_packet_alloc();
    if (!s.video || !s.packet) return s.Fail(Result::kMemory, "cannot make the video stream");
    s.width = width;
    s.height = height;
    // The caller gives frames per second as rate / scale, while a time base is seconds per frame,
    // so the fraction is turned over and then reduced. Rate 2500 with scale 100 becomes 100/2500
    // and then 1/25.
    s.frameTime = av_make_q(static_cast<int>(scale), static_cast<int>(rate));
    av_reduce(&s.frameTime.num, &s.frameTime.den, s.frameTime.num, s.frameTime.den, 0x7FFFFFFF);
    s.video->time_base = s.frameTime;
    s.video->avg_frame_rate = av_inv_q(s.frameTime);
    return Result::kOk;
}

// Takes one of two paths. Uncompressed frames only need the stream described and leave `encoder`
// null; the others get an opened encoder, a picture in its pixel format and a scaler that fills
// that picture. On both, `codec` is set only at the end, so SetVideoFormat refuses to go on after
// a failure here.
Result AviWriter::SetCompressor(const CompressOptions& options) {
    State& s = *mState;
    if (!s.video || s.codec) return s.Fail(Result::kBadParam, "the compressor comes after the video stream, once");
    // The entry lies in a constant table, so the pointer may be kept for the life of the writer.
    const CodecEntry* entry = FindCodecEntry(options.handler);
    if (!entry) return s.Fail(Result::kNoCompressor, "no compressor '" + FourCCText(options.handler) + "' here");
    AVCodecParameters* par = s.video->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->width = s.width;
    par->height = s.height;
    if (entry->id == AV_CODEC_ID_RAWVIDEO) {
        // Device-independent bitmaps as they are: BI_RGB, 24 bits, bottom row first.
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->codec_tag = 0;
        par->format = AV_PIX_FMT_BGR24;
        par->bits_per_coded_sample = 24;
        s.codec = entry;
        return Result::kOk;
    }

    const AVCodec* encoder = avcodec_find_encoder(entry->id);
    if (!encoder) return s.Fail(Result::kNoCompressor, std::string("no encoder for ") + entry->description);
    s.encoder = avcodec_alloc_context3(encoder);
    if (!s.encoder) return s.Fail(Result::kMemory, "cannot make the compressor");
    AVCodecContext& e = *s.encoder;
    e.width = s.width;
    e.height = s.height;
    e.pix_fmt = ChoosePixelFormat(*encoder);
    // One tick for each frame, so that WriteVideo can use the plain frame number as the timestamp.
    e.time_base = s.frameTime;
    e.framerate = av_inv_q(s.frameTime);
    e.sample_aspect_ratio = av_make_q(1, 1);
    e.max_b_frames = 0;  // frames leave the compressor in the order they came
    // Without the flag or with a distance of 0 the encoder keeps its own default. Longer distances
    // are capped: a request for 1000 gives 600.
    if (entry->hasKeyFrames && (options.flags & kCompressKeyFrames) && options.keyFrameEvery > 0) {
        e.gop_size = static_cast<int>(std::min<std::uint32_t>(options.keyFrameEvery, 600));
    }
    // FFV1 codes each frame by itself anyway; making each a key frame lets every one be sought.
    if (entry->id == AV_CODEC_ID_FFV1) e.gop_size = 1;
    // The flag asks for a fixed quantiser instead of a target bit rate. FFmpeg expects it in
    // lambda units, hence the factor; WriteVideo copies the value into each picture.
    if (entry->hasQuality) {
        e.flags |= AV_CODEC_FLAG_QSCALE;
        e.global_quality = FF_QP2LAMBDA * QuantiserOf(options.quality);
    }
    int rc = avcodec_open2(s.encoder, encoder, nullptr);
    if (rc < 0) {
        return s.Fail(Result::kCompressor, std::string("cannot start ") + entry->description + " at " +
                                               std::to_string(s.width) + " x " + std::to_string(s.height) + ": " +
                                               FfmpegError(rc));
    }
    // Copied only after the encoder is open, because opening is what fills in its final settings
    // and any extra data the stream header needs.
    rc = avcodec_parameters_from_context(par, s.encoder);
    if (rc < 0) return s.Fail(Result::kMemory, "cannot describe the video stream");
    // Has to follow the copy above, which overwrites the tag. The file then names the very handler
    // the caller chose.
    par->codec_tag = entry->handler;

    // One picture is reused for all frames. Format and size must be set before
    // av_frame_get_buffer, which works out the planes from them.
    s.picture = av_frame_alloc();
    if (!s.picture) return s.Fail(Result::kMemory, "cannot make the frame");
    s.picture->format = e.pix_fmt;
    s.picture->width = s.width;
    s.picture->height = s.height;
    if (av_frame_get_buffer(s.picture, 0) < 0) return s.Fail(Result::kMemory, "cannot make the frame");
    // Source and target have the same size, so only the pixel format is converted.
    s.scaler = sws_getContext(s.width, s.height, AV_PIX_FMT_BGR24, s.width, s.height, e.pix_fmt,
                              SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s.scaler) return s.Fail(Result::kUnsupported, "cannot convert frames for " + std::string(entry->description));
    s.codec = entry;
    return Result::kOk;
}

// Changes nothing in the stream; it checks that the caller's frames match what was declared and
// sets the mark without which Open refuses.
Result AviWriter::SetVideoFormat(int width, int height, int bitsPerPixel) {
    State& s = *mState;
    if (!s.codec) return s.Fail(Result::kBadParam, "the frame format comes after the compressor");
    if (width != s.width || height != s.height || bitsPerPixel != 24) {
        return s.Fail(Result::kBadFormat, "frames of " + std::to_string(width) + " x " + std::to_string(height) + " at " +
                                              std::to_string(bitsPerPixel) + " bits do not fit the stream");
    }
    s.formatSet = true;
    return Result::kOk;
}

// May be called at any point between CreateVideoStream and Open, since the header written by Open
// has to list the stream.
Result AviWriter::CreateAudioStream(const AudioFormat& format) {
    State& s = *mState;
    if (!s.format || s.opened || s.audio) return s.Fail(Result::kBadParam, "the audio stream comes before the file, once");
    const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16;
    // The block size must agree with the other fields because WriteAudio divides by it to count
    // sample frames. Two channels of 16 bits need a blockAlign of 4.
    if (!bitsOk || format.channels == 0 || format.channels > 8 || format.samplesPerSec == 0 ||
        format.samplesPerSec > 384000 || format.blockAlign != format.channels * format.bitsPerSample / 8) {
        return s.Fail(Result::kUnsupported, "no such PCM format");
    }
    s.audio = avformat_new_stream(s.format, nullptr);
    if (!s.audio) return s.Fail(Result::kMemory, "cannot make the audio stream");
    AVCodecParameters* par = s.audio->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = format.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
    av_channel_layout_default(&par->ch_layout, format.channels);
    par->sample_rate = static_cast<int>(format.samplesPerSec);
    par->bits_per_coded_sample = format.bitsPerSample;
    par->block_align = format.blockAlign;
    par->bit_rate = static_cast<std::int64_t>(format.samplesPerSec) * format.blockAlign * 8;
    // One tick for each sample frame, matching the count kept in `samples`.
    s.audio->time_base = av_make_q(1, static_cast<int>(format.samplesPerSec));
    s.audioFormat = format;
    return Result::kOk;
}

// formatSet implies that the video stream and the compressor are in place, so s.codec can be used
// here without a test.
Result AviWriter::Open(const std::string& path) {
    State& s = *mState;
    if (!s.formatSet || s.opened) return s.Fail(Result::kBadParam, "the file comes after the streams, once");
    if (path.empty()) return s.Fail(Result::kFileOpen, "no file name");
    // The result is ignored: usually there is no old file, and a path that cannot be written is
    // reported by avio_open.
    std::remove(path.c_str());
    // "file:" keeps a name with a colon from being read as another protocol.
    int rc = avio_open(&s.format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) return s.Fail(Result::kFileOpen, "cannot create " + path + ": " + FfmpegError(rc));
    s.opened = true;
    AVDictionary* options = nullptr;
    // Uncompressed frames are stored bottom row first, as bitmaps are.
    if (s.codec->id == AV_CODEC_ID_RAWVIDEO) av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    // The call takes the options it knows out of the dictionary and hands back the rest, so the
    // dictionary is freed before the result is looked at, on success and failure alike.
    rc = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (rc < 0) return s.Fail(Result::kFileWrite, "cannot write the header of " + path + ": " + FfmpegError(rc));
    return Result::kOk;
}

// Without an encoder the rows are padded and written as a packet straight away, and `keyFrame` has
// no effect because each such frame is marked as one. With an encoder the frame is converted,
// sent, and whatever packets are ready are written.
Result AviWriter::WriteVideo(const std::uint8_t* frame, std::size_t bytes, bool keyFrame) {
    State& s = *mState;
    if (!s.opened || s.closed) return s.Fail(Result::kBadParam, "no open file");
    const std::size_t rowBytes = static_cast<std::size_t>(s.width) * 3;
    // The caller's rows are packed without padding, so 640 x 480 needs 640 * 3 * 480 = 921600
    // bytes. Bytes beyond that are ignored.
    if (!frame || bytes < rowBytes * static_cast<std::size_t>(s.height)) {
        return s.Fail(Result::kBadFormat, "a frame smaller than the stream's");
    }
    if (!s.encoder) {
        // Bitmap rows in the file start on 4-byte boundaries: a width of 5 gives 15 bytes padded
        // to 16, while a width of 4 gives 12 and needs none.
        const std::size_t padded = (rowBytes + 3) & ~std::size_t{3};
        if (av_new_packet(s.packet, static_cast<int>(padded * static_cast<std::size_t>(s.height))) < 0) {
            return s.Fail(Result::kMemory, "cannot make the packet");
        }
        // Clears the padding bytes, which the row copies below do not reach and which would
        // otherwise carry leftover memory into the file.
        std::memset(s.packet->data, 0, static_cast<std::size_t>(s.packet->size));
        for (int y = 0; y < s.height; ++y) {
            std::memcpy(s.packet->data + padded * static_cast<std::size_t>(y), frame + rowBytes * static_cast<std::size_t>(y),
                        rowBytes);
        }
        // The count goes up only after a successful write, so a failed frame leaves its number to
        // the next one.
        s.packet->pts = s.packet->dts = s.frames;
        s.packet->duration = 1;
        s.packet->flags |= AV_PKT_FLAG_KEY;
        const Result written = s.WritePacket(s.video, s.frameTime);
        if (written == Result::kOk) ++s.frames;
        return written;
    }

    // The encoder may still hold a reference to the previous picture's buffer; in that case this
    // gives the picture a buffer of its own before it is overwritten.
    if (av_frame_make_writable(s.picture) < 0) return s.Fail(Result::kMemory, "cannot write the frame");
    // The compressors take the top row first: the bitmap is read upwards from its last row.
    const std::uint8_t* top[4] = {frame + rowBytes * static_cast<std::size_t>(s.height - 1), nullptr, nullptr, nullptr};
    // The negative stride makes the scaler step back one row at a time: at 640 x 480 it starts at
    // byte 1920 * 479 = 919680 and ends with the row at byte 0.
    const int strides[4] = {-static_cast<int>(rowBytes), 0, 0, 0};
    sws_scale(s.scaler, top, strides, 0, s.height, s.picture->data, s.picture->linesize);
    s.picture->pts = s.frames;
    s.picture->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    s.picture->quality = s.encoder->global_quality;
    const int rc = avcodec_send_frame(s.encoder, s.picture);
    if (rc < 0) return s.Fail(Result::kCompressor, "the compressor refused a frame: " + FfmpegError(rc));
    // Counted before the packets are written: the encoder has used this timestamp, so it must not
    // be given again even if the write fails.
    ++s.frames;
    return s.DrainEncoder();
}

// Copies the samples into a packet of their own, so the caller's buffer is free again on return.
// Timestamps come from the running sample count, so successive calls join without gaps whatever
// their sizes.
Result AviWriter::WriteAudio(const std::uint8_t* samples, std::size_t bytes) {
    State& s = *mState;
    if (!s.opened || s.closed || !s.audio) return s.Fail(Result::kBadParam, "no open audio stream");
    const std::size_t block = s.audioFormat.blockAlign;
    // Nothing to write counts as success, even with a null pointer, but only while an audio stream
    // is open.
    if (bytes == 0) return Result::kOk;
    // A partial sample frame would shift the channels of all that follows. The upper bound keeps
    // the size within the int that av_new_packet takes, with room for the padding it adds.
    if (!samples || bytes % block != 0 || bytes > 0x7FFFFFF0u) return s.Fail(Result::kBadFormat, "not whole sample frames");
    if (av_new_packet(s.packet, static_cast<int>(bytes)) < 0) return s.Fail(Result::kMemory, "cannot make the packet");
    std::memcpy(s.packet->data, samples, bytes);
    // 4096 bytes of 16-bit stereo, with blocks of 4, are 1024 sample frames.
    const auto count = static_cast<std::int64_t>(bytes / block);
    s.packet->pts = s.packet->dts = s.samples;
    s.packet->duration = count;
    s.packet->flags |= AV_PKT_FLAG_KEY;
    const Result written = s.WritePacket(s.audio, av_make_q(1, static_cast<int>(s.audioFormat.samplesPerSec)));
    if (written == Result::kOk) s.samples += count;
    return written;
}

// Runs through to closing the file even when a step fails, and returns the first failure; later
// ones do not replace its result or text.
Result AviWriter::Close() {
    State& s = *mState;
    if (!s.opened || s.closed) return s.Fail(Result::kBadParam, "no open file");
    // Set before anything can fail, so that neither a write nor another Close is accepted
    // afterwards.
    s.closed = true;
    Result result = Result::kOk;
    if (s.encoder) {
        // A null frame tells the encoder that no more will come; DrainEncoder then collects what
        // it held back until EOF.
        const int rc = avcodec_send_frame(s.encoder, nullptr);
        result = rc < 0 ? s.Fail(Result::kCompressor, "the compressor would not finish") : s.DrainEncoder();
    }
    // Must follow the draining: this writes out packets still queued for interleaving and
    // completes the index.
    const int trailer = av_write_trailer(s.format);
    if (trailer < 0 && result == Result::kOk) result = s.Fail(Result::kFileWrite, "cannot finish the movie: " + FfmpegError(trailer));
    // Pushes buffered bytes out so that a late write error, such as a full disk, shows in
    // pb->error. That field has to be read before avio_closep, which frees the context and clears
    // the pointer.
    avio_flush(s.format->pb);
    const bool streamFailed = s.format->pb->error < 0;
    const int closed = avio_closep(&s.format->pb);
    if ((streamFailed || closed < 0) && result == Result::kOk) result = s.Fail(Result::kFileWrite, "cannot write the movie");
    return result;
}

}  // namespace movie
