/*
 * Starts two effects on an actor for scripts: a thrown projectile whose arc is built at once and
 * paired with a pending explosion, and a recorded attack effect.
 */
#include "world/tick/actor_effects.h"

#include <string>

#include "base/memory_boundary.h"
#include "classic/fx_row_lookup.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/flights.h"
#include "world/view/model_services.h"
#include "world/state/effects/flights.h"

namespace halvren::world {

Status scriptletWeaponEffect(state::World& world, script::runtime::ScriptObject& actor, state::EffectPoint target,
                             std::optional<std::int32_t> effectId) {
    const rules::WeaponFxRow* row = classic::findWeaponFxRow(effectId.value_or(1024), 0);
    // An unknown effect id is not an error: nothing is launched and the call succeeds.
    if (row == nullptr) return {};
    const float actorScale = levelActorScale(world);
    // A combat level uses 7 times the actor scale, any other level its own speed scale, and no
    // level at all gives 1. The value serves as both step and size.
    const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
    const float scale = combat ? 7.0f * actorScale
                               : (world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f);
    state::Projectile setup;
    setup.start = setup.position = aimPointOf(actor, actorScale, {100.0f, 0.0f, 400.0f});
    setup.target = {target.x, target.y, target.z};
    setup.step_unit = scale;
    setup.size = {scale, scale};
    state::Projectile flight;
    spawnProjectile(flight, world, &actor, row->launch.value, setup, false, nullptr);
    const std::uint32_t key = state::buildGrenadeArc(world, flight);
    // Key 0 means no arc was built, so no explosion is queued; otherwise the key ties the
    // explosion to its arc.
    if (key == 0) return {};
    return withMemoryBoundary([&]() -> Status {
        world.pending_explosions.push_back({key, target.x, target.y, target.z});
        return {};
    });
}

Status spawnVoltageEffect(state::World& world, script::runtime::ScriptObject& actor) {
    const script::runtime::Point3 at = script::runtime::positionOf(actor);
    return state::recordAttackEffect(world, actor.name, "blaster", 2, {at.x, at.y, at.z});
}

}  // namespace halvren::world
