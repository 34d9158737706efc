#pragma once

// Before each scene draw: the App's view settings copied into the level view,
// and its model layer remade for the frame's factor and margins.

#include <cstdint>

#include "render/frame_target.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

// The model layer's factor: the frame's supersampling factor F, raised with
// the zoom when F is 2 or more to max(F, min(ceil(zoom × F − 0.01), 4)).
std::uint32_t modelLayerFactor(std::uint32_t factor, float zoom);

// The drawing context, the shadows, HUD and model-layer options, the combat
// font and whether a screen covers the view go into the view; an existing
// model layer is remade when its factor or base size (640 × 480 plus twice
// the margins) changed. A remake that fails warns "actor layer ×<factor>:
// <error>" and falls back to factor 1 at 640 × 480; it is tried again on the
// next frame.
void syncViewTargets(world::state::LevelView& view, const SceneOptions& options);

}  // namespace halvren::render
