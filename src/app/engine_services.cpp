/*
 * Fills the tables of function pointers through which code elsewhere reaches the battle, combat,
 * console, ui and world functions. One pass writes the core engine services, then the script
 * runtime's tile value hook, then the battle's turn services. Both tables are taken by reference,
 * so the assignments land in the shared objects and not in copies. The entries are not set by this
 * code until installEngineServices has run, so it belongs before the first call through them.
 */
#include "app/engine_services.h"

#include "battle/battle_services.h"
#include "battle/facing.h"
#include "battle/strike/experience.h"
#include "battle/combat_texts.h"
#include "battle/turn_services.h"
#include "combat/fighter_profiles.h"
#include "combat/tile_value.h"
#include "console/spawn_fighter.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "ui/held_items.h"
#include "world/actor_anim.h"
#include "world/actor_orders.h"
#include "world/area_actions.h"
#include "world/battle_tiles.h"
#include "world/camera.h"
#include "world/dialog_start.h"
#include "world/enlistment.h"
#include "world/object_startup.h"
#include "world/flights.h"
#include "world/hero_selection.h"
#include "world/hook_calls.h"
#include "world/item_actions.h"
#include "world/placement.h"
#include "world/morph.h"
#include "world/weapon_effects.h"

namespace halvren::app {

void installEngineServices() {
    core::EngineServices& services = core::engineServices();
    services.findItemAt = &ui::findItemAt;
    services.aiProfileName = &combat::aiProfileByName;
    // fighterAiProfile answers with a reference and this entry with a pointer, so the lambda takes
    // the address. The pointer is good for as long as the profile it refers to.
    services.fighterAbilities = [](script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) {
        return &combat::fighterAiProfile(runtime, fighter);
    };
    services.givesKillCredit = &battle::givesKillCredit;
    services.callStandAngle = &battle::callStandAngle;
    services.turnToAngle = &battle::turnToAngle;
    // The kind travels as a plain byte and becomes the battle's enum again here, unchecked, so
    // callers must pass the number of a CombatTextKind value.
    services.showCombatText = [](battle::state::BattleState& battle, script::runtime::ScriptObject& fighter,
                                 std::string_view text, std::uint8_t kind) {
        return battle::showCombatText(battle, fighter, text, static_cast<battle::CombatTextKind>(kind));
    };
    services.weaponClassArm = &battle::weaponClassArm;
    services.playActorAnim = &world::playActorAnim;
    services.spawnFighter = &console::spawnFighter;
    services.compileSpawnClass = &console::compileSpawnClass;
    services.hasNoHands = &world::hasNoHands;
    services.takeItem = &world::takeItem;
    services.useUpItem = &world::useUpItem;
    services.runItemUseHooks = &world::runItemUseHooks;
    services.useMedicineBuiltIn = &world::useMedicineBuiltIn;
    services.containerActionFlag = &world::containerActionFlag;
    // The world function returns a Vec2, while this entry writes to two float references, so the
    // lambda splits the result. Both outputs are overwritten on every call.
    services.screenPosOf = [](const world::state::World& world, script::runtime::ScriptObject& object, float& x,
                              float& y) {
        const world::state::Vec2 at = world::screenPosOf(world, object);
        x = at.x;
        y = at.y;
    };
    services.lookWalkSpeed = [](const world::state::WorldObject& actor) { return world::lookWalkSpeed(actor); };
    services.startIdleAnim = &world::startIdleAnim;
    services.resolveAnimName = &world::resolveAnimName;
    services.focusFighter = &world::focusFighter;
    services.transformObject = &world::transformObject;
    services.aimPointOf = &world::aimPointOf;
    services.spawnProjectile = &world::spawnProjectile;
    services.startWeaponEffect = &world::startWeaponEffect;
    services.spawnAttackEffect = &world::spawnAttackEffect;
    // Unpacks a Vec2 in the same way, here for a point given by three world coordinates.
    services.worldToScreen = [](const world::state::World& world, float x, float y, float z, float& sx, float& sy) {
        const world::state::Vec2 at = world::worldToScreen(world, x, y, z);
        sx = at.x;
        sy = at.y;
    };
    services.battleSpawnHooks = &world::battleSpawnHooks;
    // The tile value goes to the script runtime through a setter, apart from the two tables.
    script::runtime::setTileValueHook(&combat::tileValue);
    // The second table belongs to the battle code, and its entries below are all world functions.
    battle::TurnServices& turns = battle::turnServices();
    turns.isActorIdle = &world::isActorIdle;
    turns.walkFighterToTile = &world::walkFighterToTile;
    turns.appendActorOrder = &world::appendActorOrder;
    turns.startDialog = &world::startDialog;
    turns.enlistFighters = &world::enlistFighters;
    turns.refreshSideRoles = &world::refreshSideRoles;
    turns.makeBattleObject = &world::makeBattleObject;
    turns.selectBattleFighter = &world::selectBattleFighter;
}

}  // namespace halvren::app
