#pragma once

// Which weapon a fighter strikes with, and the weapon pairs of a DoubleStrike fighter.

#include <cstdint>

#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// A hero's weapon in hand (when held, or a weapon with an attack zone),
// else its first unowned party weapon; else the held weapon whose zone
// offers the most aim offsets, the first among equals; none without one.
script::runtime::ScriptObject* fighterWeapon(world::state::World& world, const state::FighterSlot& slot);

struct WeaponPair {
    script::runtime::ScriptObject* first = nullptr;
    script::runtime::ScriptObject* second = nullptr;
    bool found = false;
};

// The pair at the slot's pair counter, from its abilities' `pairs` (at most
// 16 lists of two classic ids, read up to the first element that is not
// one); none unless every pair is held whole.
WeaponPair pairDoubleStrike(world::state::World& world, const state::FighterSlot& slot);
// The DoubleStrike mark.
bool hasDoubleStrike(const script::runtime::ScriptObject& object);

}  // namespace halvren::battle
