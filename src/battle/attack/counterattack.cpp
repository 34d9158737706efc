/*
 * Runs a counterattack in two steps and shows how a struck fighter reacts. resolveCounterAttacks
 * takes a fighter with a pending counter, makes it the selected fighter of the counter phase and
 * has its reach and aim built. attackBestTarget relies on that selection, the weapon stored in the
 * slot and the aim candidates to strike, or else hands the phase to the enemies. playHitReaction
 * stands apart and works from first_struck.
 */
#include "battle/attack/counterattack.h"

#include "base/memory_boundary.h"
#include "battle/attack/attack_start.h"
#include "battle/controls/battle_walk.h"
#include "battle/texts/combat_texts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/controls/reach_aim.h"
#include "battle/strike/hook_calls.h"
#include "battle/attack/weapon_choice.h"
#include "classic/classic_texts.h"
#include "combat/ai/fighter_facts.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;
using state::BattleState;
using world::state::World;

constexpr std::int32_t kCounterText = 516;
using script::runtime::kHandPlace;

void playHeld(World& world, ScriptObject& actor, std::string_view name) {
    const core::EngineServices& services = core::engineServices();
    if (actor.engine == nullptr || services.playActorAnim == nullptr) return;
    if (services.resolveAnimName != nullptr) {
        const std::string resolved = services.resolveAnimName(*actor.engine, name);
        services.playActorAnim(world, actor, resolved, 0, 1);
    } else {
        services.playActorAnim(world, actor, name, 0, 1);
    }
}

// The weapon can fire now: no recharge left and its ammunition carried.
bool readyToFire(World& world, const state::FighterSlot& slot, ScriptObject& weapon) {
    if (weapon.engine != nullptr && weapon.engine->recharge_counter > 0) return false;
    static script::runtime::VarNameCache ammoName;
    const std::int64_t ammo = immunity::slotAsInt(script::runtime::cachedObjectVariable(weapon, ammoName, "ammo"));
    if (ammo == -1 || ammo == 0) return true;
    // Checked before the cast, which would otherwise turn 4294967301 into 5 and count a different
    // item.
    if (ammo < INT32_MIN || ammo > INT32_MAX) return false;
    return core::countHeldItemsOf(world.runtime->objects, slot.object->name, static_cast<std::int32_t>(ammo)) > 0;
}

}  // namespace

// Starts at most one counterattack per call; fighters further down the list keep their flag for a
// later call.
bool resolveCounterAttacks(BattleState& battle, World& world) {
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        state::FighterSlot& slot = battle.fighters[i];
        if (!slot.counter_pending) continue;
        // Cleared before the checks, so a fighter that is gone or has no weapon loses its counter
        // instead of being tried again.
        slot.counter_pending = false;
        if (slot.gone || slot.object == nullptr) continue;
        ScriptObject* weapon = fighterWeapon(world, slot);
        if (weapon == nullptr) continue;
        ScriptObject& fighter = *slot.object;
        // attackBestTarget takes the weapon from the slot, so it must be stored before that call.
        slot.weapon = weapon;
        battle.phase = state::BattlePhase::counter;
        state::selectFighter(battle.selection, static_cast<std::uint16_t>(i));
        // A failed copy keeps the old selection; the counterattack goes on.
        (void)withMemoryBoundary([&]() -> Status {
            world.selected_hero.assign(fighter.name);
            return {};
        });
        (void)showCombatText(battle, fighter, classic::textById(kCounterText, "Counterattack"), CombatTextKind::counterattack);
        const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
        const std::string_view sound = sounds != nullptr && !sounds->selectHero.empty() ? sounds->selectHero : "selecthero";
        (void)withMemoryBoundary([&]() -> Status {
            world.sound_queue.push_back({std::string(sound)});
            return {};
        });
        playHeld(world, fighter, "defend_end");
        if (fighter.engine != nullptr) fighter.engine->stance = kBattleStance;
        ScriptObject* inHand = nullptr;
        if (world.runtime) inHand = core::findItemAt(world.runtime->objects, fighter, kHandPlace);
        // An item in hand that is not a weapon counts as empty hands for the stance.
        if (inHand != nullptr && (inHand->engine == nullptr || inHand->engine->kind != world::state::ObjectKind::weapon))
            inHand = nullptr;
        setFighterStance(world, world.level_object, fighter, inHand);
        strike::logLine(battle, "  ", fighter.name, ": counterattack");
        // Runs after the weapon, selection and stance are set, so that it works for the
        // counterattacker and not for the fighter selected before.
        buildReachAndAim(battle, world);
        return true;
    }
    return false;
}

Status attackBestTarget(BattleState& battle, World& world) {
    // Giving up is not an error: the phase moves on and the status is a success.
    const auto giveUp = [&]() -> Status {
        battle.phase = state::BattlePhase::enemy;
        return {};
    };
    if (!battle.selection.set || battle.selection.fighter >= battle.fighters.size()) return giveUp();
    const std::uint16_t attacker = battle.selection.fighter;
    const state::FighterSlot& slot = battle.fighters[attacker];
    // resolveCounterAttacks does not test readiness itself, so a counter begun with a recharging
    // or empty weapon ends here.
    if (slot.object == nullptr || slot.weapon == nullptr || !readyToFire(world, slot, *slot.weapon)) return giveUp();
    static script::runtime::VarNameCache maxDamageName;
    const std::int64_t maxDamage =
        immunity::slotAsInt(script::runtime::cachedObjectVariable(*slot.weapon, maxDamageName, "max_damage"));
    const state::AimTile* best = nullptr;
    std::int32_t bestScore = 0;
    for (const state::AimTile& aim : battle.aim_candidates) {
        const std::uint16_t who = state::occupantAt(battle.grid, aim.x, aim.y);
        if (who == state::kFreeTile || who >= battle.fighters.size()) continue;
        const std::uint8_t side = battle.fighters[who].side;
        if (side == slot.side || side == state::kNeutralSide) continue;
        // Damage is clamped to 32 bits, multiplied in 64 and clamped again, so a huge max_damage
        // cannot wrap. With max_damage 40, 75 percent scores 3000 and 50 percent 2000.
        const std::int32_t score = strike::saturate32(std::int64_t(strike::saturate32(maxDamage)) * aim.percent);
        // The null test lets even a score of 0 be chosen when nothing better exists; the strict
        // comparison keeps the first of equal scores.
        if (best == nullptr || score > bestScore) {
            best = &aim;
            bestScore = score;
        }
    }
    if (best == nullptr) return giveUp();
    // Copied because startAttack may change the battle, and a reference into aim_candidates would
    // dangle if that list were rebuilt.
    const state::AimTile aim = *best;
    return startAttack(battle, world, attacker, slot.weapon, aim);
}

void playHitReaction(BattleState& battle, World& world, std::uint16_t attacker) {
    if (!battle.first_struck.set || battle.first_struck.fighter >= battle.fighters.size()) return;
    const state::FighterSlot& struck = battle.fighters[battle.first_struck.fighter];
    if (struck.gone || struck.object == nullptr) return;
    if (struck.object->engine != nullptr) struck.object->engine->moved = 1;
    playHeld(world, *struck.object, "hit");
    // The hit clip has already been started, so an attacker index without a fighter costs the
    // blood burst alone.
    ScriptObject* striker = attacker < battle.fighters.size() ? battle.fighters[attacker].object : nullptr;
    if (striker == nullptr) return;
    if (auto spawn = core::engineServices().spawnBloodBurst) spawn(world, *struck.object, *striker);
}

}  // namespace halvren::battle
