#pragma once

// Effect sprites rasterised into the model layer, so that the scene depth
// and the models hide them: two textured triangles of a billboard, in the
// main layer with alpha blending or in the additive or screen light layer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/image/rgba_image.h"
#include "render/effects/effect_sprite.h"
#include "render/model_cache.h"
#include "world/state/view/level_view.h"

namespace halvren::render {

// An effect's frame images as the level view caches them.
struct EffectFrames {
    const data::RgbaImage* images = nullptr;
    std::size_t count = 0;
};

// Names of 1 to 64 bytes, cached in the level view under the lower-cased
// name; nothing for an effect without a descriptor (not cached) or without
// loadable frames (cached).
std::optional<EffectFrames> effectFrameImages(world::state::LevelView& view, ModelCache& models, std::string_view name);

struct EffectQuadContext {
    world::state::LevelView* view = nullptr;  // its World's camera, its frame cache
    world::state::ModelLayer* layer = nullptr;
    ModelCache* models = nullptr;             // the effect descriptors
    std::uint8_t* drawn = nullptr;            // set to 1 once a quad is submitted
};

// The Material blend word the quad draws with: the sprite's, else add for
// the additive flag, else the descriptor kind's (the two-bit fields of 0x2A91).
std::uint8_t effectQuadBlend(const EffectSprite& sprite, std::uint8_t descriptorKind);

void queueEffectQuad(const EffectQuadContext& context, const EffectSprite& sprite);

}  // namespace halvren::render
