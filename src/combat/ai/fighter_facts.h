#pragma once

// What the battle asks of a fighter before it plans: whether it may walk,
// the weapons it can strike with, its AI profile's `wakeful`, and the
// variables the AI reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {

// False when `move_locked` reads as an int other than 0, the fighter
// carries the Immobile mark, its frozen or sleep turns are above 0, or it
// cannot walk this turn.
bool canMoveThisTurn(const battle::state::FighterSlot& slot);

inline constexpr std::size_t kHeldWeaponsRoom = 16;
// At most 16 weapons in world order that are enabled, have an attack zone,
// are owned by the fighter (for the heroes' side also the party's unowned
// ones at place 200), are recharged, and need no ammunition or have some
// the fighter holds.
std::size_t listHeldWeapons(world::state::World& world, const battle::state::FighterSlot& slot,
                            script::runtime::ScriptObject** out);

// The total `count` of the owner's items and weapons of the classic id; an
// empty owner counts the unowned ones.
std::int64_t countHeldItemsOf(world::state::World& world, std::string_view owner, std::int32_t classicId);

// The plan profile as far as the battle reads it.
struct AiProfile {
    std::string_view scoring;  // the AiScoring row's name
    bool wakeful = false;      // a sleeping or frozen fighter still plans
};
// The AiProfile rows that apply to the fighter (by battle class, then its
// own row for an enemy), the Enemy.AiProfile answer of an enemy, and the
// AiScoring row they name.
AiProfile resolveAiProfile(world::state::World& world, script::runtime::ScriptObject& fighter, bool isEnemy);

// Variables read as ints (0 when missing) and slots (none when missing).
std::int32_t aiModeValue(script::runtime::ScriptObject& object);  // `ai_mode`; passive is 2
std::int32_t battleClassValue(script::runtime::ScriptObject& object);
std::int32_t placeValue(script::runtime::ScriptObject& object);
script::runtime::VarSlot* moveLockedSlot(script::runtime::ScriptObject& object);

}  // namespace halvren::combat::ai
