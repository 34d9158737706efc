#pragma once

// The battle operations the runtime's hooks call.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_types.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// The Fighter.StandAngle chain's answer, in radians.
std::optional<float> callStandAngle(script::runtime::ScriptRuntime& runtime, world::state::World& world, script::runtime::ScriptObject& fighter,
                                    bool afterMove);
// Recorded in the World until actors turn.
void turnToAngle(world::state::World& world, script::runtime::ScriptObject& fighter, float angle);
// Recorded in the World until stances are picked: the actor's weapon in
// hand (none: null) and the level object (none: null).
void setFighterStance(world::state::World& world, script::runtime::ScriptObject* level, script::runtime::ScriptObject& actor,
                      script::runtime::ScriptObject* weapon);
// Killing the fighter gives the kill bonus unless it carries the NoKillCredit mark.
bool givesKillCredit(const state::FighterSlot& slot);
// The arm byte of the weapon class of that number: its WeaponClass kind.
std::optional<std::uint8_t> weaponClassArm(std::int32_t classNumber);
inline constexpr std::size_t kOwnedWeaponsRoom = 16;
// The weapons in play with an attack zone whose owner is the name (ASCII
// case-insensitively), at most 16, in object order.
std::vector<script::runtime::ScriptObject*> weaponsOfOwner(script::runtime::ScriptRuntime& runtime, std::string_view owner);
// The weapon the fighter strikes with: for the heroes' side the weapon in
// its hand first, else its first owned weapon; none without one.
script::runtime::ScriptObject* fighterWeapon(world::state::World& world, const state::FighterSlot& slot);
// A rule component's failed call: the script runtime's last error, then what failed where.
struct ComponentCallWarning {
    std::string_view source;
    std::uint32_t line = 0;
    std::string_view message;
    std::string_view component;
    std::string_view object;
};
// "warning: <source>:<line>: <message> (<component> on <object>)", whole under the log lock.
void logComponentCallWarning(const ComponentCallWarning& warning);

}  // namespace halvren::battle
