/*
 * Connects the lower layers to code they do not include: installEngineServices writes function
 * pointers from the UI, battle, combat and world code into the one table that
 * core::engineServices() hands out. Callers that go through the table reach these functions once
 * the step has run, so it belongs before play starts.
 */
#include "ui/engine_services.h"

#include "base/text.h"
#include "battle/battle_services.h"
#include "combat/fighter_profiles.h"
#include "combat/tile_value.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "world/actor_anim.h"
#include "world/state/world.h"

namespace halvren::ui {

// Walks the objects in the runtime's order, so with two items at the same place the earlier one is
// returned.
script::runtime::ScriptObject* findItemAt(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& owner, std::int32_t place) {
    for (const auto& object : runtime.objects) {
        const world::state::WorldObject* record = object->engine;
        if (record == nullptr || (record->kind != world::state::ObjectKind::item && record->kind != world::state::ObjectKind::weapon))
            continue;
        const script::runtime::VarSlot* ownerVar = script::runtime::ownerSlot(*object);
        // An owner variable that is not a string is passed over before its payload is read as one.
        if (ownerVar == nullptr || ownerVar->value.kind != script::ValueKind::string ||
            !text::equalsNoCase(ownerVar->value.payload.s, owner.name))
            continue;
        const script::runtime::VarSlot* placeVar = script::runtime::placeSlot(*object);
        if (placeVar != nullptr && script::valueAsInt(placeVar->value) == place) return object.get();
    }
    return nullptr;
}

void installEngineServices() {
    core::EngineServices& services = core::engineServices();
    services.findItemAt = &findItemAt;
    services.aiProfileName = &combat::aiProfileByName;
    // The wrapper turns the profile's reference into the pointer that the table expects.
    services.fighterAbilities = [](script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) {
        return &combat::fighterAiProfile(runtime, fighter);
    };
    services.givesKillCredit = &battle::givesKillCredit;
    services.callStandAngle = &battle::callStandAngle;
    services.turnToAngle = &battle::turnToAngle;
    services.showCombatText = &battle::showCombatText;
    services.weaponClassArm = &battle::weaponClassArm;
    services.playActorAnim = &world::playActorAnim;
    // This hook is kept by the script runtime and not in the table.
    script::runtime::setTileValueHook(&combat::tileValue);
}

}  // namespace halvren::ui
