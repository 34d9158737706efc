/*
 * Opens a video as a picture stream, a fully decoded sound track and a streaming texture, then
 * steps the pictures by a clock the caller supplies. openVideoPlayer builds everything or returns
 * an error, advanceVideo decodes up to the given time and uploads the newest picture, and
 * closeVideoPlayer drops the stream, after which advancing just marks the video finished.
 */
#include "data/video/video_player.h"

#include <new>

#include <SDL3/SDL_render.h>

#include "base/log.h"
#include "base/memory_boundary.h"

namespace halvren::data {
namespace {

constexpr std::size_t videoPathLimit = 600;
constexpr double pictureInterval = 1.0 / 15.0;

}  // namespace

Result<std::unique_ptr<VideoPlayer>> openVideoPlayer(SDL_Renderer* renderer, const VideoFile& file, std::int32_t x,
                                                     std::int32_t y, bool doubled) {
    if (file.path.size() >= videoPathLimit) return Error::NameTooLong;
    // C functions that take a path stop at the first NUL, so a path holding one would name a
    // different file.
    if (file.path.find('\0') != std::string::npos) return Error::BadPathName;
    if (file.slice && file.size == 0) return Error::NoVideo;
    // A video load is a memory boundary; what was made is freed on every way out.
    return withMemoryBoundary([&]() -> Result<std::unique_ptr<VideoPlayer>> {
        HV_TRY_ASSIGN(std::unique_ptr<VideoStream> stream, openVideoStream(file));
        HV_TRY_ASSIGN(Sound track, decodeVideoAudio(file));
        auto player = std::make_unique<VideoPlayer>();
        std::size_t bytes = 0;
        if (!rgbaBufferSize(stream->width(), stream->height(), bytes)) return Error::Overflow;
        player->rgba.assign(bytes, 0);
        player->width = stream->width();
        player->height = stream->height();
        player->stream = std::move(stream);
        player->soundTrack = std::move(track);
        player->hasSound = !player->soundTrack.samples.empty();
        player->texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                                static_cast<int>(player->width), static_cast<int>(player->height)));
        if (!player->texture) return Error::Texture;
        // Centres within a width of 640: a 320 wide video starts at x 160, and one of 640 or more
        // at 0.
        if (x == videoCentred) {
            player->x = player->width < 640 ? static_cast<float>((640 - player->width) / 2) : 0.0f;
        } else {
            player->x = static_cast<float>(x);
        }
        player->y = y;
        player->doubled = doubled;
        return player;
    });
}

void advanceVideo(VideoPlayer& player, double seconds) {
    if (player.stream == nullptr) {
        player.finished = true;
        return;
    }
    std::uint64_t decoded = 0;
    // The first picture is due at once, whatever the time. After a picture at 1.0 s the next is
    // decoded from about 1.067 s on; when the caller falls behind, the loop decodes several to
    // catch up.
    while (!player.finished && (player.framesShown == 0 || seconds >= player.lastFrameTime + pictureInterval)) {
        // A decoding error ends the video as its end does.
        auto time = player.stream->decodeNext(player.rgba.data(), player.lastFrameTime);
        if (!time || !*time) {
            player.finished = true;
            break;
        }
        player.lastFrameTime = **time;
        ++player.framesShown;
        ++decoded;
    }
    // Each decode overwrites the same buffer, so one upload after the loop shows only the last
    // picture. The pitch is four bytes a pixel, 1280 for a width of 320.
    if (decoded > 0 && player.texture &&
        !SDL_UpdateTexture(player.texture.get(), nullptr, player.rgba.data(), static_cast<int>(player.width * 4))) {
        logSdlError();
    }
}

void closeVideoPlayer(VideoPlayer& player) { player.stream.reset(); }

}  // namespace halvren::data
