/*
 * Draws a level's attack effects for one frame: beams, ribbons, animated meshes, projectiles and
 * flame jets. drawAttackVisuals is the way in; it bundles the context, view, world and actor scale
 * into a BeamPass and runs the passes in a fixed order. They read the world's effect lists and
 * turn world points into screen shapes, through drawSegment for flat strips, drawTexturedModel for
 * textured meshes, and sprites or rectangles for the rest. Code here that changes a texture's
 * blend mode puts it back after drawing, for the next user of that texture.
 */
#include "render/effects/attack_visuals.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/config/tuning.h"
#include "render/effects/effect_draw.h"
#include "render/effects/effect_items.h"
#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "render/raster/model_draw.h"
#include "render/raster/model_instance.h"
#include "render/raster/model_pose.h"
#include "render/raster/model_setup.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/trait_calls.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"
#include "world/tick/line_effects.h"

namespace halvren::render {

namespace {

using script::runtime::ScriptObject;
using world::state::World;

// The rules' attachment model, "chaingun" in the built-in rules.
std::string_view attachmentModelName() {
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    return row != nullptr ? row->effectMesh : std::string_view("chaingun");
}

bool finite(EffectVec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
// NaN is caught first because std::clamp would hand it straight back.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
EffectVec3 plus(EffectVec3 a, EffectVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
EffectVec3 minus(EffectVec3 a, EffectVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
EffectVec3 times(EffectVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float length(EffectVec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Advances one frame for each `period` ticks and starts again at 4096; a period of 0 counts as 1.
// Clock 37 with period 5 gives frame 7. The modulo comes before the cast, so a large 64-bit clock
// is not cut off.
std::uint32_t clockFrame(std::uint64_t clock, std::uint64_t period) {
    return static_cast<std::uint32_t>((clock / std::max<std::uint64_t>(period, 1)) % 4096u);
}

CurveValue curveOf(const rules::MaterialChannel& c) { return {c.v, c.rate, c.min, c.max, c.wrap, c.flipAt}; }

// What the passes of one drawAttackVisuals call share. It holds references, so it must not outlive
// that call. `k` is the level's actor scale, by which the effect sizes and distances are
// multiplied.
struct BeamPass {
    DrawContext& context;
    const EffectView& view;
    world::state::LevelView& levelView;
    const World& world;
    float k;
};

// The holder model's axis at the beam's first point: the ground direction
// from that point to the point moved by (1, 0, 0) in model space, turned.
std::array<float, 2> ionAxis(const BeamPass& pass, const world::state::DelayedEffectStep& beam) {
    const std::array<float, 2> fallback = beam.direction;
    if (beam.holder == nullptr || pass.context.modelCache == nullptr) return fallback;
    const data::Model* model = modelByName(*pass.context.modelCache, script::runtime::meshmorphName(*beam.holder));
    if (model == nullptr) return fallback;
    const raster::ModelInstance instance = raster::modelInstanceOf(pass.levelView, *beam.holder, *model);
    if (instance.valid == 0) return fallback;
    // The instance's frame can lie beyond this model's last one, so it is limited below; a model
    // with no frames uses 0.
    const std::uint32_t last = model->frameCount > 0 ? model->frameCount - 1 : 0;
    const std::optional<std::array<float, 3>> p = data::modelPointNamed(*model, std::min(instance.frame, last), beam.first_point);
    if (!p) return fallback;
    const EffectVec3 a = placedModelPoint(*model, instance, *p);
    const EffectVec3 b = placedModelPoint(*model, instance, {(*p)[0] + 1.0f, (*p)[1], (*p)[2]});
    float dx = b.x - a.x, dy = b.y - a.y;
    const float n = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a NaN length falls back too, as does one too short
    // to divide by. The fallback is the beam's own direction, without the turn applied.
    if (!(n >= 1e-6f)) return fallback;
    dx /= n;
    dy /= n;
    // Rotates the unit axis by the beam's turn: (1, 0) turned by a quarter circle becomes (0, 1).
    const float c = std::cos(beam.turn), s = std::sin(beam.turn);
    return {dx * c - dy * s, dx * s + dy * c};
}

// Draws one beam in the manner of its kind. Colour, texture frame and half width are worked out
// once up front, so the pieces of a beam share them and differ only in where they lie.
void drawBeam(const BeamPass& pass, const world::state::DelayedEffectStep& beam) {
    using Kind = world::state::BeamKind;
    const SegmentStyle style{&pass.context, &pass.view, materialColourAt(beam.material, beam.counter, beam.limit)};
    const std::uint32_t frame = clockFrame(pass.world.effect_tick, beam.period);
    const float half = beam.size * pass.k;
    switch (beam.kind) {
    case Kind::billboards: {
        const EffectVec3 d = minus(beam.to, beam.from);
        // The spacing is about one half size, so neighbouring sprites overlap into a continuous
        // beam.
        const std::uint32_t n = billboardBeamSteps(length(d), half);
        EffectSprite sprite = materialSprite(style.colour, 1.0f);
        sprite.texture = beam.texture;
        sprite.frame = frame;
        sprite.half_size = half;
        sprite.additive = 1;
        // Both ends get a sprite, which makes n + 1 of them: n = 4 places them at 0, 0.25, 0.5,
        // 0.75 and 1 of the way. The step count is at least 1, so the division is sound even for a
        // beam of no length.
        for (std::uint32_t i = 0; i <= n; ++i) {
            sprite.position = plus(beam.from, times(d, static_cast<float>(i) / static_cast<float>(n)));
            drawEffectSprite(pass.context, pass.view, sprite);
        }
        return;
    }
    case Kind::ion: {
        const std::array<float, 2> axis = ionAxis(pass, beam);
        // The axis turned by a quarter circle and stretched to the half width; the strip lies
        // flat, at the height of beam.from.
        const std::array<float, 2> w{-axis[1] * half, axis[0] * half};
        for (const world::state::BeamGroup& group : beam.groups)
            for (std::int32_t j = 0; j < group.count; ++j) {
                // A group is a row of strips laid end to end along the axis. With first 100, step
                // 50 and count 3 they cover 100 to 150, 150 to 200 and 200 to 250, each distance
                // times k.
                const float a = (group.first + static_cast<float>(j) * group.step) * pass.k;
                const float b = (group.first + static_cast<float>(j + 1) * group.step) * pass.k;
                Segment s;
                s.texture = beam.texture;
                s.frame = frame;
                s.p0 = {beam.from.x + a * axis[0], beam.from.y + a * axis[1], beam.from.z};
                s.p1 = {beam.from.x + b * axis[0], beam.from.y + b * axis[1], beam.from.z};
                s.w = w;
                drawSegment(style, s);
            }
        return;
    }
    case Kind::laser:
    case Kind::current: {
        if (beam.holder == nullptr || pass.context.modelCache == nullptr) return;
        const std::optional<EffectVec3> p0 =
            objectModelPoint(pass.levelView, *pass.context.modelCache, *beam.holder, beam.first_point);
        if (!p0) return;
        // A laser runs from the holder's named point to the beam's target, while a current runs
        // between two named points of the same holder. When a point cannot be found the beam is
        // left out for this frame.
        std::optional<EffectVec3> p1 = beam.to;
        if (beam.kind == Kind::current)
            p1 = objectModelPoint(pass.levelView, *pass.context.modelCache, *beam.holder, beam.second_point);
        if (!p1) return;
        Segment s;
        s.texture = beam.texture;
        s.frame = frame;
        s.p0 = *p0;
        s.p1 = *p1;
        s.w = items::sideways(*p0, *p1, half);
        drawSegment(style, s);
        return;
    }
    case Kind::lightning:
        // Four pieces stand on top of each other above the target, each 1400 * k high, so the bolt
        // reaches 5600 * k; beam.from plays no part. `facing` leaves the width direction to
        // drawSegment, which takes it from the camera.
        for (int i = 0; i < 4; ++i) {
            Segment s;
            s.texture = beam.texture;
            s.frame = frame;
            s.p0 = {beam.to.x, beam.to.y, beam.to.z + 1400.0f * pass.k * static_cast<float>(i)};
            s.p1 = {beam.to.x, beam.to.y, beam.to.z + 1400.0f * pass.k * static_cast<float>(i + 1)};
            s.facing = true;
            s.half_width = half;
            drawSegment(style, s);
        }
        return;
    }
}

void drawRibbon(const BeamPass& pass, const world::state::ParticleEmitter& ribbon) {
    // The countdown runs down from the life, so a life of 60 with 45 left is age 15. A countdown
    // above the life gives 0 instead of wrapping round in unsigned arithmetic.
    const std::uint32_t age = ribbon.life > ribbon.countdown ? ribbon.life - ribbon.countdown : 0u;
    const SegmentStyle style{&pass.context, &pass.view, materialColourAt(ribbon.material, age, ribbon.life)};
    items::ribbonSegments(ribbon, pass.k, clockFrame(pass.world.effect_tick, 2),
                          [&](const Segment& segment) { drawSegment(style, segment); });
}

// Channel 0 of a mesh's animation is its angle on the ground and channel 1 its opacity. The first
// failed draw ends the pass and is returned to the caller.
Status drawMeshes(const BeamPass& pass) {
    for (const world::state::ValueAnimation& mesh : pass.world.value_animations) {
        const float opacity = mesh.channels[1].value;
        // The negated test drops a NaN opacity as well as zero and negative ones.
        if (mesh.delay != 0 || !(opacity > 0.0f)) continue;
        const MaterialColour c = materialColourAt(mesh.material, mesh.age, 0);
        const float angle = mesh.channels[0].value;
        HV_TRY(drawAdditiveModel(pass.context, pass.view, mesh.mesh, mesh.position, {std::cos(angle), std::sin(angle)},
                                 mesh.scale * pass.k, 1.0f, opacity * c.alpha));
    }
    return {};
}

// The nozzle point behind a flight's model, or its position without one.
EffectVec3 nozzlePoint(const BeamPass& pass, const world::state::Projectile& flight) {
    const EffectVec3 p = flight.position;
    const data::Model* model =
        pass.context.modelCache != nullptr && !flight.mesh.empty() ? modelByName(*pass.context.modelCache, flight.mesh) : nullptr;
    if (model == nullptr) return p;
    const float unit = model->size > 0.0f ? model->size : 24.0f;
    const float s = flight.scale * pass.k * flight.size_factor * unit;
    const float roll = flight.roll;
    // The offsets are divided by `unit` because `s` multiplies by it again: 25 and 45 therefore do
    // not depend on the model's size. Roll swings the point round the first axis, from (25, 45,
    // 45) at roll 0 to (25, -45, 45) after a quarter turn.
    const std::array<float, 3> q{25.0f / unit, 45.0f * (std::cos(roll) - std::sin(roll)) / unit,
                                 45.0f * (std::sin(roll) + std::cos(roll)) / unit};
    const auto& m = model->baseRotation;
    const float h = m[0] * q[0] + m[1] * q[1] + m[2] * q[2] + model->offset[0];
    const float a = m[3] * q[0] + m[4] * q[1] + m[5] * q[2] + model->offset[1];
    const float b = m[6] * q[0] + m[7] * q[1] + m[8] * q[2] + model->offset[2];
    const EffectVec3 d = flight.direction;
    // Both angles are taken from the reversed direction, matching drawFlights, which also hands
    // the model its direction negated. A change to one needs the same change to the other, or the
    // flame leaves the nozzle.
    const float pitch = std::atan2(-d.z, std::sqrt(d.x * d.x + d.y * d.y));
    const float yaw = std::atan2(-d.y, -d.x) - std::numbers::pi_v<float> / 2.0f;
    const float u = a * std::cos(pitch) + b * std::sin(pitch), v = b * std::cos(pitch) - a * std::sin(pitch);
    return {p.x + s * (h * std::cos(yaw) - v * std::sin(yaw)), p.y + s * (h * std::sin(yaw) + v * std::cos(yaw)), p.z + s * u};
}

// Draws the flights that have not finished. The flight's own mesh comes first, then the
// attachments its flags ask for, set back along the direction of flight by a distance that grows
// with the actor scale.
Status drawFlights(const BeamPass& pass) {
    const float k = pass.k;
    for (const world::state::Projectile& flight : pass.world.projectiles) {
        if (flight.finished != 0) continue;
        const EffectVec3 p = flight.position, d = flight.direction;
        if (!flight.mesh.empty() && pass.context.modelCache != nullptr) {
            if (const data::Model* model = modelByName(*pass.context.modelCache, flight.mesh)) {
                raster::ModelDrawView modelView;
                modelView.arena = pass.view.arena;
                modelView.camera = &pass.view.camera;
                modelView.offset[0] = pass.view.scroll[0];
                modelView.offset[1] = pass.view.scroll[1];
                HV_TRY(raster::drawModelByName(pass.context, modelView, flight.mesh, raster::modelTexture(pass.context, *model),
                                               {p.x, p.y, p.z}, {-d.x, -d.y, -d.z}, flight.roll,
                                               k * flight.scale * flight.size_factor, 1.0f, {1, 1, 1, 1}));
            }
        }
        if (flight.chaingun != 0) {
            HV_TRY(drawTexturedModel(pass.context, pass.view, flight.effect, 0, minus(p, times(d, 240.0f * k)), d,
                                     flight.roll, flight.scale * k, 2));
            // A chaingun flight is done here: its rocket and nozzle flags are not looked at,
            // though its own mesh above has been drawn.
            continue;
        }
        if (flight.rocket != 0) {
            // Alternates between two frames, each held for two counts: counters 0 and 1 give frame
            // 0, 2 and 3 give frame 1.
            const auto frame = static_cast<std::uint32_t>((flight.frame_counter / 2) % 2);
            HV_TRY(drawTexturedModel(pass.context, pass.view, "Rocket", frame, minus(p, times(d, 220.0f * k)), d, flight.roll,
                                     0.4f * k, 4));
            HV_TRY(drawTexturedModel(pass.context, pass.view, flight.effect, 0, p, d, flight.roll, 0.3f * k * flight.scale, 2));
        }
        if (flight.nozzle_flame != 0) {
            const EffectVec3 n = nozzlePoint(pass, flight);
            const world::state::ProjectedPoint at = world::state::projectWorldPoint(pass.view.camera, {n.x, n.y, n.z});
            const float x = at.x - pass.view.scroll[0], y = at.y - pass.view.scroll[1];
            const auto frame = static_cast<std::uint32_t>((pass.world.effect_tick / 2) % 15u);
            // The flame has a fixed size in pixels whatever the actor scale, reaching from 5 left
            // to 5 right of the nozzle and from 6 above to 8 below it.
            drawEffectRect(pass.context, "flame", frame, {x - 5.0f, y - 6.0f, 10.0f, 14.0f}, 1.0f, {1, 1, 1}, 0, false);
        }
    }
    return {};
}

// Draws the particles of the anchored emitters as screen rectangles. A jet with a sprite takes
// size, colour and opacity from its own curves; another uses the built-in flame, with the jet's
// values if given and the defaults otherwise. The material's colour and opacity are multiplied in
// for both.
void drawFlameJets(const BeamPass& pass) {
    const world::state::AttackFlameValues defaults = world::attackFlameValues(nullptr);
    const std::uint64_t clock = pass.world.effect_tick;
    const std::vector<world::state::AnchoredEmitter>& jets = pass.world.anchored_emitters;
    for (std::size_t j = 0; j < jets.size(); ++j) {
        const world::state::AnchoredEmitter& jet = jets[j];
        const std::uint32_t life = jet.particle_life;
        for (std::size_t n = 0; n < jet.particles.size(); ++n) {
            const world::state::EmitterParticle& particle = jet.particles[n];
            // One hash supplies three choices by its decimal digits. A hash of 1234 shifts the
            // particle by 4 - 5 = -1 in x and 3 - 5 = -2 in y, times k, and picks frame 12. As the
            // clock is part of the key, the flicker changes with the tick, yet redrawing the same
            // tick gives the same picture.
            const std::uint32_t h = flameParticleHash(clock, j, n);
            const EffectVec3 at{particle.position.x + (static_cast<float>(h % 10u) - 5.0f) * pass.k,
                                particle.position.y + (static_cast<float>((h / 10u) % 10u) - 5.0f) * pass.k,
                                particle.position.z};
            if (!finite(at)) continue;
            const world::state::ProjectedPoint screen = world::state::projectWorldPoint(pass.view.camera, {at.x, at.y, at.z});
            const float x = screen.x - pass.view.scroll[0], y = screen.y - pass.view.scroll[1];
            const std::uint32_t a = particle.age;
            const MaterialColour c = materialColourAt(jet.material, a, life);
            std::string_view texture = "flame2";
            std::uint32_t frame = (h / 100u) % 15u;
            std::array<float, 3> colour{};
            float opacity = 0.0f, half = 0.0f;
            std::uint8_t blend = 1;
            bool own = false;
            if (jet.sprite != 0) {
                const float size = stepCurve(curveOf(jet.size_curve), a, life);
                for (std::size_t i = 0; i < 3; ++i) colour[i] = stepCurve(curveOf(jet.rgb_curves[i]), a, life);
                const float alpha = stepCurve(curveOf(jet.alpha_curve), a, life);
                colour = {c.red * colour[0], c.green * colour[1], c.blue * colour[2]};
                opacity = alpha * c.alpha;
                texture = jet.texture;
                // The zero test guards the modulo, which would otherwise divide by zero for a jet
                // without frames.
                frame = jet.frames == 0 ? 0u : (h / 100u) % jet.frames;
                half = size;
                own = jet.additive == 0;
            } else {
                const world::state::AttackFlameValues& v = jet.flame_given != 0 ? jet.flame : defaults;
                const std::array<float, 3> base = builtinFlameColour(a, life, v);
                colour = {base[0] * c.red, base[1] * c.green, base[2] * c.blue};
                opacity = c.alpha;
                half = builtinFlameHalfSize(a, v);
            }
            if (c.program == 1) opacity *= 1.0f - c.k;
            opacity = clamp01(opacity);
            // A blend named by the material overrides the jet's choice, so `own` is cleared even
            // for a sprite that is not additive.
            if (c.blend_given != 0) {
                blend = blendWordIndex(c.blend);
                own = false;
            }
            drawEffectRect(pass.context, texture, frame, {x - half, y - half, 2.0f * half, 2.0f * half}, opacity, colour, blend,
                           !own);
        }
    }
}

}  // namespace

// Steps of one half size along the beam, from 1 to 200. A length of 900 with half 30 gives 30, and
// a length of 10 gives 1. The upper limit bounds the sprites of a very long beam; NaN is answered
// before the cast, which is undefined for it.
std::uint32_t billboardBeamSteps(float length, float half) {
    const float steps = length / std::max(half, 1.0f);
    if (std::isnan(steps)) return 1;
    return static_cast<std::uint32_t>(std::clamp(steps, 1.0f, 200.0f));
}

// Grows in a straight line with age up to `range`: with scale 2, add 4 and range 20, age 3 gives
// 10 and age 10 gives 20 instead of 24. A NaN result becomes `range`.
float builtinFlameHalfSize(std::uint32_t age, const world::state::AttackFlameValues& v) {
    const float half = std::min(static_cast<float>(age) * v.scale + v.add, v.range);
    return std::isnan(half) ? v.range : half;
}

// Blends from `second` at age 0 to `first` at the end of life, then scales 0..255 down to 0..1.
// With first 100 and second 200, half the life gives 150 / 255. A life of 0 gives `first`.
std::array<float, 3> builtinFlameColour(std::uint32_t age, std::uint32_t life, const world::state::AttackFlameValues& v) {
    const float t = life > 0 ? 1.0f - static_cast<float>(age) / static_cast<float>(life) : 0.0f;
    std::array<float, 3> colour{};
    for (std::size_t i = 0; i < 3; ++i) colour[i] = (v.first[i] + (v.second[i] - v.first[i]) * t) / 255.0f;
    return colour;
}

// Width factor that falls by `rate` for each step that r lies below count + 1, but not under 0.1.
// With count 10 and rate 0.05, r = 10 gives 0.95 and r = 6 gives 0.75; beyond count it is 1.
float ribbonTaper(std::uint32_t r, std::uint32_t count, float rate) {
    if (r > count) return 1.0f;
    return std::max(1.0f - static_cast<float>(count + 1 - r) * rate, 0.1f);
}

// Folds clock, jet and particle into one 64-bit key and mixes its low half, then its high half,
// into 32 bits. It keeps no state, so equal arguments give an equal result; unsigned overflow is
// intended throughout.
std::uint32_t flameParticleHash(std::uint64_t clock, std::uint64_t jet, std::uint64_t particle) {
    const std::uint64_t key = clock * 2654435761ull + jet + particle * 40503ull;
    constexpr std::uint32_t m = 0x5BD1E995u;
    std::uint32_t h = 0xFCD5CCBBu;
    for (int half = 0; half < 2; ++half) {
        std::uint32_t k = static_cast<std::uint32_t>(key >> (32 * half));
        k *= m;
        k ^= k >> 24;
        k *= m;
        h *= m;
        h ^= k;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// Takes a point from model space to the world: base rotation and offset, then scale, then yaw
// about the vertical, then the instance's position. The model's second axis is the height, which
// is why h1 skips the yaw and becomes z.
EffectVec3 placedModelPoint(const data::Model& model, const raster::ModelInstance& instance, std::array<float, 3> p) {
    const auto& m = model.baseRotation;
    const float unit = (model.size > 0.0f ? model.size : 24.0f) * instance.scale;
    const float h0 = (m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + model.offset[0]) * unit;
    const float h1 = (m[3] * p[0] + m[4] * p[1] + m[5] * p[2] + model.offset[1]) * unit;
    const float h2 = (m[6] * p[0] + m[7] * p[1] + m[8] * p[2] + model.offset[2]) * unit;
    const float cy = std::cos(instance.yaw), sy = std::sin(instance.yaw);
    return {h0 * cy - h2 * sy + instance.x, h0 * sy + h2 * cy + instance.y, h1 + instance.base};
}

// Finds a named point of an object's model in its current frame and places it in the world.
// Nothing is returned when the model, a valid instance or the point is missing, or when the result
// is not finite, so callers can project what they get.
std::optional<EffectVec3> objectModelPoint(world::state::LevelView& view, ModelCache& cache, ScriptObject& object,
                                           std::string_view point) {
    const data::Model* model = modelByName(cache, script::runtime::meshmorphName(object));
    if (model == nullptr) return std::nullopt;
    const raster::ModelInstance instance = raster::modelInstanceOf(view, object, *model);
    if (instance.valid == 0) return std::nullopt;
    const std::uint32_t last = model->frameCount > 0 ? model->frameCount - 1 : 0;
    const std::optional<std::array<float, 3>> p = data::modelPointNamed(*model, std::min(instance.frame, last), point);
    if (!p) return std::nullopt;
    const EffectVec3 at = placedModelPoint(*model, instance, *p);
    if (!finite(at)) return std::nullopt;
    return at;
}

// Draws a strip from p0 to p1, widened by w to both sides. A segment whose texture is not loaded
// or has no frames is skipped.
void drawSegment(const SegmentStyle& style, const Segment& segment) {
    DrawContext& context = *style.context;
    const EffectView& view = *style.view;
    std::array<float, 2> w = segment.w;
    if (segment.facing) {
        if (view.camera.present != 0) {
            const auto& eye = view.camera.eye;
            w = items::sideways(segment.p0, {eye.x, eye.y, eye.z}, segment.half_width);
        } else {
            // Without a camera a fixed direction is used; 0.866 and 0.5 are the sides of a unit
            // vector, so the width stays half_width.
            w = {segment.half_width * 0.8660254f, -segment.half_width * 0.5f};
        }
    }
    const EffectTextures textures = effectTexturesByName(context, segment.texture);
    if (textures.loaded == 0 || textures.count == 0) return;
    SDL_Texture* texture = textures.frame(segment.frame);
    setEffectBlend(texture, contextBlendMode(context, 1));
    float a = style.colour.alpha;
    if (style.colour.program == 1) a *= 1.0f - style.colour.k;
    // The fade is multiplied into the colour and alpha stays 1: red 0.8 at alpha 0.5 is drawn as
    // 0.4.
    const EffectColour colour{style.colour.red * a, style.colour.green * a, style.colour.blue * a, 1.0f};
    const EffectVec3 wv{w[0], w[1], 0.0f};
    // The corners go round the strip and must keep step with the uvs below: u runs along the
    // segment, v across it.
    const std::array<EffectVec3, 4> corners{plus(segment.p0, wv), plus(segment.p1, wv), minus(segment.p1, wv),
                                            minus(segment.p0, wv)};
    const std::array<std::array<float, 2>, 4> uvs{{{segment.u0, 0}, {segment.u1, 0}, {segment.u1, 1}, {segment.u0, 1}}};
    drawEffectQuad(context, view, texture, corners, uvs, colour);
    setEffectBlend(texture, contextBlendMode(context, textures.blendKind));
}

// `name` is the texture; the shape is the rules' attachment model, posed in its frame 0 and turned
// toward `direction`. A missing texture, model or arena draws nothing and still counts as success,
// so an absent asset does not stop the frame.
Status drawTexturedModel(DrawContext& context, const EffectView& view, std::string_view name, std::uint32_t frame,
                         EffectVec3 point, EffectVec3 direction, float roll, float scale, std::uint8_t blendIndex) {
    const EffectTextures textures = effectTexturesByName(context, name);
    if (textures.loaded == 0 || textures.count == 0 || context.modelCache == nullptr || view.arena == nullptr) return {};
    const data::Model* found = modelByName(*context.modelCache, attachmentModelName());
    if (found == nullptr) return {};
    const data::Model& model = *found;
    raster::FrameArena& arena = *view.arena;
    SDL_Texture* texture = textures.frame(frame);
    setEffectBlend(texture, contextBlendMode(context, blendIndex));
    // The lambda catches the early returns of the macros and of a full arena, so that the blend
    // mode is put back below on failure too.
    const Status drawn = [&]() -> Status {
        HV_TRY_ASSIGN(std::span<raster::SkinnedMesh> skinned,
                      raster::skinModelVertices(arena, model.meshes, raster::boneFramesOf(model), 0));
        const raster::ModelOrientation orientation =
            raster::orientationToward({direction.x, direction.y, direction.z}, roll);
        const float size = raster::unitSizeOf(model) * scale;
        for (std::size_t n = 0; n < model.meshes.size() && n < skinned.size(); ++n) {
            const data::ModelMesh& mesh = model.meshes[n];
            const raster::SkinnedMesh& positions = skinned[n];
            // Skinned positions and mesh vertices are read side by side, so only as many as both
            // have are used.
            const std::uint64_t count = std::min<std::uint64_t>(positions.count, mesh.vertices.size());
            if (count == 0 || mesh.triangles.empty()) continue;
            auto* vertices = arena.array<SDL_Vertex>(count);
            auto* indices = arena.array<int>(mesh.triangles.size() * 3);
            if (vertices == nullptr || indices == nullptr) return Error::OutOfMemory;
            for (std::uint64_t i = 0; i < count; ++i) {
                const world::state::Vec3 at = raster::placeOrientedVertex(model, orientation, size, 1.0f,
                                                                          {point.x, point.y, point.z}, positions.positions[i]);
                const world::state::ProjectedPoint screen = world::state::projectWorldPoint(view.camera, at);
                vertices[i] = SDL_Vertex{{screen.x - view.scroll[0], screen.y - view.scroll[1]},
                                         {1, 1, 1, 1},
                                         {mesh.vertices[i].u, mesh.vertices[i].v}};
            }
            std::size_t used = 0;
            for (const std::array<std::uint32_t, 3>& t : mesh.triangles) {
                // A triangle that refers to a vertex beyond `count` is dropped. The index array
                // has room for all of them and `used` counts those kept: one dropped out of 5
                // leaves 12 of 15 indices.
                if (t[0] >= count || t[1] >= count || t[2] >= count) continue;
                for (const std::uint32_t i : t) indices[used++] = static_cast<int>(i);
            }
            if (used != 0)
                (void)SDL_RenderGeometry(context.renderer, texture, vertices, static_cast<int>(count), indices,
                                         static_cast<int>(used));
        }
        return {};
    }();
    setEffectBlend(texture, contextBlendMode(context, textures.blendKind));
    return drawn;
}

// Runs the passes in order, later ones painting over earlier ones. A level without a world is a
// success with nothing drawn, and an error from the meshes or flights ends the frame's remaining
// passes. Trail points and flight sprites are left out when `combatLevel` is set.
Status drawAttackVisuals(world::state::LevelView& levelView, DrawContext& context, const EffectView& view, bool combatLevel) {
    if (levelView.world == nullptr) return {};
    const World& world = *levelView.world;
    const BeamPass pass{context, view, levelView, world, actorScaleValue(world.level_object)};
    for (const world::state::DelayedEffectStep& beam : world.effect_steps)
        if (beam.delay == 0) drawBeam(pass, beam);
    for (const world::state::ParticleEmitter& ribbon : world.particle_emitters) drawRibbon(pass, ribbon);
    HV_TRY(drawMeshes(pass));
    const auto draw = [&](const EffectSprite& sprite) { drawEffectSprite(context, view, sprite); };
    if (!combatLevel) items::trailPoints(world, pass.k, draw);
    HV_TRY(drawFlights(pass));
    if (!combatLevel) items::flightSprites(world, pass.k, draw);
    drawFlameJets(pass);
    return {};
}

}  // namespace halvren::render
