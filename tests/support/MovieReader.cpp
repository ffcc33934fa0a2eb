/*
 * Opens a movie through one shared helper, then either gathers stream facts and raw packets or
 * decodes pictures to packed RGB. Both readers open the file anew and walk it from the start, so
 * neither depends on the other having run. The demuxer is closed by its owning pointer on every
 * return path, while packets, frames and the codec context are freed by hand. ReadMovie passes on
 * the text of a failed open; DecodeMoviePictures just returns no pictures.
 */
#include "tests/support/MovieReader.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace testsupport {
namespace {

struct InputCloser {
    // avformat_close_input both closes and frees, and nulls the pointer it is given, which here is
    // only the local copy.
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

Input OpenInput(const std::string& path, std::string& error) {
    // This setting is process-wide and stays in force after the call.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* raw = nullptr;
    // The "file:" prefix keeps a path containing a colon from being taken for another protocol. A
    // failed open leaves nothing to free.
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0) {
        error = "cannot open " + path;
        return nullptr;
    }
    // Ownership is taken before the next step, so its early return closes the file too.
    Input input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) {
        error = "no stream information in " + path;
        return nullptr;
    }
    return input;
}

}  // namespace

MovieInfo ReadMovie(const std::string& path) {
    MovieInfo info;
    Input input = OpenInput(path, info.error);
    if (!input) return info;
    info.opened = true;
    info.container = input->iformat->name;
    int video = -1, audio = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* s = input->streams[i];
        const AVCodecParameters* par = s->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Every video stream is counted, but only the first one fills the fields and has its
            // packets tallied; audio works the same way.
            if (info.videoStreams++ == 0) {
                video = static_cast<int>(i);
                info.width = par->width;
                info.height = par->height;
                info.videoCodec = avcodec_get_name(par->codec_id);
                info.videoTag = par->codec_tag;
                // An average rate with a zero numerator is unknown, so the stream's base rate
                // stands in. A zero denominator yields 0.0 instead of a division; 30000/1001 gives
                // about 29.97.
                const AVRational rate = s->avg_frame_rate.num ? s->avg_frame_rate : s->r_frame_rate;
                info.framesPerSecond = rate.den ? av_q2d(rate) : 0.0;
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (info.audioStreams++ == 0) {
                audio = static_cast<int>(i);
                info.audioCodec = avcodec_get_name(par->codec_id);
                info.audioRate = par->sample_rate;
                info.audioChannels = par->ch_layout.nb_channels;
                info.audioBlockAlign = par->block_align;
            }
        }
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input.get(), packet) >= 0) {
        // A missing stream leaves its index at -1, which no packet carries, so its totals stay
        // zero.
        if (packet->stream_index == video) {
            ++info.videoPackets;
            if (packet->flags & AV_PKT_FLAG_KEY) ++info.keyPackets;
        } else if (packet->stream_index == audio) {
            info.audioBytes += packet->size;
            info.audioData.insert(info.audioData.end(), packet->data, packet->data + packet->size);
        }
        // The same packet is reused for each read, so its data must be released first.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return info;
}

std::vector<MoviePicture> DecodeMoviePictures(const std::string& path, int limit) {
    std::vector<MoviePicture> pictures;
    std::string error;
    Input input = OpenInput(path, error);
    if (!input) return pictures;
    const AVCodec* decoder = nullptr;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (video < 0 || !decoder) return pictures;
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(context, input->streams[video]->codecpar);
    if (avcodec_open2(context, decoder, nullptr) < 0) {
        avcodec_free_context(&context);
        return pictures;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Moves finished frames out of the decoder until it has none ready or `limit` is reached. One
    // packet may yield no frame or several, so this runs after every accepted packet and once more
    // after the flush.
    auto take = [&] {
        while (static_cast<int>(pictures.size()) < limit && avcodec_receive_frame(context, frame) == 0) {
            MoviePicture picture;
            picture.width = frame->width;
            picture.height = frame->height;
            picture.pixels.resize(static_cast<std::size_t>(frame->width) * frame->height);
            // Source and target sizes are equal, so this only converts the pixel format. BGR0
            // stores blue, green, red and a filler byte, which a little-endian machine reads as
            // 0x00RRGGBB.
            SwsContext* convert = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_BGR0,
                                                 SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
            std::uint8_t* out[4] = {reinterpret_cast<std::uint8_t*>(picture.pixels.data()), nullptr, nullptr, nullptr};
            int outStride[4] = {frame->width * 4, 0, 0, 0};
            sws_scale(convert, frame->data, frame->linesize, 0, frame->height, out, outStride);
            sws_freeContext(convert);
            // The filler byte has no defined value, so it is cleared to let pixels be compared as
            // whole numbers.
            for (std::uint32_t& p : picture.pixels) p &= 0xFFFFFFu;
            pictures.push_back(std::move(picture));
            av_frame_unref(frame);
        }
    };
    while (static_cast<int>(pictures.size()) < limit && av_read_frame(input.get(), packet) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(context, packet) >= 0) take();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, which releases frames it held back
    // for reordering or delay. Without it the last pictures could be lost. If the limit was
    // already met, take() adds nothing.
    avcodec_send_packet(context, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures;
}

}  // namespace testsupport
