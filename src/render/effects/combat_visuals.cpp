/*
 * Runs the shared effect item walkers with one callback that passes each sprite to
 * queueEffectQuad, along with the view, layer, model cache and drawn flag, where drawEffects gives
 * such walkers a callback that draws directly.
 */
#include "render/effects/combat_visuals.h"

#include "render/effects/effect_items.h"
#include "render/effects/effect_quads.h"

namespace halvren::render {

void queueCombatVisuals(world::state::LevelView& view, world::state::ModelLayer& layer, ModelCache& models,
                        std::uint8_t* drawn) {
    // With no world nothing is queued, and `drawn` keeps the caller's value.
    if (view.world == nullptr) return;
    const world::state::World& world = *view.world;
    const float k = actorScaleValue(world.level_object);
    const EffectQuadContext context{&view, &layer, &models, drawn};
    const auto queue = [&](const EffectSprite& sprite) { queueEffectQuad(context, sprite); };
    items::fireTiles(world, k, queue);
    items::glows(view, models, world, k, queue);
    items::morphSparkles(world, k, queue);
    items::listedEffects(world, k, queue);
    items::burstParticles(world, k, queue);
    items::trailPoints(world, k, queue);
    items::flightSprites(world, k, queue);
}

}  // namespace halvren::render
