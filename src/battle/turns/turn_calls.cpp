/*
 * Carries a battle from one side's turn to the other. The heroes' turn is closed and the enemies'
 * opened in a single call, while the close of the enemies' turn leaves either the appear phase or
 * an active pause for later ticks to act on. Both closings keep one order: state counters first,
 * then the fighters' end hooks, then the game hook, so scripts see counters already lowered. What
 * the next ticks need, such as the phase, the runner's position and the pending leaver, is kept in
 * BattleState. A failing hook ends the sequence there, with the earlier steps already applied.
 */
#include "battle/turns/turn_calls.h"

#include <algorithm>
#include <string>

#include "base/memory_boundary.h"
#include "battle/texts/battle_log.h"
#include "battle/controls/battle_walk.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/turns/outcome.h"
#include "battle/controls/reach_aim.h"
#include "battle/strike/hook_calls.h"
#include "battle/controls/tile_placement.h"
#include "battle/turns/turn_services.h"
#include "combat/ai/fighter_facts.h"
#include "combat/strike_lookups.h"
#include "core/hooks/engine_services.h"
#include "core/names/tuning_override.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::BattlePhase;
using state::BattleState;
using state::FighterSlot;

// Put into side_pause when the heroes' turn ends; the pause on the way back to the heroes starts
// from default fields instead.
constexpr std::int32_t kEnemyPauseDelay = 80;
using script::runtime::kHandPlace;

// Side 0 gives "hero" and every other value "enemy"; turn hooks get it as their first argument.
ScriptValue sideText(std::uint8_t side) { return ScriptValue::ofString(side == 0 ? "hero" : "enemy"); }

// Whether a fighter of this slot side counts for a turn side: the enemies' with the civilians.
bool onSide(const FighterSlot& slot, std::uint8_t side) {
    // Civilians count with the enemies, so their state turns drop when the enemies' turn closes; a
    // neutral slot matches neither side and is not counted down.
    return side == 0 ? slot.side == state::kHeroSide : slot.side == state::kEnemySide || slot.side == state::kCivilianSide;
}

// Runs the hook with one object as its only host. Callers ask strike::defines first, and
// endEnemiesTurn passes the level here instead of a fighter.
Result<script::runtime::CallResult> callOn(world::state::World& world, ScriptObject& fighter, strike::Hook& hook,
                                           ScriptValue* args, std::uint32_t count) {
    const script::TraitMethod& method = script::runtime::hookMethod(hook.method, hook.full);
    ScriptObject* hosts[] = {&fighter};
    return script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, args, count);
}

// The static cache is shared by both halves of a departure: endEnemiesTurn clears the grid
// squares, endHeroesTurn removes the fighter.
bool carriesLeaves(const ScriptObject& object) {
    static script::runtime::TraitHookCache leaves;
    return strike::definesName(object, leaves, "Leaves");
}

// Null stands for an empty hand, an item without an engine record and an item that is no weapon;
// wake hands that null on as it is.
script::runtime::ScriptObject* turnWeaponInHand(world::state::World& world, ScriptObject& fighter) {
    ScriptObject* held = core::findItemAt(world.runtime->objects, fighter, kHandPlace);
    if (held == nullptr || held->engine == nullptr || held->engine->kind != world::state::ObjectKind::weapon) return nullptr;
    return held;
}

// Brings negative counters to 0 too: 3 becomes 2, 1 becomes 0 and -4 becomes 0.
void dropToZero(std::int32_t& turns) { turns = turns <= 1 ? 0 : turns - 1; }

// Needs a slot with an object, which the caller checks. A defending fighter is logged but keeps
// its stance; for the others the stance is written to the record before setFighterStance is called
// with the weapon in hand.
void wake(BattleState& battle, world::state::World& world, FighterSlot& slot) {
    strike::logLine(battle, "  ", slot.object->name, ": woke up");
    if (slot.defend != 0 || slot.object->engine == nullptr) return;
    slot.object->engine->stance = kBattleStance;
    setFighterStance(world, world.level_object, *slot.object, turnWeaponInHand(world, *slot.object));
}

// Decoys of removed fighters go; the rest stand sorted by row, then column.
void sortDecoys(BattleState& battle) {
    // The range check comes first, so a decoy whose fighter index is outside the list is kept and
    // never used to index it.
    std::erase_if(battle.decoys, [&](const state::PlacedDevice& decoy) {
        return decoy.fighter < battle.fighters.size() && battle.fighters[decoy.fighter].gone;
    });
    // A decoy at x 5, y 1 comes before one at x 0, y 2; decoys on the same tile keep their earlier
    // order.
    std::stable_sort(battle.decoys.begin(), battle.decoys.end(), [](const state::PlacedDevice& a, const state::PlacedDevice& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
}

// Everything up to the phase change still belongs to the heroes' turn. The turn number is not
// raised here but in endEnemiesTurn, so the hooks of both sides get the same number within a
// round.
Status endHeroesTurn(BattleState& battle, world::state::World& world) {
    countDownStateTurns(battle, world, 0);
    HV_TRY(endFightersTurn(battle, world, 0));
    HV_TRY(callGameTurnHook(battle, world, false, 0));
    for (FighterSlot& slot : battle.fighters)
        if (slot.side == state::kHeroSide && slot.rageTurns > 0) --slot.rageTurns;
    // Goes over every object in the runtime, so a weapon recharges whoever holds it, one step per
    // round; endEnemiesTurn only logs what is left.
    for (const auto& held : world.runtime->objects) {
        world::state::WorldObject* record = held->engine;
        if (record != nullptr && record->kind == world::state::ObjectKind::weapon && record->recharge_counter > 0)
            --record->recharge_counter;
    }
    // Second half of a departure: the squares were cleared at the end of the enemies' turn, and
    // the slot goes only now, after the heroes have played. One fighter leaves per round, because
    // the loop stops at the first match.
    if (battle.leaves_pending) {
        battle.leaves_pending = false;
        for (FighterSlot& slot : battle.fighters) {
            if (slot.gone || slot.object == nullptr || !carriesLeaves(*slot.object)) continue;
            // Marked rather than erased, so indices such as decoy.fighter still point at the right
            // slot; sortDecoys below then drops this fighter's decoys.
            slot.gone = true;
            if (slot.object->engine != nullptr) slot.object->engine->disabled = 1;
            slot.object->active = 0;
            strike::logLine(battle, "  ", slot.object->name, " removed");
            break;
        }
    }
    battle.state_extension = true;
    battle.side_pause = {0, 0, kEnemyPauseDelay, 1, true, true};
    for (state::PlacedDevice& device : battle.placed_devices) device.handled = false;
    for (state::PendingBall& ball : battle.pending_balls) {
        ball.handled = false;
        // Stops at 1: a ball at 3 goes to 2, then 1, and this loop never takes it to 0.
        if (ball.countdown > 1) --ball.countdown;
    }
    // The stable sort may ask for a temporary buffer, so it runs inside the memory boundary and a
    // failure comes back as a Status.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        sortDecoys(battle);
        return {};
    }));
    // Set before the start hooks, so an OnTurnStart script already runs in the enemy phase with
    // the runner back at its beginning.
    battle.phase = BattlePhase::enemy;
    battle.runner_position = 0;
    battle.runner_stage = 0;
    HV_TRY(startFightersTurn(battle, world, 1));
    // Has to follow startFightersTurn, whose CanWalk and WalkRange answers settle this turn's
    // movement before the reset asks about it.
    resetTurnMoves(battle);
    std::fill(battle.reachMap.begin(), battle.reachMap.end(), -1.0f);
    battle.aim_candidates.clear();
    battle.aim_candidate_count = 0;
    return callGameTurnHook(battle, world, true, 1);
}

// The first MidDialog row of the level's mode and turn starts its dialogue.
Status startMidDialog(world::state::World& world, ScriptObject& level) {
    // Called before the turn counter is raised, so a row's turn means the turn that is just
    // ending. Later rows with the same mode and turn are not reached.
    const std::int32_t mode = modeValue(level);
    const std::int64_t turn = immunity::slotAsInt(core::turnSlot(level));
    for (const rules::MidDialogRow& row : rules::extraRows<rules::MidDialogRow>()) {
        if (row.mode != mode || row.turn != turn) continue;
        auto start = turnServices().startDialog;
        if (start == nullptr) return {};
        // A row without a file uses the dialogue's own name as the file name.
        return start(world, row.dialog, row.dialogFile.empty() ? row.dialog : row.dialogFile);
    }
    return {};
}

// An effect that has not been told to end, over a tile whose gas has run
// out or off the grid, fades: the gas cloud over it is gone.
void fadeDriedClouds(BattleState& battle, world::state::World& world) {
    if (!world.gridReady) return;
    const data::GridMap& grid = world.geometry.grid;
    for (world::state::EffectInstance& effect : world.effects) {
        if (effect.fading_out != 0) continue;
        const std::optional<TileXY> tile = worldToTile(grid, effect.position.x, effect.position.y);
        bool gas = false;
        // Negative tiles must be ruled out before the cast to size_t below, which would turn them
        // into huge indices. With a width of 20, tile x 3, y 2 gives index 43.
        if (tile && tile->x >= 0 && tile->y >= 0 && tile->x < std::int64_t{battle.grid.width} &&
            tile->y < std::int64_t{battle.grid.height}) {
            const std::size_t at = static_cast<std::size_t>(tile->y) * battle.grid.width + static_cast<std::size_t>(tile->x);
            gas = at < battle.gasTurns.size() && battle.gasTurns[at] != 0;
        }
        if (!gas) effect.fading_out = 1;
    }
}

}  // namespace

Status callGameTurnHook(BattleState& battle, world::state::World& world, bool start, std::uint8_t side) {
    // One cache for each name, since both hooks go through this function and each looks up its own
    // method.
    static script::runtime::TraitHookCache onTurnStart, onTurnEnd;
    const script::TraitMethod& method = start ? script::runtime::hookMethod(onTurnStart, "Game.OnTurnStart")
                                              : script::runtime::hookMethod(onTurnEnd, "Game.OnTurnEnd");
    ScriptObject* hosts[2] = {};
    const std::uint32_t count = levelAndGameHosts(world, hosts);
    ScriptValue args[] = {sideText(side), ScriptValue::ofInt(battle.turn)};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, count, method, args, 2));
    return {};
}

Status switchTurnSide(BattleState& battle, world::state::World& world) {
    // Dropped before the phase is looked at, so even a refused request leaves the facing mode.
    battle.aim_armed = false;
    const bool busy = battle.busy();
    switch (battle.phase) {
        case BattlePhase::appear: battle.switch_requested = true; return {};
        case BattlePhase::counter:
            if (busy) return {};
            // The enemies' turn is still running during a counter, so no hooks are called and no
            // counters lowered; only the reach and aim are built anew.
            battle.phase = BattlePhase::enemy;
            buildReachAndAim(battle, world);
            return {};
        case BattlePhase::player:
            if (busy) return {};
            return endHeroesTurn(battle, world);
        default: return {};
    }
}

// Works in three full passes, so each CanWalk answer is given after all OnTurnStart hooks have
// run, and each WalkRange after all CanWalk hooks. Slots are fetched by index and taken again
// after a call, because a reference would dangle if a script made the fighter list grow.
Status startFightersTurn(BattleState& battle, world::state::World& world, std::uint8_t side) {
    static strike::Hook onTurnStart{"Fighter.OnTurnStart", "OnTurnStart", {}, {}};
    static strike::Hook canWalk{"Fighter.CanWalk", "CanWalk", {}, {}};
    static strike::Hook walkRange{"Fighter.WalkRange", "WalkRange", {}, {}};
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        FighterSlot& slot = battle.fighters[i];
        if (slot.side == state::kNeutralSide || slot.gone || slot.object == nullptr) continue;
        if (!strike::defines(*slot.object, onTurnStart)) continue;
        ScriptValue args[] = {sideText(side), ScriptValue::ofInt(battle.turn)};
        HV_TRY(callOn(world, *slot.object, onTurnStart, args, 2));
    }
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        ScriptObject* object = battle.fighters[i].object;
        if (object == nullptr || !strike::defines(*object, canWalk)) continue;
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callOn(world, *object, canWalk, nullptr, 0));
        FighterSlot& slot = battle.fighters[i];
        // No answer counts as being able to walk and lifts a refusal from an earlier turn; a
        // fighter without the hook keeps its flag untouched.
        if (!answer.answered || script::truthOfValue(answer.value)) {
            slot.cannot_walk = false;
            continue;
        }
        slot.cannot_walk = true;
        strike::logLine(battle, "  ", object->name, ": CanWalk false");
    }
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        FighterSlot& slot = battle.fighters[i];
        // Cleared before walkRangeThisTurn is asked, so the override of an earlier turn does not
        // feed into the hook's argument.
        slot.turn_walk_range = 0;
        slot.turn_walk_range_set = false;
        ScriptObject* object = slot.object;
        if (object == nullptr || !strike::defines(*object, walkRange)) continue;
        const std::int32_t before = strike::saturate32(walkRangeThisTurn(slot));
        ScriptValue args[] = {ScriptValue::ofInt(before)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callOn(world, *object, walkRange, args, 1));
        if (!answer.answered) continue;
        const std::int32_t after = script::valueAsInt(answer.value);
        if (after == before) continue;
        traceChainChange(battle.log ? &*battle.log : nullptr, {"WalkRange", object->name, before, after});
        FighterSlot& changed = battle.fighters[i];
        changed.turn_walk_range = after;
        // The separate flag lets a script set a range of 0 and still have it differ from no
        // override.
        changed.turn_walk_range_set = true;
    }
    return {};
}

// The side is only told to the scripts, not used as a filter: a hero's hook also runs, with
// "enemy", when the enemies' turn closes.
Status endFightersTurn(BattleState& battle, world::state::World& world, std::uint8_t side) {
    static strike::Hook onTurnEnd{"Fighter.OnTurnEnd", "OnTurnEnd", {}, {}};
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        const FighterSlot& slot = battle.fighters[i];
        if (slot.side == state::kNeutralSide || slot.gone || slot.object == nullptr) continue;
        if (!strike::defines(*slot.object, onTurnEnd)) continue;
        ScriptValue args[] = {sideText(side), ScriptValue::ofInt(battle.turn)};
        HV_TRY(callOn(world, *slot.object, onTurnEnd, args, 2));
    }
    return {};
}

void countDownStateTurns(BattleState& battle, world::state::World& world, std::uint8_t side) {
    for (FighterSlot& slot : battle.fighters) {
        if (slot.gone || !onSide(slot, side)) continue;
        dropToZero(slot.soakTurns);
        // Only the step from 1 to 0 wakes a sleeper: 2 becomes 1 and it sleeps on, and a fighter
        // already at 0 is not woken again each turn.
        if (slot.sleepTurns > 0 && --slot.sleepTurns == 0 && slot.object != nullptr) wake(battle, world, slot);
        dropToZero(slot.gasTurns);
        dropToZero(slot.freezeTurns);
        dropToZero(slot.burnTurns);
    }
}

void resetTurnMoves(BattleState& battle) {
    for (FighterSlot& slot : battle.fighters) {
        slot.walked = 0.0f;
        slot.done = false;
        if (slot.side == state::kHeroSide) slot.extra_action_used = false;
        // A fighter that can still move, or whose slot has no object, keeps its fresh turn. One
        // that cannot move but can strike is also left undone.
        if (slot.object == nullptr || combat::ai::canMoveThisTurn(slot)) continue;
        const bool cannotStrike =
            combat::attackLockedValue(*slot.object) != 0 || slot.freezeTurns > 0 || slot.sleepTurns > 0;
        if (!cannotStrike) continue;
        // Counting the whole range as walked leaves nothing over: with a range of 6, walked
        // becomes 6.
        slot.walked = static_cast<float>(walkRangeThisTurn(slot));
        slot.done = true;
    }
}

// The level's hooks and the dialogue run before the counter is raised and so see the old turn; the
// log lines, the leaver and the enlistment come after it.
Status endEnemiesTurn(BattleState& battle, world::state::World& world) {
    countDownStateTurns(battle, world, 1);
    HV_TRY(endFightersTurn(battle, world, 1));
    HV_TRY(callGameTurnHook(battle, world, false, 1));
    if (ScriptObject* level = world.level_object; level != nullptr) {
        HV_TRY(script::runtime::callObjectFunction(*world.runtime, *level, "CombatEnemiesAppear", nullptr, 0));
        HV_TRY(callOnEnemiesAppear(world, *level));
        static strike::Hook turnOver{"Battle.OnEnemyTurnOver", "OnEnemyTurnOver", {}, {}};
        if (strike::defines(*level, turnOver)) {
            ScriptValue args[] = {ScriptValue::ofInt(battle.turn)};
            HV_TRY(callOn(world, *level, turnOver, args, 1));
        }
        HV_TRY(startMidDialog(world, *level));
    }
    battle.turn = battle.turn == INT32_MAX ? INT32_MAX : battle.turn + 1;
    for (const auto& held : world.runtime->objects) {
        const world::state::WorldObject* record = held->engine;
        if (record != nullptr && record->kind == world::state::ObjectKind::weapon && record->recharge_counter > 0)
            strike::logLine(battle, "turn ", battle.turn, ": ", held->name, " recharging ", record->recharge_counter);
    }
    // The test for 0 keeps these unsigned bytes from wrapping round to 255.
    for (std::uint8_t& turns : battle.fireTurns) turns = turns == 0 ? 0 : turns - 1;
    for (std::uint8_t& turns : battle.gasTurns) turns = turns == 0 ? 0 : turns - 1;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        FighterSlot& slot = battle.fighters[i];
        if (slot.gone || slot.object == nullptr || !carriesLeaves(*slot.object)) continue;
        state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, slot.footprint);
        battle.leaves_pending = true;
        strike::logLine(battle, "  ", slot.object->name, " leaves the grid");
        break;
    }
    // Runs after the gas has been lowered, so a cloud whose last turn was just used up starts to
    // fade in this same call.
    fadeDriedClouds(battle, world);
    bool added = false;
    if (auto enlist = turnServices().enlistFighters) {
        HV_TRY_ASSIGN(added, enlist(battle, world));
    }
    // New fighters have to walk in first, so the appear phase takes over and arms the pause itself
    // when they are done. Without any, the phase stays enemy and the active pause keeps the runner
    // from stepping again.
    if (added) {
        battle.phase = BattlePhase::appear;
        battle.state_extension = battle.begun != 0 ? true : battle.staging != 0;
        battle.appearing = {};
    } else {
        battle.side_pause = {};
        battle.side_pause.active = true;
    }
    return {};
}

}  // namespace halvren::battle
