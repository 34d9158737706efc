#pragma once

// Which effect rows a shot plays (flash, flight, hit) and the launches of
// its projectiles; with the two small operations the attack code shares:
// equipping an item and a weapon's class number.

#include <cstdint>
#include <string_view>

#include "battle/rules/attack_zone.h"
#include "classic/object_row_cache.h"
#include "script/runtime/object.h"
#include "world/state/effects/flight_records.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Source ids are classic ids of weapon or fighter classes; 0 is none. The
// sound views text of the weapon's variables or of the rules: use the plan
// at once, do not keep it across ticks.
struct ShotEffectPlan {
    std::string_view hit_sound;  // empty: none
    script::runtime::ScriptObject* weapon = nullptr;
    std::int32_t flash = 0;   // weapon effect row of the muzzle flash
    std::int32_t launch = 0;  // weapon effect row of the projectile
    std::int32_t hit = 0;     // weapon key of the FighterFx row of the hit
    std::int32_t strike = 0;  // fighter key of the FighterFx row
};

ShotEffectPlan resolveShotEffects(world::state::World& world, script::runtime::ScriptObject& shooter,
                                  script::runtime::ScriptObject& weapon);

// The flash's second steps, the hit (or second hit) of the FighterFx row and
// the shooter's weapon effect, at the point.
void spawnShotEffects(world::state::World& world, script::runtime::ScriptObject& shooter, const ShotEffectPlan& plan,
                      world::state::EffectVec3 point, bool secondEffect);
// The weapon effect alone: the FighterFx row's first steps, else the flash
// row's first steps.
void spawnWeaponEffect(world::state::World& world, script::runtime::ScriptObject& shooter, const ShotEffectPlan& plan,
                       world::state::EffectVec3 point);

// The key of the new flight record, 0 when the launch row is missing or no
// projectile row (nothing launched, nothing to wait for). `weapon` keys the
// per-fighter tunables of the flight; none: the table's.
std::int32_t launchProjectile(world::state::World& world, script::runtime::ScriptObject& shooter, std::int32_t launchId,
                              world::state::EffectVec3 target, bool secondFlight, const classic::ObjectRowKey* weapon);
// The plan's launch with the row's main flight, and with its second flight
// (the main one when the row has none).
std::int32_t launchShotProjectile(world::state::World& world, script::runtime::ScriptObject& shooter,
                                  script::runtime::ScriptObject& weapon, world::state::EffectVec3 target);
std::int32_t launchSecondProjectile(world::state::World& world, script::runtime::ScriptObject& shooter,
                                    script::runtime::ScriptObject& weapon, world::state::EffectVec3 target);

enum class FlightStatus : std::uint8_t {
    none = 0,     // no record has the key (0 included): nothing to wait for
    flying = 1,
    arrived = 2,  // also a record older than its flight time
    resting = 3,  // a thrown ball lying on the field
};
// Where the flight record with the key stands; the first record of the key.
FlightStatus flightStatus(const world::state::World& world, std::int32_t key);

// A weapon into the hand (the old one to the backpack, the stance set
// again), armour onto the body; any other item is left alone.
void equipItem(world::state::World& world, script::runtime::ScriptObject& fighter, script::runtime::ScriptObject& item);

// The weapon's `class` as an int; 0 without one.
using immunity::classValue;

}  // namespace halvren::battle
