/*
 * Builds effect records and appends them to world.effects. spawnExplosion fills a record from the
 * tuning table and the rules' effects row, then hands it to addEffect, which may replace its frame
 * count before storing it.
 */
#include "world/tick/effect_list.h"

#include "app/config/tuning.h"
#include "base/memory_boundary.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/trait_calls.h"
#include "world/view/model_services.h"

namespace halvren::world {

namespace {

std::string_view explosionTexture() {
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    return row != nullptr ? row->explosion : std::string_view("explosion1");
}

}  // namespace

void addEffect(state::World& world, const state::EffectInstance& effect) {
    (void)withMemoryBoundary([&]() -> Status {
        // Copied inside the boundary, since copying the texture name can allocate as well as
        // growing the list.
        state::EffectInstance copy = effect;
        if (world.model_source != nullptr && modelServices().effectFrameCount != nullptr)
            copy.frame_count = modelServices().effectFrameCount(world.model_source, copy.texture);
        world.effects.push_back(std::move(copy));
        return {};
    });
}

void spawnExplosion(state::World& world, state::EffectVec3 point) {
    (void)withMemoryBoundary([&]() -> Status {
    const float k = levelActorScale(world);
    const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
    float scale = config::tunableFloat("explosion_scale", 1000.0f);
    const float speed = config::tunableFloat("explosion_speed", 1.0f);
    // The default scale of 1000 stays 1000 in combat and becomes 1500 elsewhere. Only the lift
    // depends on k, not the size.
    if (combat) point.z += 700.0f * k;
    else scale *= 1.5f;
    state::EffectInstance effect;
    effect.texture = std::string(explosionTexture());
    effect.position = point;
    effect.scale = scale;
    effect.speed = 0.5f * speed;
    effect.frame = 0;
    effect.alpha = 1;
    effect.delay = 1;
    effect.fade_step = 0;
    // Stands when addEffect has no model source or no frame count service to ask.
    effect.frame_count = 20;
    effect.fading_out = 0;
    addEffect(world, effect);
    return {};
    });
}

}  // namespace halvren::world
