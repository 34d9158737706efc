#pragma once

// The scene of the current location, drawn into the current render target
// once per frame in a fixed order of passes, in scene pixels (background
// pixels minus the scroll).

#include <cstdint>

#include "base/result.h"
#include "world/state/view/level_view.h"
#include "world/state/view/play_view.h"

struct SDL_Renderer;

namespace halvren::render {

struct GridDisplay;

// What one frame of the scene is drawn with besides the view.
struct SceneInput {
    // The background point on the target's top-left pixel (a scroll that is
    // not finite is drawn as 0).
    float scrollX = 0.0f, scrollY = 0.0f;
    // The pointer in target pixels before the scroll: the background point
    // under it is pointer + scroll.
    float pointerX = 0.0f, pointerY = 0.0f;
    std::uint32_t spriteUpscale = 1;  // the frame target's
    std::uint64_t clockMs = 0;        // the view's clock, for the glints' pulse
    const world::state::VerbPopup* actions = nullptr;  // the action list, when one is open
    // The program-wide display state of the grid lines; none: no lines.
    GridDisplay* grid = nullptr;
    // The play view's walk marker, cleared here when its animation ends; none: no marker.
    world::state::ClickMarker* walkMarker = nullptr;
    // The player's battle controls' attack mode: the selected fighter's attack range is shown.
    std::uint8_t attackMode = 0;
};

// Background, sprite layers, debug cells, grid lines, battle overlays,
// markers, world objects, effects, area glints, the action list, the walk
// layer, debug areas and paths, combat texts. The first error stops the
// pass and is returned; a failed SDL draw is logged and is Sdl.
Status drawScene(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input);

}  // namespace halvren::render
