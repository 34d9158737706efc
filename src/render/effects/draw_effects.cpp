/*
 * Draws a level's effects in one fixed sequence through a shared EffectView, which carries the
 * camera, the scroll and a frame arena kept in the drawing context. Sprite items reach the screen
 * through a callback handed to the item walkers, while fighter flames, morphs and clouds have
 * drawers of their own. On a combat level the walkers are skipped here, but those three and the
 * attack visuals still run.
 */
#include "render/effects/draw_effects.h"

#include <algorithm>
#include <cmath>

#include "app/config/tuning.h"
#include "battle/state/battle_state.h"
#include "render/effects/attack_visuals.h"
#include "render/effects/effect_items.h"
#include "render/effects/effect_draw.h"
#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "render/raster/model_instance.h"
#include "render/scene/draw_context.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

using script::runtime::ScriptObject;
using world::state::World;

// Reads world.battle unchecked, so the caller must first make sure that it is set.
void drawBurningFighters(DrawContext& context, const EffectView& view, const World& world) {
    const float intensity = config::tunableFloat("fighter_fire_intensity", 1.0f);
    const std::vector<battle::state::FighterSlot>& fighters = world.battle->fighters;
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        const battle::state::FighterSlot& slot = fighters[i];
        if (slot.gone || slot.burnTurns <= 0 || slot.object == nullptr || slot.object->engine == nullptr) continue;
        const world::state::ScreenBox& box = slot.object->engine->screen_box;
        if (box.valid == 0) continue;
        const float h = box.bottom - box.top;
        // The flame has the fighter box's size but sits an eighth of its height higher, in whole
        // pixels: a box 84 high lifts it by 10.
        const ScreenRect rect{box.left - view.scroll[0], box.top - std::trunc(h / 8.0f) - view.scroll[1],
                              box.right - box.left, h};
        // Each slot runs 5 frames ahead of the one before, so neighbours don't flicker in step: at
        // tick 7, slots 0, 1 and 2 show frames 7, 12 and 2.
        const auto frame = static_cast<std::uint32_t>((world.effect_tick + 5u * i) % 15u);
        drawEffectRect(context, "flame", frame, rect, (static_cast<float>(box.opacity) / 255.0f) * intensity, {1, 1, 1},
                       1, true);
    }
}

Status drawMorphs(DrawContext& context, const EffectView& view, const World& world, float k) {
    const float s = config::tunableFloat("morf_scale", 3.0f);
    const float z = config::tunableFloat("morf_scale_z", 4.0f);
    const float o = config::tunableFloat("morf_a", 0.5f);
    for (const world::state::MorphState& morph : world.morphs) {
        const EffectVec3 at{morph.position[0], morph.position[1], morph.position[2]};
        // The height factor is passed relative to the scale: the defaults give 4 / 3. An error
        // leaves the remaining morphs undrawn.
        HV_TRY(drawAdditiveModel(context, view, "nowy", at, {0.0f, 1.0f}, k * s, z / s, morph.growth * o));
    }
    return {};
}

// Created on first use and then owned by the context, so later frames reuse the same arena.
raster::FrameArena& effectArena(DrawContext& context) {
    if (!context.frameArena) context.frameArena = std::make_unique<raster::FrameArena>();
    return *context.frameArena;
}

}  // namespace

float particleOpacity(std::int32_t rest, std::int32_t restTime, std::int32_t blendStart) {
    if (rest <= blendStart) return 1.0f;
    // A rest time not above the blend start has no span to fade over.
    if (restTime <= blendStart) return 0.0f;
    // Both checks above make the divisor positive. With restTime 30 and blendStart 10, a rest of
    // 15 gives 15 / 20 = 0.75; a rest past 30 goes negative and is clamped to 0.
    const float o = static_cast<float>(restTime - rest) / static_cast<float>(restTime - blendStart);
    return std::clamp(o, 0.0f, 1.0f);
}

Status drawEffects(world::state::LevelView& levelView, float scrollX, float scrollY) {
    if (levelView.draw_context == nullptr || levelView.world == nullptr) return {};
    DrawContext& context = *levelView.draw_context;
    const World& world = *levelView.world;
    const float k = actorScaleValue(world.level_object);
    const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
    EffectView view;
    view.arena = &effectArena(context);
    view.camera = world.projection;
    view.scroll[0] = scrollX;
    view.scroll[1] = scrollY;
    const bool battle = world.inBattle && world.battle != nullptr;

    // A combat level's world-objects pass has queued the fire tiles, glows,
    // morph sparkles, effect list and bursts into its model layer.
    const auto draw = [&](const EffectSprite& sprite) { drawEffectSprite(context, view, sprite); };
    if (!combat) items::fireTiles(world, k, draw);
    if (battle) drawBurningFighters(context, view, world);
    // The arena outlives the frame, so it is emptied here, before the model drawers; nothing
    // allocated from it earlier may be used after this.
    view.arena->reset();
    if (!combat && context.modelCache != nullptr) items::glows(levelView, *context.modelCache, world, k, draw);
    HV_TRY(drawMorphs(context, view, world, k));
    if (!combat) items::morphSparkles(world, k, draw);
    drawClouds(context, view, world.effect_counters.data(), world.effect_counters.size(), k);
    if (!combat) {
        items::listedEffects(world, k, draw);
        items::burstParticles(world, k, draw);
    }
    return drawAttackVisuals(levelView, context, view, combat);
}

}  // namespace halvren::render
