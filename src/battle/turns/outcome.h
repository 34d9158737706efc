#pragma once

// Whether a battle has ended, and what its end tells the world.

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/runtime_types.h"
#include "world/state/world.h"

namespace halvren::battle {

struct OutcomeResult {
    Status status;
    bool ended = false;
};

// The declared outcome first, then Battle.Outcome ("won" and "lost" exact),
// then the engine's rule: a fallen hero (unless `lose_on_hero_death` is 0)
// or no party hero standing loses, no enemy standing wins.
OutcomeResult checkOutcome(state::BattleState& battle, world::state::World& world);
// After a win every fighter-capable actor loses its locks; then the side
// roles and Battle.OnBattleEnd / Game.OnBattleEnd.
OutcomeResult callBattleEndHooks(state::BattleState& battle, world::state::World& world);
// Battle.OnEnemiesAppear on the battle level alone.
Result<script::runtime::CallResult> callOnEnemiesAppear(world::state::World& world, script::runtime::ScriptObject& level);

// The battle level, then the game object, those that exist; answers how many.
std::uint32_t levelAndGameHosts(world::state::World& world, script::runtime::ScriptObject* (&hosts)[2]);

}  // namespace halvren::battle
