#pragma once

// What the battle AI and the strike share: the weapons an owner holds, the
// MonsterAttack row of a fighter and its weapon, the CanBeStruck veto and
// the counterattack variables.

#include <array>
#include <cstdint>
#include <string_view>

#include "rules/rows/attack_rows.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat {

inline constexpr std::size_t kHeldWeaponRoom = 16;

// At most 16 weapons, in object order; no allocation.
struct HeldWeapons {
    std::array<script::runtime::ScriptObject*, kHeldWeaponRoom> items{};
    std::uint32_t count = 0;
    script::runtime::ScriptObject* const* begin() const { return items.data(); }
    script::runtime::ScriptObject* const* end() const { return items.data() + count; }
    bool empty() const { return count == 0; }
    script::runtime::ScriptObject* front() const { return count != 0 ? items[0] : nullptr; }
    std::size_t size() const { return count; }
};

// The weapons in play (not spent) with an attack zone whose `owner` is the
// name (ASCII case-insensitively; a missing or non-text owner is the empty
// text), at most 16, in object order.
HeldWeapons weaponsOfOwner(script::runtime::ScriptRuntime& runtime, std::string_view owner);

// The MonsterAttack row of the active rules that matches the fighter and
// the weapon best: fighter rank (3 object name, 2 class name or alias, 1
// classic id of a nameless row) × 4 + weapon rank (the same, and 0 for a
// row naming no weapon); the first of equal scores stays unless the later
// one holds for any weapon. None when no row matches.
const rules::MonsterAttackRow* findBestMatchingRow(const script::runtime::ObjectIdentity& fighter,
                                                   const script::runtime::ObjectIdentity& weapon);
// The same for two objects; none outside a project or for a fighter of battle class 100.
const rules::MonsterAttackRow* findMonsterAttackRow(script::runtime::ScriptRuntime& runtime,
                                                    script::runtime::ScriptObject& fighter,
                                                    script::runtime::ScriptObject& weapon);

// True when the fighter's Fighter.CanBeStruck, asked with the striker's
// tile, answers false. No handler, a failed call or a tile value that
// cannot be made is no veto.
bool callCanBeStruck(world::state::World& world, script::runtime::ScriptObject& fighter, std::int32_t fromX,
                     std::int32_t fromY);

script::runtime::VarSlot* counterAttackSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* attackLockedSlot(script::runtime::ScriptObject& object);
// `counter_attack` as a float, 0 when missing.
float counterAttackValue(script::runtime::ScriptObject& object);
// `attack_locked` as an int, 0 when missing.
std::int64_t attackLockedValue(script::runtime::ScriptObject& object);

}  // namespace halvren::combat
