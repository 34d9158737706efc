/*
 * Appends attack effects to the World's list in the order they are asked for.
 */
#include "world/state/effects/recorded_effects.h"

#include "base/memory_boundary.h"

namespace halvren::world::state {

Status recordAttackEffect(World& world, std::string_view actor, std::string_view attack, std::int32_t kind,
                         EffectPoint target) {
    // Copying the names and growing the list can both throw, so both happen inside the boundary.
    return withMemoryBoundary([&]() -> Status {
        world.recordedAttackEffects.push_back(
            {std::string(actor), std::string(attack), kind, target.x, target.y, target.z});
        return {};
    });
}



}  // namespace halvren::world::state
