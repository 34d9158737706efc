#pragma once

// Plays a video into a texture with its sound.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/sound/sound.h"
#include "base/result.h"
#include "platform/sdl_handles.h"
#include "data/video/video_stream.h"


namespace halvren::data {

// An x position that asks for the picture centred in the 640-pixel frame.
constexpr std::int32_t videoCentred = -1000;

// One playing video: its decoder, the picture as RGBA and as a streaming
// texture, and its whole sound track decoded in advance.
struct VideoPlayer {
    std::unique_ptr<VideoStream> stream;
    double lastFrameTime = -1.0;  // seconds
    std::vector<std::uint8_t> rgba;  // width × height × 4
    platform::TextureHandle texture;
    std::uint64_t startTick = 0;  // SDL_GetTicks of the start
    Sound soundTrack;             // 16-bit stereo 44,100 Hz; empty without sound
    bool hasSound = false;
    std::uint32_t soundId = 0;  // its PlayingSound, 0 while none
    std::uint64_t framesShown = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float x = 0.0f;
    std::int32_t y = 0;
    bool doubled = false;
    bool caption = false;
    bool finished = false;
};

// Opens a video file at its path (at most 599 bytes): pictures, sound track
// and texture. The failing part's error (NameTooLong, BadPathName, NoVideo,
// Overflow, Texture, OutOfMemory) when any part fails; what was made is freed.
Result<std::unique_ptr<VideoPlayer>> openVideoPlayer(SDL_Renderer* renderer, const VideoFile& file, std::int32_t x,
                                                     std::int32_t y, bool doubled);

// Decodes pictures until the one due at `seconds` since the start, dropping
// those whose time has passed, and uploads the last one into the texture.
// The end of the file or a decoding error marks the player finished.
void advanceVideo(VideoPlayer& player, double seconds);

// Frees the decoder and closes the input (the texture goes with the player).
void closeVideoPlayer(VideoPlayer& player);

}  // namespace halvren::data
