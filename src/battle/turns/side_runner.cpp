/*
 * Plays a computer-run side's turn, fighter by fighter. runSideTurn is called again and again and
 * keeps its place in the battle state: runner_position picks the fighter, runner_stage the step,
 * and runner_pause a countdown while the aim is shown. Within one call it loops through stages
 * that need no waiting and returns once a walk, a strike or an aim display has begun. A fighter
 * plans, walks to its strike tile, aims, strikes once or twice, and is then closed or granted one
 * extra action. The plan made in the first stage stays in battle.current_plan and feeds the later
 * ones.
 */
#include "battle/turns/side_runner.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <new>
#include <vector>

#include "base/memory_boundary.h"
#include "battle/attack/attack_start.h"
#include "battle/controls/battle_walk.h"
#include "battle/attack/facing.h"
#include "battle/controls/reach_aim.h"
#include "battle/rules/attack_zone.h"
#include "battle/strike/hook_calls.h"
#include "battle/turns/turn_calls.h"
#include "battle/attack/weapon_choice.h"
#include "combat/ai/aim_tiles.h"
#include "combat/ai/enemy_plan.h"
#include "combat/ai/fighter_facts.h"
#include "combat/ai/profiles.h"
#include "combat/ai/reach.h"
#include "combat/strike_lookups.h"
#include "core/abilities/ability_components.h"
#include "core/names/tuning_override.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

// Stored in battle.runner_stage. The pause has a stage number of its own, which does not follow
// this list: 0 is a marker without a countdown, 1 and 2 are the two parts of the aim display.
enum RunnerStage : std::uint8_t { kPlan = 0, kWalk = 1, kAim = 2, kSecondStrike = 3, kAfter = 4 };
// The parts run one after the other: the 14th call after the aim appears starts the second part,
// and the 44th after that goes on to the strike, 58 calls in all.
constexpr std::int32_t kAimShownFirst = 14;
constexpr std::int32_t kAimShownThen = 44;
constexpr float kRunnerDiagonal = 1.5f;
constexpr std::int32_t kPassiveMode = 2;


template <class Text>
std::string shortest(Text value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return "(float)";
    return std::string(buffer, result.ptr);
}

void clearRunnerPause(state::BattleState& battle) { battle.runner_pause = {}; }

void setRunnerPause(state::BattleState& battle, std::uint16_t fighter, std::uint8_t stage, std::int32_t countdown) {
    battle.runner_pause = {countdown, fighter, stage, true};
}

// Civilians act in the enemies' turn too. A frozen or sleeping fighter is passed over unless its
// AI profile is wakeful.
bool eligible(world::state::World& world, const state::FighterSlot& slot, std::uint8_t side) {
    const bool sideMatches = slot.side == side || (side == state::kEnemySide && slot.side == state::kCivilianSide);
    if (!sideMatches || slot.gone || slot.appearLater != 0 || slot.object == nullptr) return false;
    if (slot.freezeTurns > 0 || slot.sleepTurns > 0)
        return combat::ai::resolveAiProfile(world, *slot.object, slot.side == state::kEnemySide).scoring.wakeful;
    return true;
}

Status walkPath(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, std::size_t from,
                std::size_t count) {
    const auto& path = battle.current_plan.path;
    // Cuts the walk off at both the stated length and the real size of the path, so asking for 4
    // tiles of a 3-tile path yields 3.
    const std::size_t end = std::min<std::uint64_t>(battle.current_plan.path_length, path.size());
    std::vector<PathTile> tiles;
    // Running out of memory is turned into a status here, and no walk is started.
    try {
        tiles.reserve(count);
        for (std::size_t i = from; i < from + count && i < end; ++i) tiles.push_back({path[i].first, path[i].second});
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return startBattleWalk(battle, world, fighter, tiles.data(), tiles.size());
}

void logPlan(state::BattleState& battle, const ScriptObject& object, const state::FighterSlot& slot, float budget) {
    if (!battle.log) return;
    const state::AiPlan& plan = battle.current_plan;
    battle.log->line("  AI ", object.name, " at ", slot.tileX, ",", slot.tileY, ": path ", plan.path_length, ", strike ",
                     plan.has_strike ? "yes" : "no", ", score ", plan.score, ", to foe ", shortest(plan.foe_distance),
                     ", move ", shortest(budget));
}

// The stage 4 walk on from the strike tile, or back to the next fighter (false).
Result<bool> walkOn(state::BattleState& battle, world::state::World& world, std::uint16_t fighter) {
    // The strike tile is included again as the start of the new walk: with 6 path tiles and strike
    // step 2, the first walk covers tiles 0 to 2 and this one tiles 2 to 5. A plan without a
    // strike has already walked its whole path.
    const state::AiPlan& plan = battle.current_plan;
    if (!plan.has_strike || plan.strike_step + 1 >= plan.path_length || battle.fighters[fighter].gone) return false;
    HV_TRY(walkPath(battle, world, fighter, plan.strike_step, plan.path_length - plan.strike_step));
    return true;
}

Status strikeWith(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, std::uint8_t side) {
    state::FighterSlot& slot = battle.fighters[fighter];
    ScriptObject* weapon = battle.current_plan.weapon;
    // Both weapons are chosen before the first strike starts. If no pair is found, the planned
    // weapon strikes twice.
    if (hasDoubleStrike(*slot.object)) {
        const WeaponPair pair = pairDoubleStrike(world, slot);
        if (pair.found) {
            weapon = pair.first;
            battle.second_weapon = pair.second;
            // The counter stops at 255 and does not wrap back to 0.
            if (slot.pair_counter < 255) ++slot.pair_counter;
        } else {
            battle.second_weapon = weapon;
        }
        // Replaces the kAfter that the caller has just set, so the caller must set its stage
        // before calling, not after.
        battle.runner_stage = kSecondStrike;
    }
    // Publishes the tile under attack and who attacks it; the planning stage withdraws this again
    // for the next fighter.
    if (side == state::kEnemySide) {
        battle.enemy_attack = {battle.current_plan.aim.x, battle.current_plan.aim.y, fighter, true};
        battle.enemyPlanValid = 1;
        battle.planFighter = fighter;
        battle.planTileX = battle.current_plan.aim.x;
        battle.planTileY = battle.current_plan.aim.y;
    }
    return startAttack(battle, world, fighter, weapon, battle.current_plan.aim);
}

// Stage 4's facing and closing call for a fighter whose turn is over.
Status finishFighter(state::BattleState& battle, world::state::World& world, std::uint16_t fighter) {
    state::FighterSlot& slot = battle.fighters[fighter];
    ScriptObject& object = *slot.object;
    slot.extra_action_used = false;
    // Moved on before the script calls, so that if one of them fails, the next run starts with the
    // following fighter.
    ++battle.runner_position;
    if (battle.log) battle.log->line("  AI final ", object.name, ": ", slot.tileX, ",", slot.tileY);
    const std::optional<float> stand = callStandAngle(*world.runtime, world, object, true);
    // Only the presence of an answer matters here; the angle itself is not read. A fighter that is
    // attack-locked, frozen or asleep keeps its facing.
    if (stand && combat::attackLockedValue(object) == 0 && slot.freezeTurns <= 0 && slot.sleepTurns <= 0)
        core::chooseStandAngle(battle, world, fighter, true);
    static script::runtime::TraitHookCache onMoveEnd;
    const script::TraitMethod& method = script::runtime::hookMethod(onMoveEnd, "Fighter.OnMoveEnd");
    ScriptObject* hosts[] = {&object};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, nullptr, 0));
    return {};
}

Status endSide(state::BattleState& battle, world::state::World& world, std::uint8_t side) {
    // The runner's state is reset before the turn is handed over, so the next side starts at
    // position 0 in the planning stage.
    battle.runner_position = 0;
    battle.runner_stage = kPlan;
    clearRunnerPause(battle);
    if (side == state::kHeroSide) return switchTurnSide(battle, world);
    return endEnemiesTurn(battle, world);
}

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

// Maps a position in the turn to a fighter slot. Sides other than the enemies go in slot order;
// enemies are sorted by Fighter.TurnPriority. The order is worked out anew on each call and not
// kept, so the hook has to answer steadily during a turn if each fighter is to come up once.
Result<std::uint16_t> runnerFighterAt(state::BattleState& battle, world::state::World& world, std::uint8_t side,
                                      std::uint64_t position) {
    const std::size_t count = battle.fighters.size();
    if (side != state::kEnemySide || count < 2) return static_cast<std::uint16_t>(position);
    static script::runtime::TraitHookCache turnPriority;
    const script::TraitMethod& method = script::runtime::hookMethod(turnPriority, "Fighter.TurnPriority");
    std::int64_t priorities[state::kFighterRoom] = {};
    std::uint16_t order[state::kFighterRoom] = {};
    // The arrays have a fixed size; positions past it keep their slot order.
    const std::size_t asked = count < state::kFighterRoom ? count : state::kFighterRoom;
    bool any = false;
    for (std::size_t i = 0; i < asked; ++i) {
        order[i] = static_cast<std::uint16_t>(i);
        ScriptObject* object = battle.fighters[i].object;
        if (object == nullptr) continue;
        ScriptObject* hosts[] = {object};
        script::ScriptValue args[] = {script::ScriptValue::ofString("enemy")};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer,
                      script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, args, 1));
        // No answer counts as 0, like a slot without an object. If all are 0, the sorting is
        // skipped.
        priorities[i] = answer.answered ? core::answerAsInt(answer.value) : 0;
        any = any || priorities[i] != 0;
    }
    if (!any || position >= asked) return static_cast<std::uint16_t>(position);
    // Insertion sort: a slot moves before another only on a strictly greater priority.
    for (std::size_t i = 1; i < asked; ++i) {
        const std::uint16_t moving = order[i];
        std::size_t j = i;
        // Equal priorities keep slot order: with 0, 5 and 5 in slots 0, 1 and 2, the result is 1,
        // 2, 0.
        for (; j > 0 && priorities[moving] > priorities[order[j - 1]]; --j) order[j] = order[j - 1];
        order[j] = moving;
    }
    return order[position];
}

Status runSideTurn(state::BattleState& battle, world::state::World& world, std::uint8_t side) {
    if (!world.runtime) return {};
    state::RunnerPause& pause = battle.runner_pause;
    // A pause of stage 0 passes straight through, since its countdown is 0 and lowering it would
    // miss the test for 0.
    if (pause.active && pause.stage != 0) {
        if (--pause.countdown != 0) return {};
        if (pause.stage == 1) {
            pause.stage = 2;
            pause.countdown = kAimShownThen;
            return {};
        }
        clearRunnerPause(battle);
    }

    for (;;) {
        if (battle.runner_position >= battle.fighters.size()) return endSide(battle, world, side);
        HV_TRY_ASSIGN(const std::uint16_t fighter, runnerFighterAt(battle, world, side, battle.runner_position));
        if (fighter >= battle.fighters.size()) return endSide(battle, world, side);
        if (!eligible(world, battle.fighters[fighter], side)) {
            // The fighter dropped out midway, for example because it died after its strike. The
            // leftover stage, pause and second weapon must not pass to the next fighter.
            if (battle.runner_stage != kPlan) {
                battle.runner_stage = kPlan;
                clearRunnerPause(battle);
                battle.second_weapon = nullptr;
            }
            ++battle.runner_position;
            continue;
        }
        if (side == state::kEnemySide) {
            battle.actingEnemy = fighter;
            battle.enemyTurnIndex = static_cast<std::uint32_t>(battle.runner_position);
        }
        state::FighterSlot& slot = battle.fighters[fighter];
        ScriptObject& object = *slot.object;
        state::AiPlan& plan = battle.current_plan;

        switch (battle.runner_stage) {
        case kPlan: {
            battle.enemy_attack = {};
            battle.enemyPlanValid = 0;
            if (combat::ai::aiModeValue(object) == kPassiveMode) {
                ++battle.runner_position;
                continue;
            }
            // Planned into a local first, so that a failure leaves battle.current_plan untouched.
            state::AiPlan planned;
            HV_TRY(combat::ai::planEnemyTurn(planned, battle, world, fighter));
            plan = planned;
            const float budget = walkBudget(world, battle.fighters[fighter]);
            logPlan(battle, object, battle.fighters[fighter], budget);
            battle.runner_aim_shown = false;
            if (side == state::kEnemySide) {
                const state::FighterSlot& self = battle.fighters[fighter];
                HV_TRY(withMemoryBoundary([&]() -> Status {
                    combat::ai::fillReach(battle.runnerReach, battle.grid, self.tileX, self.tileY, self.footprint, fighter,
                                          budget, kRunnerDiagonal);
                    return {};
                }));
                setRunnerPause(battle, fighter, 0, 0);
            }
            battle.runner_stage = kWalk;
            // An empty path means there is nothing to do, not even a strike, so the turn passes to
            // the next fighter.
            if (plan.path_length == 0) {
                battle.runner_stage = kPlan;
                ++battle.runner_position;
            }
            continue;
        }
        case kWalk: {
            // The stage is set before the walk begins, so the next call carries on with aiming and
            // does not walk again.
            battle.runner_stage = kAim;
            if (plan.has_strike) {
                // The first path tile counts as the one the fighter stands on, so strike step 0,
                // like a path of one tile, needs no walk.
                if (plan.strike_step == 0) continue;
                return walkPath(battle, world, fighter, 0, plan.strike_step + 1);
            }
            if (plan.path_length == 1) continue;
            return walkPath(battle, world, fighter, 0, plan.path_length);
        }
        case kAim: {
            // This stage is entered twice for an enemy with a strike: the first time it shows the
            // aim and returns, and after the countdown the flag lets it through to the strike.
            if (side == state::kEnemySide && plan.has_strike && !battle.runner_aim_shown) {
                battle.runner_aim_shown = true;
                battle.runner_aim_count = 0;
                battle.runner_aim_tiles.clear();
                if (plan.weapon != nullptr)
                    if (const rules::PatternRow* zone = immunity::attackZoneValue(*plan.weapon)) {
                        HV_TRY(withMemoryBoundary([&]() -> Status {
                            // The list is opened to its full room so that the tiles can be written
                            // straight into it, then cut to the number found.
                            battle.runner_aim_tiles.resize(state::kAimTileRoom);
                            return {};
                        }));
                        const std::size_t listed =
                            combat::ai::listAimTiles(battle.grid, *zone, slot.tileX, slot.tileY, fighter, true, true,
                                                     battle.runner_aim_tiles.data(), state::kAimTileRoom);
                        battle.runner_aim_tiles.resize(listed);
                        battle.runner_aim_count = listed;
                    }
                setRunnerPause(battle, fighter, 1, kAimShownFirst);
                return {};
            }
            if (pause.active && pause.stage == 0) clearRunnerPause(battle);
            battle.runner_stage = kAfter;
            if (plan.has_strike) return strikeWith(battle, world, fighter, side);
            continue;
        }
        case kSecondStrike: {
            battle.runner_stage = kAfter;
            if (battle.second_weapon != nullptr && !slot.gone) {
                ScriptObject* second = battle.second_weapon;
                // Emptied before the attack starts, so that this weapon cannot strike a third
                // time.
                battle.second_weapon = nullptr;
                return startAttack(battle, world, fighter, second, plan.aim);
            }
            continue;
        }
        default: {
            battle.runner_stage = kPlan;
            clearRunnerPause(battle);
            HV_TRY_ASSIGN(const bool extra, callExtraAction(world, object));
            state::FighterSlot& self = battle.fighters[fighter];
            // An extra action is granted once per turn. The position stays, so the loop plans the
            // same fighter afresh with its walked distance back at 0; the second time the flag is
            // set, and finishFighter closes the turn and clears it.
            if (extra && !self.extra_action_used && !self.gone) {
                self.extra_action_used = true;
                self.walked = 0.0f;
            } else {
                HV_TRY(finishFighter(battle, world, fighter));
            }
            // Runs after either branch. The stage is already back at planning, so the call after
            // this walk begins a new plan.
            HV_TRY_ASSIGN(const bool walking, walkOn(battle, world, fighter));
            if (walking) return {};
            continue;
        }
        }
    }
}

}  // namespace halvren::battle
