/*
 * Chooses the effect rows of a shot, spawns their steps, launches its projectile and tells how the
 * flight stands. resolveShotEffects gathers the row ids into a plan, which spawnShotEffects and
 * spawnWeaponEffect turn into effects at a point. The two shot launchers resolve a plan themselves
 * and use its launch id. The key they return is what flightStatus looks for in world.projectiles.
 * Spawning and launching go through engine service pointers, and a null one skips its step.
 * equipItem stands apart from this path and moves an item to the hand or armour place.
 */
#include "battle/attack/shot_effects.h"

#include <array>
#include <cmath>
#include <optional>

#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "classic/entity_table.h"
#include "classic/fx_row_lookup.h"
#include "combat/strike_lookups.h"
#include "core/hooks/engine_services.h"
#include "core/names/tuning_override.h"
#include "rules/rules.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/effects/flights.h"
#include "world/state/item_kinds.h"
#include "world/state/world.h"
#include "core/item_queries.h"

namespace halvren::battle {

using script::runtime::ScriptObject;
using script::runtime::VarNameCache;
using world::state::EffectVec3;

namespace {

using script::runtime::kBackpackPlace;
using script::runtime::kHandPlace;
using script::runtime::kArmorPlace;
// Stands in when the level gives no actor_scale above 0.
constexpr float kShotActorScale = 0.15f;
// Converts an arc's flight_duration from seconds to ticks: 0.5 seconds are 15 ticks.
constexpr float kTickSeconds = 1.0f / 30.0f;

struct EffectPreset {
    std::string_view word;
    std::int32_t id;
};

// Words for a weapon's `projectile` variable, matched without regard to case. They count outside
// project mode, and there only when `effects_from` is not above 0.
constexpr std::array<EffectPreset, 11> kEffectPresets{{
    {"rocket", 1024},
    {"grenade", 35},
    {"stun_grenade", 33},
    {"gas_grenade", 1027},
    {"molotov", 86},
    {"knife", 40},
    {"stone", 41},
    {"napalm", 1028},
    {"bullet", 89},
    {"ball", 1072},
    {"small_ball", 1070},
}};

std::int64_t intVar(ScriptObject& object, VarNameCache& cache, std::string_view name) {
    return core::variableAsInt(script::runtime::cachedObjectVariable(object, cache, name));
}

// The view points into the variable's own text, so it must not outlive that value. A missing
// variable or one that holds no string reads as empty.
std::string_view textVar(ScriptObject& object, VarNameCache& cache, std::string_view name) {
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, cache, name);
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

// Source ids are 32-bit; a wider read keeps its low bits as the row keys do.
std::int32_t narrow(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// Above 0 stands, 0 keeps `kept`, below 0 is none.
std::int32_t sourceRule(std::int64_t value, std::int32_t kept) {
    // With 35 kept, a value of 40 gives 40, 0 gives 35 and -1 gives 0.
    if (value > 0) return narrow(value);
    return value == 0 ? kept : 0;
}

std::optional<std::int32_t> presetId(std::string_view word) {
    for (const EffectPreset& preset : kEffectPresets)
        if (text::equalsNoCase(preset.word, word)) return preset.id;
    // No preset is different from id 0: it sends the caller on to the weapon's class row.
    return std::nullopt;
}

// A row's name stands for its entity's classic id; an unknown name is 0.
std::int32_t sourceOf(const rules::NameOrId& key) {
    // A key without a name passes its number through unchanged, negative ones included, because
    // the callers read a negative id as "none".
    if (key.name.empty()) return key.id;
    const std::optional<std::uint32_t> id = classic::findNamedId(key.name);
    return id ? static_cast<std::int32_t>(*id) : 0;
}

classic::ObjectRowKey keyOf(world::state::World& world, ScriptObject& object) {
    // The class name and object name come from the runtime; without one the key carries the
    // classic id alone.
    if (world.runtime == nullptr)
        return {{}, {}, static_cast<std::uint32_t>(script::runtime::classicIdValue(object))};
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, object);
    return {who.className, who.name, who.classicId};
}

float levelScale(world::state::World& world) {
    if (world.level_object == nullptr) return kShotActorScale;
    static VarNameCache cell;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(*world.level_object, cell, "actor_scale");
    if (slot == nullptr) return kShotActorScale;
    const float value = script::runtime::valueAsFloat(slot->value);
    // A scale of 0 or less would collapse or flip the offsets and step sizes that launchProjectile
    // multiplies by it.
    return value > 0.0f ? value : kShotActorScale;
}

void spawnSteps(world::state::World& world, ScriptObject& shooter, rules::FxStepList steps, EffectVec3 point,
                ScriptObject* weapon) {
    const auto spawn = core::engineServices().spawnAttackEffect;
    if (spawn != nullptr && !steps.empty()) spawn(world, shooter, steps, point, weapon);
}

std::int32_t launchPlanned(world::state::World& world, ScriptObject& shooter, ScriptObject& weapon, EffectVec3 target,
                           bool second) {
    // The plan is resolved afresh for each launch, so callers need not hold one. `identity` lives
    // on this stack frame, and its address is good for the length of the call below.
    const ShotEffectPlan plan = resolveShotEffects(world, shooter, weapon);
    const classic::ObjectRowKey identity = keyOf(world, weapon);
    return launchProjectile(world, shooter, plan.launch, target, second, &identity);
}

// Ticks from the record's making until it should be down: its launch delay,
// then an arc's solved time or a straight flight's distance over its speed.
// A flight that never moves has no flight time.
double flightTicks(const world::state::Projectile& flight) {
    double travel = 0.0;
    if (flight.arc != 0) {
        travel = std::ceil(static_cast<double>(flight.flight_duration) / kTickSeconds);
    } else {
        const double dx = flight.target.x - flight.start.x, dy = flight.target.y - flight.start.y,
                     dz = flight.target.z - flight.start.z;
        const double step = static_cast<double>(flight.speed) * static_cast<double>(flight.step_unit);
        // A distance of 20 at speed 2 and step unit 1.05 takes 20 / 2.1, about 9.5, rounded up to
        // 10 ticks. The test on `step` also keeps a motionless flight from dividing by zero.
        if (step > 0.0) travel = std::ceil(std::sqrt(dx * dx + dy * dy + dz * dz) / step);
    }
    // An infinite or NaN time would make the age test in flightStatus fail forever, and the flight
    // would never count as down.
    if (!std::isfinite(travel) || travel < 0.0) travel = 0.0;
    return static_cast<double>(flight.launch_ticks) + travel;
}

}  // namespace

ShotEffectPlan resolveShotEffects(world::state::World& world, ScriptObject& shooter, ScriptObject& weapon) {
    static VarNameCache effectsCell, projectileCell, flashCell, launchCell, hitCell, soundCell;
    const bool project = rules::projectMode();
    const classic::ObjectRowKey weaponKey = keyOf(world, weapon);
    std::int32_t source = 0;
    const std::int64_t given = intVar(weapon, effectsCell, "effects_from");
    // In project mode a negative `effects_from` is taken as given too, so the class row is not
    // asked; outside it the value must be above 0.
    if (given > 0 || (project && given != 0)) {
        source = narrow(given);
    } else {
        std::optional<std::int32_t> preset;
        // A known preset word wins over the effects id of the weapon's class row.
        if (!project) preset = presetId(textVar(weapon, projectileCell, "projectile"));
        source = preset ? *preset : static_cast<std::int32_t>(classic::pickWeaponFxRows(weaponKey).effectsClassicId);
    }
    ShotEffectPlan plan;
    plan.weapon = &weapon;
    // The shooter's own id is the fighter key unless the monster attack row names another below.
    plan.strike = script::runtime::classicIdValue(shooter);
    // Outside project mode one source serves flash, launch and hit, the sound stays empty, and the
    // separate variables and the monster attack row are not read.
    if (!project) {
        plan.flash = plan.launch = plan.hit = source;
        return plan;
    }
    // Each part may depart from the common source: with source 35, flash_from 0, launch_from 40
    // and hit_from -1 the plan gets flash 35, launch 40 and hit 0.
    plan.flash = sourceRule(intVar(weapon, flashCell, "flash_from"), source);
    plan.launch = sourceRule(intVar(weapon, launchCell, "launch_from"), source);
    plan.hit = sourceRule(intVar(weapon, hitCell, "hit_from"), source);
    plan.hit_sound = textVar(weapon, soundCell, "hit_sound");
    // The weapon's own sound comes first, and the class row's fills in when it is empty.
    if (plan.hit_sound.empty()) plan.hit_sound = classic::pickWeaponFxRows(weaponKey).sound;
    if (world.runtime == nullptr) return plan;
    const rules::MonsterAttackRow* row = combat::findMonsterAttackRow(*world.runtime, shooter, weapon);
    if (row == nullptr) return plan;
    // The row's common source must be applied before its single ones, or it would overwrite them.
    // An effectsFrom of 50 with a hitFrom of -1 ends as flash 50, launch 50 and hit 0; an
    // effectsFrom of 0 leaves what the weapon chose.
    if (const std::int32_t all = sourceOf(row->effectsFrom); all != 0)
        plan.flash = plan.launch = plan.hit = all > 0 ? all : 0;
    plan.flash = sourceRule(sourceOf(row->flashFrom), plan.flash);
    plan.launch = sourceRule(sourceOf(row->launchFrom), plan.launch);
    plan.hit = sourceRule(sourceOf(row->hitFrom), plan.hit);
    if (!row->sound.empty()) plan.hit_sound = row->sound;
    // Same rule as for the sources: 0 keeps the shooter's id and a negative strike clears the key.
    if (const std::int32_t strike = sourceOf(row->strike); strike != 0) plan.strike = strike > 0 ? strike : 0;
    return plan;
}

void spawnShotEffects(world::state::World& world, ScriptObject& shooter, const ShotEffectPlan& plan, EffectVec3 point,
                      bool secondEffect) {
    const std::int32_t shooterId = script::runtime::classicIdValue(shooter);
    // The flash row and the fighter row are looked up independently, so a missing one costs just
    // its own steps.
    if (const rules::WeaponFxRow* row = classic::findWeaponFxRow(plan.flash, shooterId))
        spawnSteps(world, shooter, row->shot, point, plan.weapon);
    // A second effect falls back to the ordinary hit steps when the row has no second ones.
    if (const rules::FighterFxRow* row = classic::findFighterFxRow(plan.strike, plan.hit))
        spawnSteps(world, shooter, secondEffect && !row->second.empty() ? row->second : row->hit, point, plan.weapon);
    // Runs even when neither row was found, so the sound and ids still reach the engine.
    if (const auto start = core::engineServices().startWeaponEffect)
        start(world, shooter, {plan.hit_sound, plan.weapon, plan.flash, plan.launch, plan.hit, plan.strike}, point);
}

void spawnWeaponEffect(world::state::World& world, ScriptObject& shooter, const ShotEffectPlan& plan, EffectVec3 point) {
    // Keyed by the flash id here, where spawnShotEffects keys the same table by the hit id. Steps
    // found here replace those of the flash row; the two are not played together.
    const rules::FighterFxRow* fighterRow = classic::findFighterFxRow(plan.strike, plan.flash);
    if (fighterRow != nullptr && !fighterRow->pre.empty()) {
        spawnSteps(world, shooter, fighterRow->pre, point, plan.weapon);
        return;
    }
    if (const rules::WeaponFxRow* row = classic::findWeaponFxRow(plan.flash, script::runtime::classicIdValue(shooter)))
        spawnSteps(world, shooter, row->pre, point, plan.weapon);
}

std::int32_t launchProjectile(world::state::World& world, ScriptObject& shooter, std::int32_t launchId, EffectVec3 target,
                              bool secondFlight, const classic::ObjectRowKey* weapon) {
    const rules::WeaponFxRow* row = classic::findWeaponFxRow(launchId, script::runtime::classicIdValue(shooter));
    // These early returns come before a record is made, so 0 tells the caller there is no flight
    // to follow.
    if (row == nullptr || !row->launch.present) return 0;
    const core::EngineServices& services = core::engineServices();
    if (services.aimPointOf == nullptr || services.spawnProjectile == nullptr) return 0;
    const float scale = levelScale(world);
    world::state::Projectile setup;
    setup.start = setup.position = services.aimPointOf(shooter, scale, {100.0f, 0.0f, 400.0f});
    // The flight aims above the given point: at a scale of 0.15 it is raised by 45 units.
    setup.target = {target.x, target.y, target.z + 300.0f * scale};
    setup.ground = target.z;  // an arc comes down at the target's height, not 300 above it
    // At a scale of 0.15 this is 1.05 units; flightTicks multiplies it by the speed to get the
    // distance covered per tick.
    setup.step_unit = 7.0f * scale;
    setup.size = {7.0f * scale, 7.0f * scale};
    setup.alpha = 1.0f;
    world::state::Projectile flight;
    // The service fills the local `flight` from `setup`. buildGrenadeArc then takes that record,
    // and its return value is the key; the signed cast is undone in flightStatus.
    services.spawnProjectile(flight, world, &shooter, row->launch.value, setup, secondFlight, weapon);
    return static_cast<std::int32_t>(world::state::buildGrenadeArc(world, flight));
}

std::int32_t launchShotProjectile(world::state::World& world, ScriptObject& shooter, ScriptObject& weapon,
                                  EffectVec3 target) {
    return launchPlanned(world, shooter, weapon, target, false);
}

std::int32_t launchSecondProjectile(world::state::World& world, ScriptObject& shooter, ScriptObject& weapon,
                                    EffectVec3 target) {
    return launchPlanned(world, shooter, weapon, target, true);
}

// The key is what a launch returned. Once its record has left world.projectiles the answer is
// `none`, the same as for a shot that launched nothing.
FlightStatus flightStatus(const world::state::World& world, std::int32_t key) {
    if (key == 0) return FlightStatus::none;
    for (const world::state::Projectile& flight : world.projectiles) {
        if (flight.id != static_cast<std::uint32_t>(key)) continue;
        // Tested before `arrived`, so a record with both marks reports resting.
        if (flight.resting != 0) return FlightStatus::resting;
        if (flight.arrived != 0) return FlightStatus::arrived;
        // A flight that outlives its flight time is down, whatever its record says.
        if (static_cast<double>(flight.age) > flightTicks(flight)) return FlightStatus::arrived;
        // With a launch delay of 3 and 10 ticks of travel, a record still flies at age 13 and
        // counts as arrived from 14.
        return FlightStatus::flying;
    }
    return FlightStatus::none;
}

void equipItem(world::state::World& world, ScriptObject& fighter, ScriptObject& item) {
    static VarNameCache kindCell;
    // A weapon is known by its engine object's kind, armour by its `kind` variable; an item
    // without an engine object can still be armour.
    const bool weapon = item.engine != nullptr && item.engine->kind == world::state::ObjectKind::weapon;
    std::int32_t place = 0;
    if (weapon) place = kHandPlace;
    else if (intVar(item, kindCell, "kind") == world::state::kArmorItemKind) place = kArmorPlace;
    else return;
    // Looked up before the new item takes the place, while the place can still name the old one.
    ScriptObject* old = world.runtime != nullptr ? core::findItemAt(world.runtime->objects, fighter, place) : nullptr;
    if (old != nullptr && old != &item) script::runtime::setPlaceValue(*old, kBackpackPlace);
    script::runtime::setPlaceValue(item, place);
    // Comes after the place is set, so the stance is chosen with the weapon already in hand.
    // Outside battle no level object is passed.
    if (weapon) setFighterStance(world, world.inBattle ? world.level_object : nullptr, fighter, &item);
}

}  // namespace halvren::battle
