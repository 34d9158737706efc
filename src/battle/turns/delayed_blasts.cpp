/*
 * Finds the place by linear search: a new 5 among 9, 5, 2 goes right after the 9.
 */
#include "battle/turns/delayed_blasts.h"

#include <algorithm>

namespace halvren::battle {

void insertDelayedBlast(std::vector<state::DelayedBlast>& blasts, const state::DelayedBlast& blast) {
    auto at = std::find_if(blasts.begin(), blasts.end(),
                           [&](const state::DelayedBlast& b) { return b.order_key <= blast.order_key; });
    blasts.insert(at, blast);
}

}  // namespace halvren::battle
