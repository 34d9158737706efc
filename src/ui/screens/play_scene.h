#pragma once

// The play view's scene: drawn into the frame target, or, zoomed, into the
// world layer that is then enlarged about the view's middle.

#include "base/result.h"

struct SDL_Renderer;

namespace halvren::render {
struct FrameTarget;
struct GridDisplay;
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
    // The action list, the pointer's modes and the walk marker (cleared when it ends).
    world::state::PlayView* playView = nullptr;
    render::GridDisplay* grid = nullptr;  // the program's grid-line display; none: no lines
    // Drawn over the scene into the same target (the zoomed world layer
    // too) before it is composited; none draws nothing.
    Status (*overScene)(SDL_Renderer* renderer, void* context) = nullptr;
    void* overSceneContext = nullptr;
};

// Sets the view's hover and targeting flags, then draws the scene at the
// view's scroll (less the margins, plus the World's shake) and pointer.
Status drawPlayScene(SDL_Renderer* renderer, const PlaySceneSources& sources);

}  // namespace halvren::ui
