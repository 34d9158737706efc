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

script::ScriptObject* findItemAt(script::ScriptRuntime& runtime, script::ScriptObject& owner, std::int32_t place) {
    for (const auto& object : runtime.objects) {
        const world::WorldObject* record = object->engine;
        if (record == nullptr || (record->kind != world::ObjectKind::item && record->kind != world::ObjectKind::weapon))
            continue;
        const script::VarSlot* ownerVar = script::ownerSlot(*object);
        if (ownerVar == nullptr || ownerVar->value.kind != script::ValueKind::string ||
            !text::equalsNoCase(ownerVar->value.payload.s, owner.name))
            continue;
        const script::VarSlot* placeVar = script::placeSlot(*object);
        if (placeVar != nullptr && script::valueAsInt(placeVar->value) == place) return object.get();
    }
    return nullptr;
}

void installEngineServices() {
    core::EngineServices& services = core::engineServices();
    services.findItemAt = &findItemAt;
    services.aiProfileName = &combat::aiProfileByName;
    services.fighterAbilities = [](script::ScriptRuntime& runtime, script::ScriptObject& fighter) {
        return &combat::fighterAiProfile(runtime, fighter);
    };
    services.givesKillCredit = &battle::givesKillCredit;
    services.callStandAngle = &battle::callStandAngle;
    services.turnToAngle = &battle::turnToAngle;
    services.showCombatText = &battle::showCombatText;
    services.weaponClassArm = &battle::weaponClassArm;
    services.playActorAnim = &world::playActorAnim;
    script::setTileValueHook(&combat::tileValue);
}

}  // namespace halvren::ui
