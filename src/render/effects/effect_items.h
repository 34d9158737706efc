/*
 * Walks the world state and turns each live effect into a sprite or ribbon segment, which it
 * passes at once to the caller's sink. The generators keep no state between calls and do not
 * depend on each other, so a caller may run them in the order it wants its items. Animation comes
 * from counters stored in the world, so the same world state yields the same items. Most
 * generators leave out items that are delayed, dead or finished before they compute a position.
 */
#pragma once

// The effect items both ways of drawing share, as billboards handed to a
// sink: drawEffects draws them, the world-objects pass of a combat level
// queues them into the model layer. Each generator chooses, places and
// colours its items one way only.

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/config/tuning.h"
#include "battle/state/battle_state.h"
#include "render/effects/attack_visuals.h"
#include "render/effects/draw_effects.h"
#include "render/effects/effect_sprite.h"
#include "render/model_cache.h"
#include "render/raster/model_instance.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::render::items {

inline constexpr float kParticleUnit = 5.8479533f;

inline bool finitePoint(EffectVec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline EffectSprite plainSprite(std::string_view texture, std::uint32_t frame, EffectVec3 at, float half, float red = 1.0f,
                                float green = 1.0f, float blue = 1.0f, float alpha = 1.0f) {
    EffectSprite sprite;
    sprite.texture = texture;
    sprite.frame = frame;
    sprite.position = at;
    sprite.half_size = half;
    sprite.red = red;
    sprite.green = green;
    sprite.blue = blue;
    sprite.alpha = alpha;
    return sprite;
}

// A ground-plane width of `half` perpendicular to p0 → p1; (half, 0) when
// they are closer than 1e-4 on the ground.
inline std::array<float, 2> sideways(EffectVec3 p0, EffectVec3 p1, float half) {
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    const float n = std::sqrt(dx * dx + dy * dy);
    // The test is written negated so that a NaN distance also takes the fallback. From (0, 0) to
    // (3, 4) with half 10 the distance is 5 and the result is (-8, 6).
    if (!(n >= 1e-4f)) return {half, 0.0f};
    return {-dy / n * half, dx / n * half};
}

// The segments a ribbon draws, oldest point first: point i lies (n − i)
// steps out along the ribbon's direction, a segment is drawn only while
// its first point is short of the length (the second clamped to it), and
// the texture runs on by the texture step per drawn segment.
template <class Sink>
void ribbonSegments(const world::state::ParticleEmitter& ribbon, float k, std::uint32_t frame, Sink&& sink) {
    // The cap keeps every index below inside the points array, even if placed counts higher. Fewer
    // than two points cannot form a segment.
    const std::uint32_t n = std::min<std::uint32_t>(ribbon.placed, world::state::kEmitterPoints);
    if (n < 2 || ribbon.delay != 0 || std::isnan(ribbon.length)) return;
    const float length = ribbon.length;
    // The reach falls as i rises: with n = 4 and step times scale = 10, points 0 to 3 lie 40, 30,
    // 20 and 10 out.
    const auto reach = [&](std::uint32_t i) { return static_cast<float>(n - i) * ribbon.step * ribbon.scale; };
    const auto placed = [&](std::uint32_t i, float d) {
        const EffectVec3 p = ribbon.points[i];
        return EffectVec3{p.x + ribbon.direction.x * d, p.y + ribbon.direction.y * d, p.z + ribbon.direction.z * d};
    };
    float u = 0.0f;
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
        const float d0 = reach(j);
        // Older points reach further, so a segment that is too far out is skipped and the loop
        // goes on to nearer ones. With the reaches 40, 30, 20, 10 and a length of 25, only the
        // segment from 20 to 10 is drawn. A NaN reach is skipped as well.
        if (!(d0 < length)) continue;
        float d1 = std::min(length, reach(j + 1));
        if (std::isnan(d1)) d1 = length;
        Segment s;
        s.texture = ribbon.texture;
        s.frame = frame;
        s.p0 = placed(j, d0);
        s.p1 = placed(j + 1, d1);
        // The width runs across the line between the moved points, not the stored ones. The taper
        // index counts down from n - 1 at the oldest segment to 1 at the newest.
        s.w = sideways(s.p0, s.p1, ribbon.half_width * k * ribbonTaper(n - 1 - j, ribbon.taper_count, ribbon.taper));
        s.u0 = u;
        // u1 may pass 1 so that the texture runs unbroken across this segment; only the start of
        // the next one is wrapped. From u = 0.75 with a step of 0.5, this segment ends at 1.25 and
        // the next begins at 0.25.
        s.u1 = u + ribbon.uv_step;
        sink(s);
        u = std::fmod(u + ribbon.uv_step, 1.0f);
        // fmod keeps the sign of its input, so a negative step needs this shift back into the
        // range from 0 to 1.
        if (u < 0.0f) u += 1.0f;
        if (!std::isfinite(u)) u = 0.0f;
    }
}

// Fire on the burning tiles of the battle grid.
template <class Sink>
void fireTiles(const world::state::World& world, float k, Sink&& sink) {
    if (!world.inBattle || world.battle == nullptr || !world.geometry.grid.present) return;
    const battle::state::BattleState& battle = *world.battle;
    const data::GridMap& grid = world.geometry.grid;
    const std::uint32_t width = battle.grid.width, height = battle.grid.height;
    const float c0 = std::cos(grid.rotation), s0 = std::sin(grid.rotation);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::size_t tile = static_cast<std::size_t>(r) * width + c;
            // The bounds test must come first: a tile past the end of fireTurns counts as not
            // burning.
            if (tile >= battle.fireTurns.size() || battle.fireTurns[tile] == 0) continue;
            constexpr std::uint32_t side = battle::state::kFlickerSide;
            const bool inTable = r < side && c < side;
            // The table covers only the first side by side tiles; others use seed 1. The second
            // seed is the entry with row and column swapped, which gives the two axes different
            // shifts from one table, except on the diagonal, where both are equal.
            const std::uint32_t p = inTable ? battle.flicker_seeds[r * side + c] : 1u;
            const std::uint32_t q = inTable ? battle.flicker_seeds[c * side + r] : 1u;
            // Half a tile is added to reach the middle of the tile. The offset is then rotated
            // with the grid and counted from (centerX, centerY), so that point is a corner of tile
            // 0.
            const float a = (static_cast<float>(c) + 0.5f) * grid.xSize, b = (static_cast<float>(r) + 0.5f) * grid.ySize;
            // The seed's shift is added after the rotation, so it runs along the world axes. A
            // seed of 30 gives 30 / 150 - 0.1, a shift of 0.1 tile.
            const EffectVec3 at{grid.centerX + a * c0 - b * s0 + (static_cast<float>(q) / 150.0f - 0.1f) * grid.xSize,
                                grid.centerY + a * s0 + b * c0 + (static_cast<float>(p) / 150.0f - 0.1f) * grid.ySize,
                                grid.centerZ + 130.0f * k};
            // Adding the seed starts tiles at different places in the 15-frame loop, so neighbours
            // need not flicker together. The same seed also widens the flame below.
            const std::uint32_t frame = static_cast<std::uint32_t>((world.effect_tick + p) % 15u);
            sink(plainSprite("flame", frame, at, (static_cast<float>(p) + 200.0f) * k));
        }
}

// Glows at the link points of the actors a Glow row names.
template <class Sink>
void glows(world::state::LevelView& levelView, ModelCache& cache, const world::state::World& world, float k, Sink&& sink) {
    if (world.runtime == nullptr) return;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const bool project = rules::projectMode();
    for (std::size_t n = 0; n < runtime.objects.size(); ++n) {
        script::runtime::ScriptObject* object = runtime.objects[n].get();
        if (object == nullptr || object->engine == nullptr || object->active != 1) continue;
        const world::state::WorldObject& record = *object->engine;
        if (record.kind != world::state::ObjectKind::actor || record.disabled != 0 || record.placed == 0) continue;
        const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(runtime, *object);
        // Outside project mode both names are passed empty, which leaves the classic id to pick
        // the row.
        const rules::GlowRow* row = glowRowFor(project ? who.className : std::string_view(),
                                               project ? who.name : std::string_view(),
                                               static_cast<std::int32_t>(who.classicId));
        if (row == nullptr) continue;
        const data::Model* model = modelByName(cache, script::runtime::meshmorphName(*object));
        if (model == nullptr) continue;
        const raster::ModelInstance instance = raster::modelInstanceOf(levelView, *object, *model);
        if (instance.valid == 0) continue;
        // A model without frames gives 0 here; subtracting 1 from an unsigned 0 would wrap to a
        // huge index.
        const std::uint32_t last = model->frameCount > 0 ? model->frameCount - 1 : 0;
        const std::uint32_t frame = std::min(instance.frame, last);
        std::uint32_t j = 0;
        forEachLink(row->links, [&](std::string_view link) {
            // The index is taken before the point is looked up, so a link the model lacks still
            // uses up a number and the later glows keep their timing.
            const std::uint32_t index = j++;
            const std::optional<std::array<float, 3>> p = data::modelPointNamed(*model, frame, link);
            // This leaves only the lambda, so the remaining links are still tried.
            if (!p) return;
            const EffectVec3 at = placedModelPoint(*model, instance, *p);
            if (!finitePoint(at)) return;
            // Each link runs 3 ticks ahead of the one before in a 64-tick loop: at effect tick 62
            // the first shows frame 62 and the second frame 1.
            const auto tick = static_cast<std::uint32_t>((world.effect_tick + 3u * index) % 64u);
            sink(plainSprite(row->effect, tick, at, row->size * k, row->rgb.x, row->rgb.y, row->rgb.z));
        });
    }
}

// Places a sparkle for every switched-on part of every morph. Texture, size and colour come from
// the interface effects row when there is one, otherwise from the built-in values, and an empty
// texture name turns the sparkles off.
template <class Sink>
void morphSparkles(const world::state::World& world, float k, Sink&& sink) {
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    const std::string_view texture = row != nullptr ? row->morphSparks : std::string_view("poswiata");
    if (texture.empty()) return;
    const float size = row != nullptr ? row->morphSparksSize : 80.0f;
    const rules::RowVec3 rgb = row != nullptr ? row->morphSparksRgb : rules::RowVec3{0.5f, 0.5f, 0.8f};
    for (const world::state::MorphState& morph : world.morphs)
        for (const world::state::MorphPart& part : morph.parts) {
            if (part.on == 0) continue;
            // The phase is an angle in radians around the morph's position, and a radius of 0.5
            // puts the sparkle 100 units out. Only the sprite size is multiplied by k.
            const EffectVec3 at{morph.position[0] + std::cos(part.phase) * 200.0f * part.radius,
                                morph.position[1] + std::sin(part.phase) * 200.0f * part.radius,
                                morph.position[2] + part.offset};
            sink(plainSprite(texture, 0, at, k * size, rgb.x, rgb.y, rgb.z));
        }
}

// Emits the listed effects whose delay has run out, coloured by their material at the current
// frame.
template <class Sink>
void listedEffects(const world::state::World& world, float k, Sink&& sink) {
    for (const world::state::EffectInstance& e : world.effects) {
        if (e.delay != 0) continue;
        const bool fade = e.fade_step > 0.0f;
        const float f = std::isfinite(e.frame) ? std::trunc(e.frame) : 0.0f;
        // Converting a float outside the range of a 32-bit unsigned integer is undefined, so
        // negative and too large values become frame 0. A frame of 7.9 becomes 7.
        const std::uint32_t frame = f >= 0.0f && f < 4294967296.0f ? static_cast<std::uint32_t>(f) : 0u;
        const MaterialColour c = materialColourAt(e.material, frame, e.frame_count);
        EffectSprite sprite = materialSprite(c, e.alpha, {e.red, e.green, e.blue});
        sprite.texture = e.texture;
        // A fading effect holds texture frame 0, although its material colour still follows the
        // running frame. Its alpha also scales the half-size, so at alpha 0.5 it is both fainter
        // and half as large.
        sprite.frame = fade ? 0u : frame;
        sprite.position = e.position;
        sprite.half_size = e.scale * k * (fade ? e.alpha : 1.0f);
        sink(sprite);
    }
}

// Every live particle of the hit bursts.
template <class Sink>
void burstParticles(const world::state::World& world, float k, Sink&& sink) {
    // The lower limit of 1 keeps the division by the rest time defined whatever the setting says.
    const std::int32_t restTime = std::max(config::tunableInt("particle_rest_time", 40), 1);
    const std::int32_t blendStart = std::max(config::tunableInt("particle_blend_start", 10), 0);
    for (const world::state::ParticleGroup& burst : world.particle_groups) {
        const std::string_view texture = burst.fading != 0 ? "flare1" : "redcircle";
        const std::uint32_t count = std::min<std::uint32_t>(burst.count, world::state::kGroupParticles);
        for (std::uint32_t i = 0; i < count; ++i) {
            const world::state::GroupParticle& p = burst.particles[i];
            if (p.dead != 0) continue;
            const EffectVec3 at{burst.origin.x + p.x * kParticleUnit * k, burst.origin.y + p.y * kParticleUnit * k,
                                burst.origin.z + p.height * kParticleUnit * k};
            if (!finitePoint(at)) continue;
            const float f = static_cast<float>(p.second);
            // With second = 10, a rest time of 40 and rest = 0 the factor is 0.75 * 0.7 = 0.525 of
            // the decay size.
            const float half = p.decay * (1.0f - f / static_cast<float>(restTime)) * (p.rest == 0 ? 0.7f : 1.0f) * k;
            // While rest is 0, particles alternate between frames 1 and 2 by index; after that all
            // use frame 3.
            const std::uint32_t frame = p.rest != 0 ? 3u : (i % 2u) + 1u;
            sink(plainSprite(texture, frame, at, half, 1.0f, 1.0f, 1.0f, particleOpacity(p.rest, restTime, blendStart)));
        }
    }
}

// The points a trail shows: the half-size shrinks by its decrement and the
// opacity falls by its factor from point to point, until either is spent.
template <class Sink>
void trailPoints(const world::state::World& world, float k, Sink&& sink) {
    for (const world::state::Trail& trail : world.trails) {
        float s = 1.0f, o = 1.0f;
        for (std::uint32_t i = 0; s > 0.01f && o > 0.01f && i < trail.fill; ++i) {
            // The first points are not shown but still shrink and fade the running values. With
            // shrink 2 and a size fade of 0.1 the first visible point is drawn at 0.8 of the size.
            if (i >= trail.shrink) {
                // The points sit in a ring that starts at head, so the index has to wrap at the
                // ring's length.
                const EffectVec3 at = trail.ring[(trail.head + i) % world::state::kTrailPoints];
                if (finitePoint(at))
                    sink(plainSprite(trail.texture, i, at, k * s * trail.size, trail.rgb[0], trail.rgb[1], trail.rgb[2],
                                     std::isnan(o) ? 0.0f : std::clamp(o, 0.0f, 1.0f)));
            }
            s -= trail.size_fade;
            o *= trail.fade;
        }
    }
}

// A flight's sprite, or a ball's two layers and its glow.
template <class Sink>
void flightSprites(const world::state::World& world, float k, Sink&& sink) {
    for (const world::state::Projectile& flight : world.projectiles) {
        if (flight.chaingun != 0 || flight.rocket != 0 || flight.finished != 0 || flight.effect.empty()) continue;
        const EffectVec3 p = flight.position;
        if (flight.tumble == 0) {
            // The counter is raised to 0 before the cast, as a negative value would turn into a
            // very large frame number.
            const auto frame = static_cast<std::uint32_t>(std::max(flight.frame_counter, 0));
            sink(plainSprite(flight.effect, frame, p, flight.sprite_size * k * flight.size_factor));
            continue;
        }
        const float time = flight.ball_time_given != 0 ? flight.ball_time : config::tunableFloat("attack_ball_ms", 0.8f);
        const float t = flight.size_factor * flight.scale / time;
        const float a = flight.sway, b = flight.sway2;
        // The two layers get alphas that add up to 1 before drawing clamps them, so they
        // cross-fade: a sway of 0 gives 0.5 each, and 0.2 gives 1 and 0.
        const float alpha = 0.5f + 2.5f * a;
        // The second sway moves size from one layer to the other. With t = 1 and b = 0 the factors
        // are 130 and 138, and at b = 0.2 they have swapped to 138 and 130.
        sink(plainSprite("kula", flight.sway_frames[0], p, k * (130.0f * t + 40.0f * b), 1, 1, 1, alpha));
        sink(plainSprite("kula", flight.sway_frames[1], p, k * (130.0f * t + 8.0f - 40.0f * b), 1, 1, 1, 1.0f - alpha));
        EffectSprite glow = plainSprite("poswiata", 0, p, 400.0f * k * t, 0.2f + 0.08f * a, 0.2f, 0.4f);
        glow.additive = 1;
        sink(glow);
    }
}

}  // namespace halvren::render::items
