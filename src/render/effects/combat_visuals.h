#pragma once

// On a combat level the effects are queued into the model layer as effect
// quads, so that the scene depth and the models hide them, then rasterised
// by a second model raster job: fire tiles, glows, morph sparkles, the
// effect list, the hit bursts, trails, and flight sprites and balls.

#include <cstdint>

#include "render/model_cache.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

// Queues the items in their order; `drawn` is set once a quad is queued.
void queueCombatVisuals(world::state::LevelView& view, world::state::ModelLayer& layer, ModelCache& models,
                        std::uint8_t* drawn);

}  // namespace halvren::render
