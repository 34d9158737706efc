#include "data/video/video_stream.h"

#include <sys/stat.h>

#include <limits>
#include <new>
#include <stdexcept>

#include "data/video/ffmpeg_library.h"

namespace halvren::data {
namespace {

// Only called once ffmpegLibrary() answered.
const FfmpegLibrary& av() { return *ffmpegLibrary(); }

constexpr double fallbackFrameStep = 1.0 / 15.0;
// Larger pictures are not what a game video is; refusing them keeps every
// size computation far from overflow.
constexpr std::uint32_t maxVideoSide = 16384;

void quietFfmpeg() { av().av_log_set_level(AV_LOG_QUIET); }

// FFmpeg reads a "name:" prefix as a protocol; the file protocol keeps every
// path a plain file on disk.
// Always through the file protocol, so that no path picks another one; a
// package's stored video is read as a slice of the package file.
std::string fileUrl(const VideoFile& file) {
    if (!file.slice) return "file:" + file.path;
    return "subfile,,start," + std::to_string(file.offset) + ",end," + std::to_string(file.offset + file.size) +
           ",,:file:" + file.path;
}

// Opens a video file as AVI only, reading through the file protocol only: a
// playlist or concat list saved under a video's name would otherwise open
// files and URLs it names, anywhere. FFmpeg opens blocking, so anything but a
// regular file (a FIFO would hang the open) is refused before it sees the path.
Status openSandboxed(AVFormatContext** format, const VideoFile& file) {
    struct stat st {};
    if (::stat(file.path.c_str(), &st) != 0) return Error::NoVideo;
    if (!S_ISREG(st.st_mode)) return Error::NotFile;
    // Made before the options, so that running out of memory here leaks nothing.
    const std::string url = fileUrl(file);
    AVDictionary* options = nullptr;
    av().av_dict_set(&options, "format_whitelist", "avi", 0);
    // A packaged video is a slice of its package, read through subfile over file.
    av().av_dict_set(&options, "protocol_whitelist", "file,subfile", 0);
    const int opened = av().avformat_open_input(format, url.c_str(), nullptr, &options);
    av().av_dict_free(&options);
    if (opened < 0) return Error::NoVideo;
    return {};
}

// Owns what decodeVideoAudio opens, whichever way it leaves.
struct AudioDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~AudioDecoder() {
        av().av_frame_free(&frame);
        av().av_packet_free(&packet);
        av().swr_free(&resampler);
        av().avcodec_free_context(&codec);
        av().avformat_close_input(&format);
    }
};

struct TrackWriter {
    SwrContext* resampler;
    std::vector<std::int16_t>& samples;

    // Converts `count` input samples (or drains the resampler for null input)
    // and appends what comes out.
    Status convert(const std::uint8_t** input, int count, int inputRate) {
        for (;;) {
            const std::int64_t capacity64 =
                (input ? static_cast<std::int64_t>(count) * 44100 / std::max(inputRate, 1) : 0) + 256;
            if (capacity64 > (1 << 24)) return Error::BadAudio;
            const int capacity = static_cast<int>(capacity64);
            const std::size_t old = samples.size();
            // The video load's boundary names running out of memory.
            samples.resize(old + static_cast<std::size_t>(capacity) * 2);
            std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(samples.data() + old)};
            const int written = av().swr_convert(resampler, out, capacity, input, input ? count : 0);
            if (written < 0) {
                samples.resize(old);
                return Error::BadAudio;
            }
            samples.resize(old + static_cast<std::size_t>(written) * 2);
            // With input, what did not fit stays buffered for the next call;
            // when draining, go on until nothing comes out.
            if (input || written == 0) return {};
        }
    }
};

}  // namespace

bool rgbaBufferSize(std::uint32_t width, std::uint32_t height, std::size_t& bytes) {
    if (width == 0 || height == 0 || width > maxVideoSide || height > maxVideoSide) return false;
    const std::uint64_t size = std::uint64_t{width} * height * 4;
    if (size > std::numeric_limits<std::size_t>::max()) return false;
    bytes = static_cast<std::size_t>(size);
    return true;
}

VideoStream::~VideoStream() {
    if (ffmpegLibrary() == nullptr) return;  // nothing was opened
    av().av_frame_free(&frame_);
    av().av_packet_free(&packet_);
    av().sws_freeContext(scaler_);
    av().avcodec_free_context(&codec_);
    av().avformat_close_input(&format_);
}

Result<std::unique_ptr<VideoStream>> openVideoStream(const VideoFile& file) {
    if (ffmpegLibrary() == nullptr) return Error::NoVideo;
    quietFfmpeg();
    std::unique_ptr<VideoStream> stream;
    stream = std::make_unique<VideoStream>();
    VideoStream& s = *stream;
    HV_TRY(openSandboxed(&s.format_, file));
    if (av().avformat_find_stream_info(s.format_, nullptr) < 0) return Error::NoVideo;
    const int index = av().av_find_best_stream(s.format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return Error::NoVideo;
    AVStream* video = s.format_->streams[index];
    const AVCodec* decoder = av().avcodec_find_decoder(video->codecpar->codec_id);
    if (decoder == nullptr) return Error::NoVideo;
    s.codec_ = av().avcodec_alloc_context3(decoder);
    if (s.codec_ == nullptr) return Error::OutOfMemory;
    if (av().avcodec_parameters_to_context(s.codec_, video->codecpar) < 0) return Error::NoVideo;
    if (av().avcodec_open2(s.codec_, decoder, nullptr) < 0) return Error::NoVideo;
    std::size_t bytes = 0;
    if (s.codec_->width <= 0 || s.codec_->height <= 0 || s.codec_->pix_fmt == AV_PIX_FMT_NONE ||
        !rgbaBufferSize(static_cast<std::uint32_t>(s.codec_->width), static_cast<std::uint32_t>(s.codec_->height),
                        bytes)) {
        return Error::NoVideo;
    }
    s.width_ = static_cast<std::uint32_t>(s.codec_->width);
    s.height_ = static_cast<std::uint32_t>(s.codec_->height);
    s.sourceFormat_ = s.codec_->pix_fmt;
    s.scaler_ = av().sws_getContext(s.codec_->width, s.codec_->height, s.codec_->pix_fmt, s.codec_->width,
                               s.codec_->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (s.scaler_ == nullptr) return Error::NoVideo;
    s.packet_ = av().av_packet_alloc();
    s.frame_ = av().av_frame_alloc();
    if (s.packet_ == nullptr || s.frame_ == nullptr) return Error::OutOfMemory;
    s.streamIndex_ = index;
    const int denominator = video->time_base.den < 2 ? 1 : video->time_base.den;
    s.timeBase_ = static_cast<double>(video->time_base.num) / denominator;
    return stream;
}

Result<std::optional<double>> VideoStream::decodeNext(std::uint8_t* rgba, double previousTime) {
    for (;;) {
        const int received = av().avcodec_receive_frame(codec_, frame_);
        if (received == 0) break;
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && endOfInput_)) return std::optional<double>();
        if (received != AVERROR(EAGAIN)) return Error::BadFrame;
        // The decoder wants input: feed it the next packet of our stream.
        for (;;) {
            if (av().av_read_frame(format_, packet_) < 0) {
                endOfInput_ = true;
                av().avcodec_send_packet(codec_, nullptr);
                break;
            }
            const bool ours = packet_->stream_index == streamIndex_;
            const int sent = ours ? av().avcodec_send_packet(codec_, packet_) : 0;
            av().av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return Error::BadFrame;
            if (ours) break;
        }
    }
    // The scaler was made for the first picture's size and format; a stream
    // that changes them mid-way is treated as broken rather than read past.
    if (frame_->width != static_cast<int>(width_) || frame_->height != static_cast<int>(height_) ||
        frame_->format != sourceFormat_) {
        av().av_frame_unref(frame_);
        return Error::BadFrame;
    }
    std::uint8_t* destination[1] = {rgba};
    const int stride[1] = {static_cast<int>(width_ * 4)};
    av().sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, destination, stride);
    double frameTime = previousTime + fallbackFrameStep;
    if (frame_->best_effort_timestamp != AV_NOPTS_VALUE) {
        frameTime = static_cast<double>(frame_->best_effort_timestamp) * timeBase_;
    } else if (frame_->pts != AV_NOPTS_VALUE) {
        frameTime = static_cast<double>(frame_->pts) * timeBase_;
    }
    av().av_frame_unref(frame_);
    return std::optional<double>(frameTime);
}

Result<Sound> decodeVideoAudio(const VideoFile& file) {
    Sound track;
    track.channels = 2;
    track.sampleRate = 44100;
    if (ffmpegLibrary() == nullptr) return track;
    quietFfmpeg();
    AudioDecoder d;
    if (!openSandboxed(&d.format, file)) return track;
    if (av().avformat_find_stream_info(d.format, nullptr) < 0) return track;
    const int index = av().av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return track;
    AVStream* audio = d.format->streams[index];
    const AVCodec* decoder = av().avcodec_find_decoder(audio->codecpar->codec_id);
    if (decoder == nullptr) return track;
    d.codec = av().avcodec_alloc_context3(decoder);
    if (d.codec == nullptr) return Error::OutOfMemory;
    if (av().avcodec_parameters_to_context(d.codec, audio->codecpar) < 0) return track;
    if (av().avcodec_open2(d.codec, decoder, nullptr) < 0) return track;
    if (d.codec->sample_rate <= 0 || d.codec->ch_layout.nb_channels <= 0) return track;
    AVChannelLayout inputLayout{};
    if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av().av_channel_layout_default(&inputLayout, d.codec->ch_layout.nb_channels);
    } else if (av().av_channel_layout_copy(&inputLayout, &d.codec->ch_layout) < 0) {
        return Error::OutOfMemory;
    }
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const int made = av().swr_alloc_set_opts2(&d.resampler, &stereo, AV_SAMPLE_FMT_S16, 44100, &inputLayout,
                                         d.codec->sample_fmt, d.codec->sample_rate, 0, nullptr);
    av().av_channel_layout_uninit(&inputLayout);
    if (made < 0 || d.resampler == nullptr || av().swr_init(d.resampler) < 0) return track;
    d.packet = av().av_packet_alloc();
    d.frame = av().av_frame_alloc();
    if (d.packet == nullptr || d.frame == nullptr) return Error::OutOfMemory;

    TrackWriter writer{d.resampler, track.samples};
    const int inputRate = d.codec->sample_rate;
    bool broken = false;
    auto drainFrames = [&]() -> Status {
        while (av().avcodec_receive_frame(d.codec, d.frame) == 0) {
            Status converted = writer.convert(const_cast<const std::uint8_t**>(d.frame->extended_data),
                                              d.frame->nb_samples, inputRate);
            av().av_frame_unref(d.frame);
            if (!converted) {
                if (converted.error() == Error::OutOfMemory) return converted;
                broken = true;
                return {};
            }
        }
        return {};
    };
    while (!broken && av().av_read_frame(d.format, d.packet) >= 0) {
        const bool ours = d.packet->stream_index == index;
        if (ours) av().avcodec_send_packet(d.codec, d.packet);
        av().av_packet_unref(d.packet);
        if (ours) HV_TRY(drainFrames());
    }
    av().avcodec_send_packet(d.codec, nullptr);
    HV_TRY(drainFrames());
    Status flushed = writer.convert(nullptr, 0, inputRate);
    if (!flushed && flushed.error() == Error::OutOfMemory) return Error::OutOfMemory;
    try {
        track.samples.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // Kept: a failed trim is simply dropped, and the track stands as it is.
    }
    return track;
}

}  // namespace halvren::data
