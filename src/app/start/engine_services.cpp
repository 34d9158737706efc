/*
 * Fills two shared tables of function pointers, core::engineServices() and battle::turnServices(),
 * and the script runtime's tile hook, so that code knowing only those can reach functions of the
 * combat, battle, world and console namespaces. Slots take a function's address directly or a
 * lambda, which must capture nothing to convert to a plain pointer. installSeams runs this once,
 * and unsetSeams later walks both tables for null slots, so a slot added to either needs its
 * assignment here.
 */
#include "app/start/engine_services.h"

#include "battle/turns/battle_services.h"
#include "battle/attack/facing.h"
#include "battle/strike/experience.h"
#include "battle/texts/combat_texts.h"
#include "battle/turns/turn_services.h"
#include "combat/ai/profiles.h"
#include "combat/tile_value.h"
#include "console/spawn_fighter.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/interact/area_actions.h"
#include "world/levels/battle_tiles.h"
#include "world/view/camera.h"
#include "world/interact/dialog_start.h"
#include "world/objects/enlistment.h"
#include "world/objects/object_startup.h"
#include "world/tick/flights.h"
#include "world/tick/hit_visuals.h"
#include "world/interact/hero_selection.h"
#include "world/interact/hook_calls.h"
#include "world/interact/item_actions.h"
#include "world/tick/placement.h"
#include "world/tick/morph.h"
#include "world/tick/weapon_effects.h"

namespace halvren::app {

void installEngineServices() {
    // Must be a reference: a copy would be filled and dropped, leaving the shared table empty. A
    // second run just writes the same addresses again.
    core::EngineServices& services = core::engineServices();
    // Only the scoring field of the resolved row leaves combat::ai through this slot.
    services.aiProfileName = [](script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) {
        return combat::ai::resolveProfileRow(runtime, fighter, true).scoring;
    };
    // Takes the address of the object fighterAbilities refers to, not of a copy made here, so the
    // pointer is good only as long as that object lives.
    services.fighterAbilities = [](script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& fighter) {
        return &combat::ai::fighterAbilities(runtime, fighter);
    };
    services.givesKillCredit = &battle::givesKillCredit;
    services.callStandAngle = &battle::callStandAngle;
    services.turnToAngle = &battle::turnToAngle;
    // The kind travels as a plain byte and becomes a CombatTextKind only here. The cast checks
    // nothing, so callers must pass the value of an enumerator.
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
    // Splits the Vec2 into two out-parameters, so the slot's signature needs no vector type;
    // worldToScreen below does the same.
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
    services.spawnBloodBurst = &world::spawnBloodBurst;
    services.spawnFlareBurst = &world::spawnFlareBurst;
    services.worldToScreen = [](const world::state::World& world, float x, float y, float z, float& sx, float& sy) {
        const world::state::Vec2 at = world::worldToScreen(world, x, y, z);
        sx = at.x;
        sy = at.y;
    };
    services.battleSpawnHooks = &world::battleSpawnHooks;
    // This hook is held by the script runtime and not by the table, so unsetSeams tests it
    // separately.
    script::runtime::setTileValueHook(&combat::tileValue);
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
