#pragma once

// Decodes a video file's picture and sound streams.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "data/sound/sound.h"

struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;
struct AVPacket;
struct AVFrame;

namespace halvren::data {

// Where a video's bytes are: a whole file, or (for a video stored in a
// package) the `size` bytes at `offset` of the package file.
struct VideoFile {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool slice = false;

    VideoFile() = default;
    VideoFile(std::string wholeFile) : path(std::move(wholeFile)) {}  // NOLINT: a path is a whole file
    VideoFile(std::string packageFile, std::uint64_t at, std::uint64_t bytes)
        : path(std::move(packageFile)), offset(at), size(bytes), slice(true) {}
    bool operator==(const VideoFile&) const = default;
};

// The picture decoder of one open video file. Frames come out as RGBA at the
// source size.
class VideoStream {
public:
    VideoStream() = default;
    ~VideoStream();
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    double timeBase() const { return timeBase_; }
    bool endOfInput() const { return endOfInput_; }

    // Decodes the next picture into `rgba` (width × height × 4 bytes) and
    // answers its time in seconds (best-effort timestamp, else pts, else the
    // previous time + 1/15). Nothing when the video has ended; BadFrame when
    // the decoder fails or a picture changes the size or pixel format.
    Result<std::optional<double>> decodeNext(std::uint8_t* rgba, double previousTime);

private:
    friend Result<std::unique_ptr<VideoStream>> openVideoStream(const VideoFile& file);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int streamIndex_ = -1;
    int sourceFormat_ = -1;
    double timeBase_ = 0.0;
    bool endOfInput_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

// Opens a video file by its path for decoding its pictures. NoVideo when it
// cannot be opened or has no decodable picture stream; OutOfMemory.
Result<std::unique_ptr<VideoStream>> openVideoStream(const VideoFile& file);

// The whole sound track of a video file as signed 16-bit stereo at 44,100 Hz;
// an empty sound when the file has no usable sound. OutOfMemory only.
Result<Sound> decodeVideoAudio(const VideoFile& file);

// The RGBA buffer size of a picture, or nothing when it is absurd.
bool rgbaBufferSize(std::uint32_t width, std::uint32_t height, std::size_t& bytes);

}  // namespace halvren::data
