/*
 * Layers three figures, each built on the one before: the turn's base range, that range plus a
 * hero's row bonus, and the remainder after the distance already walked.
 */
#include "combat/ai/walk_budget.h"

#include "classic/object_row_cache.h"
#include "core/item_queries.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {

std::int64_t walkRangeThisTurn(const battle::state::FighterSlot& slot) {
    if (slot.turn_walk_range_set) return slot.turn_walk_range;
    if (slot.object == nullptr) return 0;
    return core::walkRangeValue(*slot.object);
}

std::int64_t walkRangeWithBonus(world::state::World& world, const battle::state::FighterSlot& slot) {
    std::int64_t range = walkRangeThisTurn(slot);
    // Without a runtime no identity can be read to pick a row by, so the plain range stands.
    if (slot.side == battle::state::kHeroSide && slot.object != nullptr && world.runtime) {
        const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, *slot.object);
        range += classic::pickHeroRows({who.className, who.name, who.classicId}).healWalk;
    }
    return range;
}

// May go below zero: a range of 5 with 6.5 walked gives -1.5, which fillReach turns into -1 on
// every tile.
float walkBudget(world::state::World& world, const battle::state::FighterSlot& slot) {
    return static_cast<float>(walkRangeWithBonus(world, slot)) - slot.walked;
}

}  // namespace halvren::combat::ai
