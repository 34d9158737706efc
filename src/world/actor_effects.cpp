/*
 * Turns two actor effects into World state: the scriptlet weapon effect is appended to a record
 * list, while the voltage effect spawns as an attack effect at the actor's current position.
 */
#include "world/actor_effects.h"

#include <string>

#include "base/memory_boundary.h"

namespace halvren::world {

Status scriptletWeaponEffect(state::World& world, script::runtime::ScriptObject& actor, state::EffectPoint target,
                             std::optional<std::int32_t> effectId) {
    return withMemoryBoundary([&]() -> Status {
        // Only an absent effect id becomes 1024; an explicit 0 is kept.
        world.recordedWeaponEffects.push_back(
            {std::string(actor.name), "scriptlet", effectId.value_or(1024), target.x, target.y, target.z});
        return {};
    });
}

Status spawnVoltageEffect(state::World& world, script::runtime::ScriptObject& actor) {
    const script::runtime::Point3 at = script::runtime::positionOf(actor);
    return state::spawnAttackEffect(world, actor.name, "blaster", 2, {at.x, at.y, at.z});
}

}  // namespace halvren::world
