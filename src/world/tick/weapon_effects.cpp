/*
 * Turns the rule rows of a weapon into effects by adding records to the World's lists. A request's
 * flash and hit ids pick the rows, and each row's step list is walked in order, with every kind of
 * step handed to the function that builds its record. Places come from the shooter or the target,
 * with offsets scaled by the level's actor scale. Most records are added inside a memory boundary
 * whose status is dropped, so one that finds no room is lost while the later steps still run.
 */
#include "world/tick/weapon_effects.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "classic/entity_table.h"
#include "classic/fx_row_lookup.h"
#include "rules/adjust_value.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "world/tick/flights.h"
#include "app/config/tuning.h"
#include "world/tick/effect_aims.h"
#include "world/tick/effect_list.h"
#include "world/tick/line_effects.h"
#include "world/view/model_services.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

// The row's own colour is used directly when no tunable is named, and otherwise serves as the
// fallback of the lookup. Channels are divided by 255, so 51 becomes 0.2.
std::array<float, 3> tunedColour(const rules::TunableColor& colour) {
    const config::TunableColor fallback{colour.red, colour.green, colour.blue};
    const config::TunableColor c = colour.adj.empty() ? fallback : config::tunableColor(colour.adj, fallback);
    return {static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f, static_cast<float>(c.blue) / 255.0f};
}

using Matrix = std::array<float, 9>;

// Row-major product a × b. Applied to a column vector, b turns it first and a second, so the order
// of the arguments matters.
Matrix times(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return m;
}
// Angles are in radians, and the matrices are laid out by rows for column vectors, to match
// `times`.
Matrix rotationX(float t) { return {1, 0, 0, 0, std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t)}; }
Matrix rotationY(float t) { return {std::cos(t), 0, std::sin(t), 0, 1, 0, -std::sin(t), 0, std::cos(t)}; }
Matrix rotationZ(float t) { return {std::cos(t), -std::sin(t), 0, std::sin(t), std::cos(t), 0, 0, 0, 1}; }

// Both angle forms negate the Y angle. In the xyz form a column vector is turned about Z first,
// then Y, then X; the remaining form already holds a finished matrix in row order.
Matrix attachRotation(const rules::AttachRotation& r) {
    switch (r.form) {
    case rules::AttachRotationForm::xyz: return times(times(rotationX(r.v[0]), rotationY(-r.v[1])), rotationZ(r.v[2]));
    case rules::AttachRotationForm::zy: return times(rotationZ(r.v[0]), rotationY(-r.v[1]));
    default: return {r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], r.v[6], r.v[7], r.v[8]};
    }
}

void attachStep(state::World& world, ScriptObject& shooter, const rules::AttachStep& step) {
    (void)withMemoryBoundary([&]() -> Status {
        state::TimedStamp a;
        a.object = &shooter;
        // Text is copied into the record, here and in the other steps, so the record does not
        // depend on the rule row once it is queued.
        a.clip = std::string(step.effect);
        a.model = "chaingun";
        a.link = std::string(step.link);
        // The stamp takes the current effect tick as its start, and `second` carries the step's
        // delay counted in ticks.
        a.stamp = world.effect_tick;
        a.offset = {step.offset.x, step.offset.y, step.offset.z};
        a.rotation = attachRotation(step.rotation);
        a.scale = step.scale;
        a.second = effectTicksOf(rules::effectDelay(step.ticks));
        a.first = 0;
        world.timed_stamps.push_back(std::move(a));
        return {};
    });
}

state::ValueChannel channelOf(const rules::MaterialChannel& c) {
    state::ValueChannel v;
    v.value = c.v;
    v.speed = c.rate;
    v.lower = c.min;
    v.upper = c.max;
    v.wrap = c.wrap;
    v.flip = c.flipAt;
    v.threshold = c.killBelow;
    // The threshold is copied in either case, and this flag tells whether it counts, so a real
    // threshold of 0 differs from none.
    v.thresholded = c.hasKillBelow ? 1 : 0;
    return v;
}

void meshStep(state::World& world, float k, ScriptObject& shooter, const rules::MeshStep& step, EffectVec3 target) {
    (void)withMemoryBoundary([&]() -> Status {
        state::ValueAnimation mesh;
        mesh.mesh = std::string(step.s.mesh);
        mesh.material = std::string(step.s.material);
        // Worked out once, from the shooter and target as they are when the step runs, not when
        // its delay is over.
        mesh.position = effectAimPoint(k, shooter, step.at, target);
        mesh.scale = step.s.scale;
        // The order is fixed: channel 0 is the spin and channel 1 the alpha.
        mesh.channels = {channelOf(step.s.spin), channelOf(step.s.alpha)};
        mesh.life = step.s.left;
        mesh.delay = effectTicksOf(step.s.delay);
        mesh.age = effectTicksOf(step.s.ticks);
        mesh.done = step.s.done ? 1 : 0;
        world.value_animations.push_back(std::move(mesh));
        return {};
    });
}

// The random skip stands outside the memory boundary, so later draws of the program's sequence
// come out the same whether or not the cloud was stored. Its test for a positive count matters
// too: a negative one cast to unsigned would skip an enormous number of draws.
void cloudStep(state::World& world, float k, ScriptObject& shooter, const rules::CloudStep& step, EffectVec3 target) {
    (void)withMemoryBoundary([&]() -> Status {
        state::EffectCounter cloud;
        cloud.texture = std::string(step.effect);
        cloud.material = std::string(step.material);
        cloud.position = effectAimPoint(k, shooter, step.at, target);
        cloud.size = step.size;
        cloud.grow = effectTicksOf(step.fadeIn);
        cloud.shrink = effectTicksOf(step.fadeOut);
        cloud.age = 0;
        cloud.countdown = effectTicksOf(step.ticks);
        world.effect_counters.push_back(std::move(cloud));
        return {};
    });
    // The draws are taken also when the cloud finds no room.
    if (step.randDraws > 0) programRandomSkip(static_cast<std::uint64_t>(step.randDraws));
}

// A tunable colour named by the step, else its default colour; the step's own rgb otherwise.
std::array<float, 3> bitmapColour(const rules::BitmapStep& step) {
    if (!step.hasRgb) return {step.b.rgb.x, step.b.rgb.y, step.b.rgb.z};
    return tunedColour(step.rgb);
}

void bitmapStep(state::World& world, float k, ScriptObject& shooter, const rules::BitmapStep& step, EffectVec3 target) {
    (void)withMemoryBoundary([&]() -> Status {
        state::EffectInstance effect;
        // At the target, the lift is scaled with the actors: a lift of 50 at scale 0.5 raises the
        // bitmap by 25. Any other site uses one fixed offset from the shooter, whatever the step's
        // lift.
        if (step.at == rules::BitmapSite::target) effect.position = {target.x, target.y, target.z + k * step.lift};
        else effect.position = aimPointOf(shooter, k, {220.0f, 10.0f, 530.0f});
        effect.texture = std::string(step.b.effect);
        effect.material = std::string(step.b.material);
        // A size given by the step goes through the tuning lookup; otherwise the bitmap's plain
        // number is used.
        effect.scale = step.hasSize ? tunedNumberValue(step.size) : step.b.size;
        const std::array<float, 3> rgb = bitmapColour(step);
        effect.red = rgb[0];
        effect.green = rgb[1];
        effect.blue = rgb[2];
        effect.speed = step.b.step;
        effect.frame = step.b.acc;
        effect.alpha = step.b.alpha;
        // Negative values become 0 before the cast, since -1 would turn into a delay of over four
        // billion. The frame count below is treated the same way.
        effect.delay = step.b.delay > 0 ? static_cast<std::uint32_t>(step.b.delay) : 0u;
        effect.fade_step = step.b.flashRate;
        effect.frame_count = step.b.frames > 0 ? static_cast<std::uint32_t>(step.b.frames) : 0u;
        effect.fading_out = step.b.flashDown ? 1 : 0;
        addEffect(world, effect);
        return {};
    });
}

void lightStep(state::World& world, float k, ScriptObject& shooter, const rules::LightStep& step, EffectVec3 target) {
    // The light starts at a tuned offset from the shooter and may then be moved toward a second
    // point.
    EffectVec3 p = aimPointOf(shooter, k, {tunedNumberValue(step.at.x), tunedNumberValue(step.at.y), tunedNumberValue(step.at.z)});
    if (step.hasToward) {
        const EffectVec3 a = effectAimPoint(k, shooter, step.toward, target);
        const EffectVec3 d{a.x - p.x, a.y - p.y, a.z - p.z};
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // When both points coincide there is no direction, and dividing by the zero length would
        // spoil the position, so the light stays where it is.
        if (n > 0.0f) {
            // Dividing by n here saves normalising d: with d = (3, 0, 4), n = 5, scale 1 and 10
            // ahead, f is 2 and the light moves (6, 0, 8), a length of 10. The move is not capped,
            // so it can pass the aimed point.
            const float f = k * step.ahead / n;
            p = {p.x + d.x * f, p.y + d.y * f, p.z + d.z * f};
        }
    }
    state::LightFlash flash;
    flash.x = p.x;
    flash.y = p.y;
    flash.z = p.z;
    // `rangeAs` marks a range that grows and shrinks with the actor scale; any other range is used
    // unscaled.
    flash.radius = step.rangeAs ? step.range * k : step.range;
    flash.ticks = step.ticks > 0 ? static_cast<std::uint32_t>(step.ticks) : 0u;
    // The step's own colour is taken as it stands, without the division by 255 that tunedColour
    // makes.
    const std::array<float, 3> rgb = step.hasColor ? std::array<float, 3>{step.color.x, step.color.y, step.color.z}
                                                   : tunedColour(step.rgb);
    flash.red = rgb[0];
    flash.green = rgb[1];
    flash.blue = rgb[2];
    (void)withMemoryBoundary([&]() -> Status {
        state::addLightFlash(world.light_flashes, flash, rules::projectMode());
        return {};
    });
}

void soundStep(state::World& world, ScriptObject& shooter, const rules::SoundStep& step) {
    // This sound is placed at the shooter, unlike the one in startWeaponEffect, which is placed at
    // the target.
    const EffectVec3 at = positionVecOf(shooter);
    const state::Vec2 screen = state::projectToBackground(world.projection, {at.x, at.y, at.z});
    (void)withMemoryBoundary([&]() -> Status {
        // Queued among the delayed sounds with its tick count; zero or a negative count means no
        // delay.
        world.delayed_sounds.push_back(
            {std::string(step.name), screen.x, screen.y, 1, step.ticks > 0 ? static_cast<std::uint32_t>(step.ticks) : 0u});
        return {};
    });
}

// The first WeaponSound row of the weapon id; a row's name stands for its entity's id.
std::string_view weaponSound(std::int32_t weapon) {
    for (const rules::WeaponSoundRow& row : rules::activeRules().view<rules::WeaponSoundRow>()) {
        // The numeric id counts only when the row has no name. A name that finds no entity gives
        // -1, so the row cannot match an ordinary weapon id.
        std::int32_t id = row.weapon.id;
        if (!row.weapon.name.empty()) {
            const std::optional<std::uint32_t> named = classic::findNamedId(row.weapon.name);
            id = named ? static_cast<std::int32_t>(*named) : -1;
        }
        if (id == weapon) return row.sound;
    }
    // An empty result tells startWeaponEffect to play nothing.
    return {};
}

}  // namespace

// Runs the flash steps, then queues the sound, then runs the hit steps. Steps can advance the
// shared random sequence, so changing this order would change later draws. A missing row skips
// only its own part.
void startWeaponEffect(state::World& world, ScriptObject& shooter, const state::WeaponEffectRequest& request,
                       EffectVec3 target) {
    const std::int32_t shooterId = script::runtime::classicIdValue(shooter);
    if (const rules::WeaponFxRow* row = classic::findWeaponFxRow(request.flash, shooterId))
        spawnAttackEffect(world, shooter, row->flash, target, request.override_fighter);
    // A sound named by the request wins. Otherwise the hit id, not the flash id, selects the
    // WeaponSound row.
    const std::string_view sound = !request.sound.empty() ? request.sound : weaponSound(request.hit);
    if (!sound.empty()) {
        const state::Vec2 screen = state::projectToBackground(world.projection, {target.x, target.y, target.z});
        appendEffectRecord(world.sound_queue, state::SoundRequest{std::string(sound), screen.x, screen.y, 1, 0});
    }
    // Looked up apart from the flash, since the two ids may differ; when they are equal, the same
    // row supplies both lists.
    if (const rules::WeaponFxRow* row = classic::findWeaponFxRow(request.hit, shooterId))
        spawnAttackEffect(world, shooter, row->hit, target, request.override_fighter);
}

void fireWeaponEffect(state::World& world, ScriptObject& shooter, std::int32_t effect, EffectVec3 target) {
    // One id serves for both flash and hit, so both step lists of its row run. With no sound
    // named, the sound comes from the WeaponSound rows, and there is no override fighter.
    startWeaponEffect(world, shooter, {{}, nullptr, effect, effect, effect, script::runtime::classicIdValue(shooter)},
                      target);
}

void spawnAttackEffect(state::World& world, ScriptObject& shooter, rules::FxStepList steps, EffectVec3 target,
                       ScriptObject* overrideFighter) {
    using K = rules::FxStepKind;
    // Read once, so all steps of one attack share the same scale.
    const float k = levelActorScale(world);
    for (const rules::FxStep& step : steps) {
        switch (step.kind) {
        case K::bitmap: bitmapStep(world, k, shooter, step.bitmap, target); break;
        // Explosions always go off at the target, raised by a tuned height times the actor scale.
        case K::explosion:
            spawnExplosion(world, {target.x, target.y, target.z + k * tunedNumberValue(step.explosion)});
            break;
        case K::light: lightStep(world, k, shooter, step.light, target); break;
        case K::sound: soundStep(world, shooter, step.sound); break;
        // Assigned, not added: the last shake step decides, and a short shake cuts off a longer
        // one still running.
        case K::shake: world.earthquake_ticks = rules::effectDelay(step.shake); break;
        case K::attach: attachStep(world, shooter, step.attach); break;
        case K::mesh: meshStep(world, k, shooter, step.mesh, target); break;
        case K::cloud: cloudStep(world, k, shooter, step.cloud, target); break;
        case K::beam: beamStep(world, k, shooter, step.beam, target); break;
        case K::ribbon: ribbonStep(world, k, shooter, step.ribbon, target); break;
        // The only step that is handed the override fighter; the others work from the shooter
        // alone.
        case K::emitter: emitterStep(world, k, shooter, step.emitter, target, overrideFighter); break;
        case K::code: break;  // a word only; the rows arrive with it expanded
        }
    }
}

}  // namespace halvren::world
