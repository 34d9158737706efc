#pragma once

// Composes each frame by mode.

#include <string_view>

#include "base/result.h"

struct SDL_Renderer;

namespace halvren::console {
struct Console;
}
namespace halvren::data {
struct VideoPlayback;
}
namespace halvren::world {
struct GameView;
}

namespace halvren::ui {

struct Screens;

// What one frame shows.
struct FrameSources {
    const Screens& screens;
    const world::GameView& gameView;
    const console::Console& console;
    const data::VideoPlayback& video;
};

// Composes one frame into the current render target (the frame target).
Status drawFrame(SDL_Renderer* renderer, const FrameSources& sources);

// One line of debug text on its dark box (the perf overlay).
void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text);

}  // namespace halvren::ui
