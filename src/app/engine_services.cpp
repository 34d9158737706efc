#include "app/engine_services.h"

#include "battle/battle_services.h"
#include "combat/fighter_profiles.h"
#include "combat/tile_value.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "ui/held_items.h"
#include "world/actor_anim.h"

namespace halvren::app {

void installEngineServices() {
    core::EngineServices& services = core::engineServices();
    services.findItemAt = &ui::findItemAt;
    services.aiProfileName = &combat::aiProfileByName;
    services.fighterAbilities = [](script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) {
        return &combat::fighterAiProfile(runtime, fighter);
    };
    services.givesKillCredit = &battle::givesKillCredit;
    services.callStandAngle = &battle::callStandAngle;
    services.turnToAngle = &battle::turnToAngle;
    services.showCombatText = &battle::showCombatText;
    services.weaponClassArm = &battle::weaponClassArm;
    services.playActorAnim = &world::playActorAnim;
    // The console's spawner is not built yet: nothing is spawned.
    services.spawnFighter = [](world::state::World&, std::string_view, std::int32_t, std::int32_t, std::int32_t,
                               bool) -> Result<script::runtime::ScriptObject*> { return nullptr; };
    services.compileSpawnClass = [](world::state::World&, std::string_view) -> Result<std::string> { return std::string(); };
    script::runtime::setTileValueHook(&combat::tileValue);
}

}  // namespace halvren::app
