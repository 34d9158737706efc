#include "render/effects/draw_effects.h"

#include <algorithm>
#include <cmath>

#include "app/config/tuning.h"
#include "battle/state/battle_state.h"
#include "render/effects/attack_visuals.h"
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

constexpr float kParticleUnit = 5.8479533f;
constexpr std::array<std::array<float, 2>, 4> kQuadUvs{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

bool finite(EffectVec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

EffectSprite plainSprite(std::string_view texture, std::uint32_t frame, EffectVec3 at, float half, float red, float green,
                         float blue) {
    EffectSprite sprite;
    sprite.texture = texture;
    sprite.frame = frame;
    sprite.position = at;
    sprite.half_size = half;
    sprite.red = red;
    sprite.green = green;
    sprite.blue = blue;
    return sprite;
}

void drawFireTiles(DrawContext& context, const EffectView& view, const World& world, float k) {
    const battle::state::BattleState& battle = *world.battle;
    const data::GridMap& grid = world.geometry.grid;
    const std::uint32_t width = battle.grid.width, height = battle.grid.height;
    const float c0 = std::cos(grid.rotation), s0 = std::sin(grid.rotation);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::size_t tile = static_cast<std::size_t>(r) * width + c;
            if (tile >= battle.fireTurns.size() || battle.fireTurns[tile] == 0) continue;
            constexpr std::uint32_t side = battle::state::kFlickerSide;
            const bool inTable = r < side && c < side;
            const std::uint32_t p = inTable ? battle.flicker_seeds[r * side + c] : 1u;
            const std::uint32_t q = inTable ? battle.flicker_seeds[c * side + r] : 1u;
            const float a = (static_cast<float>(c) + 0.5f) * grid.xSize, b = (static_cast<float>(r) + 0.5f) * grid.ySize;
            const EffectVec3 at{grid.centerX + a * c0 - b * s0 + (static_cast<float>(q) / 150.0f - 0.1f) * grid.xSize,
                                grid.centerY + a * s0 + b * c0 + (static_cast<float>(p) / 150.0f - 0.1f) * grid.ySize,
                                grid.centerZ + 130.0f * k};
            const std::uint32_t frame = static_cast<std::uint32_t>((world.effect_tick + p) % 15u);
            drawEffectSprite(context, view,
                             plainSprite("flame", frame, at, (static_cast<float>(p) + 200.0f) * k, 1.0f, 1.0f, 1.0f));
        }
}

void drawBurningFighters(DrawContext& context, const EffectView& view, const World& world) {
    const float intensity = config::tunableFloat("fighter_fire_intensity", 1.0f);
    const std::vector<battle::state::FighterSlot>& fighters = world.battle->fighters;
    for (std::size_t i = 0; i < fighters.size(); ++i) {
        const battle::state::FighterSlot& slot = fighters[i];
        if (slot.gone || slot.burnTurns <= 0 || slot.object == nullptr || slot.object->engine == nullptr) continue;
        const world::state::ScreenBox& box = slot.object->engine->screen_box;
        if (box.valid == 0) continue;
        const float h = box.bottom - box.top;
        const ScreenRect rect{box.left - view.scroll[0], box.top - std::trunc(h / 8.0f) - view.scroll[1],
                              box.right - box.left, h};
        const auto frame = static_cast<std::uint32_t>((world.effect_tick + 5u * i) % 15u);
        drawEffectRect(context, "flame", frame, rect, (static_cast<float>(box.opacity) / 255.0f) * intensity, {1, 1, 1},
                       1, true);
    }
}

float unitOf(const data::Model& model) { return model.size > 0.0f ? model.size : 24.0f; }

// The model-space point placed as the model is: base rotation and offset,
// the unit, the height as world z, the ground turned by the yaw.
EffectVec3 placedPoint(const data::Model& model, const raster::ModelInstance& instance, std::array<float, 3> p) {
    const auto& m = model.baseRotation;
    const float unit = unitOf(model) * instance.scale;
    const float h0 = (m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + model.offset[0]) * unit;
    const float h1 = (m[3] * p[0] + m[4] * p[1] + m[5] * p[2] + model.offset[1]) * unit;
    const float h2 = (m[6] * p[0] + m[7] * p[1] + m[8] * p[2] + model.offset[2]) * unit;
    const float cy = std::cos(instance.yaw), sy = std::sin(instance.yaw);
    return {h0 * cy - h2 * sy + instance.x, h0 * sy + h2 * cy + instance.y, h1 + instance.base};
}

void drawGlows(DrawContext& context, const EffectView& view, world::state::LevelView& levelView, const World& world,
               float k) {
    if (world.runtime == nullptr) return;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const bool project = rules::projectMode();
    for (std::size_t n = 0; n < runtime.objects.size(); ++n) {
        ScriptObject* object = runtime.objects[n].get();
        if (object == nullptr || object->engine == nullptr || object->active != 1) continue;
        const world::state::WorldObject& record = *object->engine;
        if (record.kind != world::state::ObjectKind::actor || record.disabled != 0 || record.placed == 0) continue;
        const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(runtime, *object);
        const rules::GlowRow* row = glowRowFor(project ? who.className : std::string_view(),
                                               project ? who.name : std::string_view(),
                                               static_cast<std::int32_t>(who.classicId));
        if (row == nullptr) continue;
        const data::Model* model = modelByName(*context.modelCache, script::runtime::meshmorphName(*object));
        if (model == nullptr) continue;
        const raster::ModelInstance instance = raster::modelInstanceOf(levelView, *object, *model);
        if (instance.valid == 0) continue;
        const std::uint32_t last = model->frameCount > 0 ? model->frameCount - 1 : 0;
        const std::uint32_t frame = std::min(instance.frame, last);
        std::uint32_t j = 0;
        forEachLink(row->links, [&](std::string_view link) {
            const std::uint32_t index = j++;
            const std::optional<std::array<float, 3>> p = data::modelPointNamed(*model, frame, link);
            if (!p) return;
            const EffectVec3 at = placedPoint(*model, instance, *p);
            if (!finite(at)) return;
            const auto tick = static_cast<std::uint32_t>((world.effect_tick + 3u * index) % 64u);
            drawEffectSprite(context, view, plainSprite(row->effect, tick, at, row->size * k, row->rgb.x, row->rgb.y, row->rgb.z));
        });
    }
}

Status drawMorphs(DrawContext& context, const EffectView& view, const World& world, float k) {
    const float s = config::tunableFloat("morf_scale", 3.0f);
    const float z = config::tunableFloat("morf_scale_z", 4.0f);
    const float o = config::tunableFloat("morf_a", 0.5f);
    for (const world::state::MorphState& morph : world.morphs) {
        const EffectVec3 at{morph.position[0], morph.position[1], morph.position[2]};
        HV_TRY(drawAdditiveModel(context, view, "nowy", at, {0.0f, 1.0f}, k * s, z / s, morph.growth * o));
    }
    return {};
}

void drawMorphSparkles(DrawContext& context, const EffectView& view, const World& world, float k) {
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    const std::string_view texture = row != nullptr ? row->morphSparks : std::string_view("poswiata");
    if (texture.empty()) return;
    const float size = row != nullptr ? row->morphSparksSize : 80.0f;
    const rules::RowVec3 rgb = row != nullptr ? row->morphSparksRgb : rules::RowVec3{0.5f, 0.5f, 0.8f};
    for (const world::state::MorphState& morph : world.morphs)
        for (const world::state::MorphPart& part : morph.parts) {
            if (part.on == 0) continue;
            const EffectVec3 at{morph.position[0] + std::cos(part.phase) * 200.0f * part.radius,
                                morph.position[1] + std::sin(part.phase) * 200.0f * part.radius,
                                morph.position[2] + part.offset};
            drawEffectSprite(context, view, plainSprite(texture, 0, at, k * size, rgb.x, rgb.y, rgb.z));
        }
}

void drawEffectList(DrawContext& context, const EffectView& view, const World& world, float k) {
    for (const world::state::EffectInstance& e : world.effects) {
        if (e.delay != 0) continue;
        const bool fade = e.fade_step > 0.0f;
        const float f = std::isfinite(e.frame) ? std::trunc(e.frame) : 0.0f;
        const std::uint32_t frame = f >= 0.0f && f < 4294967296.0f ? static_cast<std::uint32_t>(f) : 0u;
        const MaterialColour c = materialColourAt(e.material, frame, e.frame_count);
        EffectSprite sprite = materialSprite(c, e.alpha, {e.red, e.green, e.blue});
        sprite.texture = e.texture;
        sprite.frame = fade ? 0u : frame;
        sprite.position = e.position;
        sprite.half_size = e.scale * k * (fade ? e.alpha : 1.0f);
        drawEffectSprite(context, view, sprite);
    }
}

void drawParticleBursts(DrawContext& context, const EffectView& view, const World& world, float k) {
    const std::int32_t restTime = std::max(config::tunableInt("particle_rest_time", 40), 1);
    const std::int32_t blendStart = std::max(config::tunableInt("particle_blend_start", 10), 0);
    for (const world::state::ParticleGroup& burst : world.particle_groups) {
        if (burst.count == 0) continue;
        const EffectTextures textures = effectTexturesByName(context, burst.fading != 0 ? "flare1" : "redcircle");
        if (textures.loaded == 0 || textures.count == 0) continue;
        const std::uint32_t count = std::min<std::uint32_t>(burst.count, world::state::kGroupParticles);
        for (std::uint32_t i = 0; i < count; ++i) {
            const world::state::GroupParticle& p = burst.particles[i];
            if (p.dead != 0) continue;
            const EffectVec3 at{burst.origin.x + p.x * kParticleUnit * k, burst.origin.y + p.y * kParticleUnit * k,
                                burst.origin.z + p.height * kParticleUnit * k};
            if (!finite(at)) continue;
            const float f = static_cast<float>(p.second);
            const float half = p.decay * (1.0f - f / static_cast<float>(restTime)) * (p.rest == 0 ? 0.7f : 1.0f) * k;
            const std::uint32_t frame = p.rest != 0 ? 3u : (i % 2u) + 1u;
            const float o = particleOpacity(p.rest, restTime, blendStart);
            const EffectColour colour = textures.blendKind == 2 ? EffectColour{1, 1, 1, o} : EffectColour{o, o, o, 1};
            drawEffectQuad(context, view, textures.frame(frame), billboardCorners(view.camera, at, half), kQuadUvs, colour);
        }
    }
}

raster::FrameArena& effectArena(DrawContext& context) {
    if (!context.frameArena) context.frameArena = std::make_unique<raster::FrameArena>();
    return *context.frameArena;
}

}  // namespace

float particleOpacity(std::int32_t rest, std::int32_t restTime, std::int32_t blendStart) {
    if (rest <= blendStart) return 1.0f;
    // A rest time not above the blend start has no span to fade over.
    if (restTime <= blendStart) return 0.0f;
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

    if (!combat && battle && world.geometry.grid.present) drawFireTiles(context, view, world, k);
    if (battle) drawBurningFighters(context, view, world);
    view.arena->reset();
    if (!combat && context.modelCache != nullptr) drawGlows(context, view, levelView, world, k);
    HV_TRY(drawMorphs(context, view, world, k));
    if (combat) {
        drawClouds(context, view, world.effect_counters.data(), world.effect_counters.size(), k);
    } else {
        drawMorphSparkles(context, view, world, k);
        drawClouds(context, view, world.effect_counters.data(), world.effect_counters.size(), k);
        drawEffectList(context, view, world, k);
        drawParticleBursts(context, view, world, k);
    }
    return drawAttackVisuals(levelView, context, view, combat);
}

}  // namespace halvren::render
