#pragma once

#include "data/video_queue.h"

namespace halvren::app {

struct App;

// What the video routines borrow of the App: its renderer, game path, mixer
// and sound flag, and the level hooks.
data::VideoHost videoHostOf(App& app);

}  // namespace halvren::app
