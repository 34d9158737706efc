#pragma once

// A thrown ball that came to rest on the field: it lies on its tile and
// blasts some turns later with the roll of its throw.

#include <cstdint>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// What the playback hands over from the attack action.
struct BallRequest {
    script::runtime::ScriptObject* weapon = nullptr;
    std::int32_t key = 0;  // the thrown ball's flight record
    state::AimTile aim;
    state::StrikeRoll roll;
    std::uint16_t thrower = 0;  // the attacker's fighter index
};

// Appends the pending ball (countdown `attack_ball_exp` + 3, below 0 taken
// as -1), hands its roll to the weapon's earlier balls and logs it.
// OutOfMemory when the list cannot grow: nothing appended.
Status placeBall(state::BattleState& battle, world::state::World& world, const BallRequest& request);

}  // namespace halvren::battle
