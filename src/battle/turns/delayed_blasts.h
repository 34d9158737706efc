#pragma once

// The battle's queue of delayed blasts, kept in descending order of key.

#include <vector>

#include "battle/state/battle_state.h"

namespace halvren::battle {

// Puts the record before the first one whose key is not greater than its own,
// so the newest stands first among equal keys.
void insertDelayedBlast(std::vector<state::DelayedBlast>& blasts, const state::DelayedBlast& blast);

}  // namespace halvren::battle
