#pragma once

#include <cstdint>

#include "data/video/video_queue.h"

namespace halvren::app {

struct App;

// What the video routines borrow of the App: its renderer, game path, mixer
// and sound flag, and the level hooks.
data::VideoHost videoHostOf(App& app);

// One run-loop step of the playing video at `nowMs` (SDL_GetTicks): its
// pictures follow the clock, and once it has finished the queue goes on.
// False when no video played.
bool stepPlayingVideo(App& app, std::uint64_t nowMs);

}  // namespace halvren::app
