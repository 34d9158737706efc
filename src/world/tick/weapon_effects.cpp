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
#include "world/tick/effect_list.h"
#include "world/view/model_services.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using state::EffectVec3;

float numberValue(const rules::FxNumber& number) { return rules::fxNumberValue(number, &rules::tuningTableTunable, nullptr); }

EffectVec3 positionVec(ScriptObject& object) {
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    return {at.x, at.y, at.z};
}

float angleOf(ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::angleSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

// Where a step points, K the level's actor scale.
EffectVec3 effectAimPoint(float k, ScriptObject& shooter, const rules::FxAnchor& aim, EffectVec3 target) {
    using K = rules::FxAnchorKind;
    switch (aim.kind) {
    case K::self: return aimPointOf(shooter, k, {numberValue(aim.offset.x), numberValue(aim.offset.y), numberValue(aim.offset.z)});
    case K::toward: {
        const EffectVec3 s = positionVec(shooter);
        float dx = target.x - s.x, dy = target.y - s.y;
        const float n = std::sqrt(dx * dx + dy * dy);
        if (n > 0.0f) {
            dx /= n;
            dy /= n;
        } else {
            dx = std::cos(angleOf(shooter));
            dy = std::sin(angleOf(shooter));
        }
        const float d = numberValue(aim.r), h = numberValue(aim.up);
        return {s.x + k * d * dx, s.y + k * d * dy, s.z + k * h};
    }
    case K::sky: {
        const EffectVec3 s = positionVec(shooter);
        const EffectVec3 v{s.x + 0.1f * k - target.x, s.y - target.y, k * numberValue(aim.h) - target.z};
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float f = l > 0.0f ? k * numberValue(aim.dist) / l : 1.0f;
        return {target.x + v.x * f, target.y + v.y * f, target.z + v.z * f};
    }
    default: return {target.x, target.y, target.z + k * aim.lift};
    }
}

template <class List, class Entry>
void append(List& list, Entry&& entry) {
    (void)withMemoryBoundary([&]() -> Status {
        list.push_back(std::forward<Entry>(entry));
        return {};
    });
}

void record(state::World& world, ScriptObject& shooter, ScriptObject* overrideFighter, rules::FxStepKind kind,
            EffectVec3 target) {
    append(world.effect_step_records,
           state::EffectStepRecord{&shooter, overrideFighter, static_cast<std::uint8_t>(kind), target, world.effect_tick});
}

// A tunable colour named by the step, else its default colour; the step's own rgb otherwise.
std::array<float, 3> bitmapColour(const rules::BitmapStep& step) {
    if (!step.hasRgb) return {step.b.rgb.x, step.b.rgb.y, step.b.rgb.z};
    const config::TunableColor fallback{step.rgb.red, step.rgb.green, step.rgb.blue};
    const config::TunableColor c = step.rgb.adj.empty() ? fallback : config::tunableColor(step.rgb.adj, fallback);
    return {static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f, static_cast<float>(c.blue) / 255.0f};
}

void bitmapStep(state::World& world, float k, ScriptObject& shooter, const rules::BitmapStep& step, EffectVec3 target) {
    (void)withMemoryBoundary([&]() -> Status {
        state::EffectInstance effect;
        if (step.at == rules::BitmapSite::target) effect.position = {target.x, target.y, target.z + k * step.lift};
        else effect.position = aimPointOf(shooter, k, {220.0f, 10.0f, 530.0f});
        effect.texture = std::string(step.b.effect);
        effect.material = std::string(step.b.material);
        effect.scale = step.hasSize ? numberValue(step.size) : step.b.size;
        const std::array<float, 3> rgb = bitmapColour(step);
        effect.red = rgb[0];
        effect.green = rgb[1];
        effect.blue = rgb[2];
        effect.speed = step.b.step;
        effect.frame = step.b.acc;
        effect.alpha = step.b.alpha;
        effect.delay = step.b.delay > 0 ? static_cast<std::uint32_t>(step.b.delay) : 0u;
        effect.fade_step = step.b.flashRate;
        effect.frame_count = step.b.frames > 0 ? static_cast<std::uint32_t>(step.b.frames) : 0u;
        effect.fading_out = step.b.flashDown ? 1 : 0;
        addEffect(world, effect);
        return {};
    });
}

void lightStep(state::World& world, float k, ScriptObject& shooter, const rules::LightStep& step, EffectVec3 target) {
    EffectVec3 p = aimPointOf(shooter, k, {numberValue(step.at.x), numberValue(step.at.y), numberValue(step.at.z)});
    if (step.hasToward) {
        const EffectVec3 a = effectAimPoint(k, shooter, step.toward, target);
        const EffectVec3 d{a.x - p.x, a.y - p.y, a.z - p.z};
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (n > 0.0f) {
            const float f = k * step.ahead / n;
            p = {p.x + d.x * f, p.y + d.y * f, p.z + d.z * f};
        }
    }
    state::LightFlash flash;
    flash.x = p.x;
    flash.y = p.y;
    flash.z = p.z;
    flash.radius = step.rangeAs ? step.range * k : step.range;
    flash.ticks = step.ticks > 0 ? static_cast<std::uint32_t>(step.ticks) : 0u;
    (void)withMemoryBoundary([&]() -> Status {
        state::addLightFlash(world.light_flashes, flash, rules::projectMode());
        return {};
    });
}

void soundStep(state::World& world, ScriptObject& shooter, const rules::SoundStep& step) {
    const EffectVec3 at = positionVec(shooter);
    const state::Vec2 screen = state::projectToBackground(world.projection, {at.x, at.y, at.z});
    (void)withMemoryBoundary([&]() -> Status {
        world.delayed_sounds.push_back(
            {std::string(step.name), screen.x, screen.y, 1, step.ticks > 0 ? static_cast<std::uint32_t>(step.ticks) : 0u});
        return {};
    });
}

// The first WeaponSound row of the weapon id; a row's name stands for its entity's id.
std::string_view weaponSound(std::int32_t weapon) {
    for (const rules::WeaponSoundRow& row : rules::activeRules().view<rules::WeaponSoundRow>()) {
        std::int32_t id = row.weapon.id;
        if (!row.weapon.name.empty()) {
            const std::optional<std::uint32_t> named = classic::findNamedId(row.weapon.name);
            id = named ? static_cast<std::int32_t>(*named) : -1;
        }
        if (id == weapon) return row.sound;
    }
    return {};
}

}  // namespace

void startWeaponEffect(state::World& world, ScriptObject& shooter, const state::WeaponEffectRequest& request,
                       EffectVec3 target) {
    const std::int32_t shooterId = script::runtime::classicIdValue(shooter);
    if (const rules::WeaponFxRow* row = classic::findWeaponFxRow(request.flash, shooterId))
        spawnAttackEffect(world, shooter, row->flash, target, request.override_fighter);
    const std::string_view sound = !request.sound.empty() ? request.sound : weaponSound(request.hit);
    if (!sound.empty()) {
        const state::Vec2 screen = state::projectToBackground(world.projection, {target.x, target.y, target.z});
        append(world.sound_queue, state::SoundRequest{std::string(sound), screen.x, screen.y, 1, 0});
    }
    if (const rules::WeaponFxRow* row = classic::findWeaponFxRow(request.hit, shooterId))
        spawnAttackEffect(world, shooter, row->hit, target, request.override_fighter);
}

void fireWeaponEffect(state::World& world, ScriptObject& shooter, std::int32_t effect, EffectVec3 target) {
    startWeaponEffect(world, shooter, {{}, nullptr, effect, effect, effect, script::runtime::classicIdValue(shooter)},
                      target);
}

void spawnAttackEffect(state::World& world, ScriptObject& shooter, rules::FxStepList steps, EffectVec3 target,
                       ScriptObject* overrideFighter) {
    using K = rules::FxStepKind;
    const float k = levelActorScale(world);
    for (const rules::FxStep& step : steps) {
        switch (step.kind) {
        case K::bitmap: bitmapStep(world, k, shooter, step.bitmap, target); break;
        case K::explosion:
            spawnExplosion(world, {target.x, target.y, target.z + k * numberValue(step.explosion)});
            break;
        case K::light: lightStep(world, k, shooter, step.light, target); break;
        case K::sound: soundStep(world, shooter, step.sound); break;
        case K::shake: world.earthquake_ticks = rules::effectDelay(step.shake); break;
        case K::cloud:
            record(world, shooter, overrideFighter, step.kind, target);
            // The draws are taken also when the cloud finds no room.
            if (step.cloud.randDraws > 0) programRandomSkip(static_cast<std::uint64_t>(step.cloud.randDraws));
            break;
        default: record(world, shooter, overrideFighter, step.kind, target); break;
        }
    }
}

}  // namespace halvren::world
