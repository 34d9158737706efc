#pragma once

// Composes each frame by mode.

#include <string_view>

#include "base/result.h"
#include "data/sound/audio_output.h"

struct SDL_Renderer;

namespace halvren::console {
struct Console;
}
namespace halvren::data {
struct VideoPlayback;
}
namespace halvren::world {
struct GameView;
namespace state {
struct ScreenState;
}
}  // namespace halvren::world

namespace halvren::ui {

struct Screens;

// What one frame shows.
struct FrameSources {
    const Screens& screens;
    const world::GameView& gameView;
    const console::Console& console;
    const data::VideoPlayback& video;
    // The menus' pending click and UI sound, played each frame; none
    // without a screen state.
    world::state::ScreenState* screenState = nullptr;
    data::AudioOutput audio;
};

// Composes one frame into the current render target (the frame target), and
// plays the UI sounds waiting for it.
Status drawFrame(SDL_Renderer* renderer, const FrameSources& sources);

// One line of debug text on its dark box (the perf overlay).
void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text);

}  // namespace halvren::ui
