#pragma once

// The play view's scene: drawn into the frame target, or, zoomed, into the
// world layer that is then enlarged about the view's middle.

#include "base/result.h"

struct SDL_Renderer;

namespace halvren::render {
struct FrameTarget;
}
namespace halvren::world {
struct GameView;
namespace state {
struct LevelView;
struct PlayView;
}  // namespace state
}  // namespace halvren::world

namespace halvren::ui {

// What the play view's scene is drawn with.
struct PlaySceneSources {
    world::state::LevelView& view;
    const world::GameView& gameView;  // scroll, zoom, pointer and clock
    render::FrameTarget& frame;
    const world::state::PlayView* playView = nullptr;  // the action list and the pointer's modes
};

// Sets the view's hover and targeting flags, then draws the scene at the
// view's scroll (less the margins, plus the World's shake) and pointer.
Status drawPlayScene(SDL_Renderer* renderer, const PlaySceneSources& sources);

}  // namespace halvren::ui
