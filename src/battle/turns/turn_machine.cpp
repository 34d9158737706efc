/*
 * Advances the battle by one tick. Text effects, the transformation countdown and the level's tick
 * hook come first; then control goes to one of four paths: the pause between sides, the wind-down
 * of a finished battle, the entry of fighters, or the action under way. When no action is left,
 * the same tick goes on to look for an outcome, a requested end of turn and the next move. Nothing
 * here blocks: a step that must wait returns early, and the battle's action, appearing and
 * wait_ticks fields let the next tick resume it.
 */
#include "battle/turns/turn_machine.h"

#include <cmath>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/attack/attack_playback.h"
#include "battle/attack/attack_sequence.h"
#include "battle/attack/counterattack.h"
#include "battle/turns/outcome.h"
#include "battle/controls/reach_aim.h"
#include "battle/turns/side_pause.h"
#include "battle/turns/side_runner.h"
#include "battle/strike/hook_calls.h"
#include "battle/controls/tile_placement.h"
#include "battle/turns/turn_calls.h"
#include "battle/turns/turn_services.h"
#include "combat/strike_lookups.h"
#include "core/abilities/ability_components.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/trait_calls.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;
using state::BattleActionKind;
using state::BattlePhase;
using state::BattleState;
using state::FighterSlot;

// Compared for equality with a counter that only rises, so the end music is queued once.
constexpr std::int32_t kEndMusicTick = 90;

// A missing object, record or service counts as idle, so a walk or an entry does not wait for an
// actor that cannot report.
bool actorIdle(const ScriptObject* object) {
    auto idle = turnServices().isActorIdle;
    return object == nullptr || object->engine == nullptr || idle == nullptr || idle(*object->engine);
}

// Does nothing unless both services and the actor's record are there. The name is resolved for
// this actor first; playPush relies on the blocking flag to wait for its clips.
void playAnim(world::state::World& world, ScriptObject& actor, std::string_view name, bool loop, bool blocking) {
    const core::EngineServices& services = core::engineServices();
    if (services.playActorAnim == nullptr || services.resolveAnimName == nullptr || actor.engine == nullptr) return;
    services.playActorAnim(world, actor, services.resolveAnimName(*actor.engine, name), loop ? 1 : 0, blocking ? 1 : 0);
}

// Only orders the walk; callers write the slot's tile and the grid themselves.
void walkTo(world::state::World& world, const FighterSlot& slot, std::int32_t x, std::int32_t y) {
    if (auto walk = turnServices().walkFighterToTile) walk(world, slot, x, y);
}

// Two countdowns in a chain: when the first reaches 0 the transformation happens and the second
// starts from the row's dialogDelay. If the level's mode has no row, both stand still.
Status stepTransformation(BattleState& battle, world::state::World& world) {
    if ((battle.transformCountdown <= 0 && battle.dialogCountdown <= 0) || world.level_object == nullptr) return {};
    const std::int32_t mode = modeValue(*world.level_object);
    const rules::TransformRow* row = nullptr;
    for (const rules::TransformRow& candidate : rules::extraRows<rules::TransformRow>())
        if (candidate.mode == mode) {
            row = &candidate;
            break;
        }
    if (row == nullptr) return {};
    // The dialogue countdown is started before the object is looked up, so a missing object skips
    // the transformation but not the dialogue.
    if (battle.transformCountdown > 0 && --battle.transformCountdown == 0) {
        battle.dialogCountdown = row->dialogDelay;
        ScriptObject* who = script::runtime::objectByName(*world.runtime, row->who);
        if (auto transform = core::engineServices().transformObject; who != nullptr && transform != nullptr)
            HV_TRY(transform(&battle, world, *who, row->into, row->anim, row->idle, row->sound, 0));
    }
    // Tested in the same tick that sets it: a delay of 1 starts the dialogue at once, 30 starts it
    // 29 ticks later, and 0 starts none.
    if (battle.dialogCountdown > 0 && --battle.dialogCountdown == 0 && !row->dialog.empty())
        if (auto start = turnServices().startDialog)
            HV_TRY(start(world, row->dialog, row->dialogFile.empty() ? row->dialog : row->dialogFile));
    return {};
}

// Called ahead of the choice of path in tickBattle, so the level's hook also runs during pauses
// and after the battle has ended.
Status callTickHook(world::state::World& world) {
    static strike::Hook onTick{"Battle.OnTick", "OnTick", {}, {}};
    ScriptObject* level = world.level_object;
    if (level == nullptr || !strike::defines(*level, onTick)) return {};
    ScriptObject* hosts[] = {level};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(onTick.method, onTick.full),
                                            nullptr, 0));
    return {};
}

// The walk's end; the end-of-tick checks follow unless the walker still walks.
bool endWalk(BattleState& battle, world::state::World& world) {
    const std::uint16_t index = battle.action.walker;
    // A walker outside the list cannot be waited for, so the action is dropped and the tick goes
    // on as if the walk had ended.
    if (index >= battle.fighters.size()) {
        battle.action.set(BattleActionKind::none);
        return true;
    }
    if (!actorIdle(battle.fighters[index].object)) return false;
    const FighterSlot& slot = battle.fighters[index];
    moveToTileCentre(world, slot);
    battle.action.set(BattleActionKind::none);
    // Only an enemy in its own phase that is free to strike picks a new angle; a locked, frozen or
    // sleeping one keeps the way it faces.
    if (slot.side == state::kEnemySide && battle.phase == BattlePhase::enemy && slot.object != nullptr &&
        combat::attackLockedValue(*slot.object) == 0 && slot.freezeTurns <= 0 && slot.sleepTurns <= 0)
        core::chooseStandAngle(battle, world, index, true);
    // The tile's states come before the rebuild, so reach and aim are worked out with the walker
    // already affected by where it stands.
    applyTileStates(battle, world, index);
    buildReachAndAim(battle, world);
    return true;
}

bool effectsPlaying(const world::state::World& world) {
    // A projectile holds the battle only while it has neither finished, arrived nor come to rest.
    for (const world::state::Projectile& flight : world.projectiles)
        if (flight.finished == 0 && flight.arrived == 0 && flight.resting == 0) return true;
    return false;
}

bool endAftermath(BattleState& battle, world::state::World& world) {
    // Delayed blasts hold the aftermath with no limit. The limit of waitGivesUp covers only
    // flights and busy fighters, and it is asked only while one of them is still going.
    if (!battle.delayed_blasts.empty()) return false;
    if ((effectsPlaying(world) || anyFighterBusy(battle)) && !waitGivesUp(battle, "the aftermath")) return false;
    // The counter is shared with the push, so each wait that ends sets it back to 0 for the next
    // one.
    battle.wait_ticks = 0;
    battle.action.set(BattleActionKind::none);
    // A counter lasts until its aftermath is over; then the enemies' phase resumes and the runner
    // can go on.
    if (battle.phase == BattlePhase::counter) battle.phase = BattlePhase::enemy;
    buildReachAndAim(battle, world);
    return true;
}

// An animation that never ends (an actor without the clip) must not hold the battle.
bool pushWaitGivesUp(BattleState& battle) { return waitGivesUp(battle, "the push"); }

// Plays one stage per call and returns while a clip or route is unfinished. Every way out leads to
// the aftermath, whose end clears the action and rebuilds reach and aim.
void playPush(BattleState& battle, world::state::World& world) {
    state::PushPayload& push = battle.action.push;
    // A push with a bad index goes straight to the aftermath, so the action still ends by the
    // usual path instead of staying set.
    if (push.pusher >= battle.fighters.size() || push.pushed >= battle.fighters.size()) {
        battle.action.set(BattleActionKind::aftermath);
        return;
    }
    ScriptObject* pusher = battle.fighters[push.pusher].object;
    ScriptObject* pushed = battle.fighters[push.pushed].object;
    if (pusher == nullptr || pusher->engine == nullptr || pushed == nullptr || pushed->engine == nullptr) {
        battle.action.set(BattleActionKind::aftermath);
        return;
    }
    world::state::WorldObject& pusherActor = *pusher->engine;
    world::state::WorldObject& pushedActor = *pushed->engine;
    if (!push.started) {
        // The opening clip waits until the pusher has finished turning, or until the wait gives
        // up.
        if (pusherActor.turning != 0 && !pushWaitGivesUp(battle)) return;
        battle.wait_ticks = 0;
        push.started = true;
        playAnim(world, *pusher, "push_start", false, true);
        // Not played here but left pending with its own delay, so it can fall later than the start
        // of the clip.
        battle.pending_sound = {push.sound, push.sound_delay, true};
        return;
    }
    switch (push.stage) {
        case 0: {
            if (pusherActor.anim_blocking != 0 && !pushWaitGivesUp(battle)) return;
            battle.wait_ticks = 0;
            // Remembered before the walk orders and played again after them, so the pushed fighter
            // keeps its pose instead of a walking clip.
            push.pushed_anim = pushedActor.current_animation;
            const FighterSlot& pushedSlot = battle.fighters[push.pushed];
            walkTo(world, pushedSlot, pushedSlot.tileX, pushedSlot.tileY);
            // Changed only for the push; the next stage sets it back to "walk".
            pusherActor.walk_animation = "push_walk";
            pusherActor.moved = 1;
            playAnim(world, *pusher, "push_walk", true, false);
            walkTo(world, pushedSlot, push.x, push.y);
            pushedActor.walk_speed = pusherActor.walk_speed;
            if (auto play = core::engineServices().playActorAnim) play(world, *pushed, push.pushed_anim, 0, 0);
            push.stage = 1;
            return;
        }
        case 1: {
            // A route is finished once nextPoint reaches the number of points, so an empty route
            // counts as finished at once. Both routes must be done before any tile changes.
            if ((pusherActor.walk_route.nextPoint < pusherActor.walk_route.points.size() ||
                 pushedActor.walk_route.nextPoint < pushedActor.walk_route.points.size()) &&
                !pushWaitGivesUp(battle))
                return;
            battle.wait_ticks = 0;
            FighterSlot& pusherSlot = battle.fighters[push.pusher];
            FighterSlot& pushedSlot = battle.fighters[push.pushed];
            // The order matters: the pusher must read the pushed fighter's tile before that is
            // overwritten. With one-tile footprints, a pusher at 2,3, a pushed fighter at 3,3 and
            // a target of 4,3 end with the pusher on 3,3, the pushed on 4,3 and 2,3 empty. The
            // pushed fighter's old square needs no clearing of its own, as the pusher's fill goes
            // over it.
            state::clearGridSquare(battle.grid, pusherSlot.tileX, pusherSlot.tileY, pusherSlot.footprint);
            pusherSlot.tileX = pushedSlot.tileX;
            pusherSlot.tileY = pushedSlot.tileY;
            pushedSlot.tileX = push.x;
            pushedSlot.tileY = push.y;
            state::fillGridCells(battle.grid, pusherSlot.tileX, pusherSlot.tileY, pusherSlot.footprint, push.pusher);
            state::fillGridCells(battle.grid, pushedSlot.tileX, pushedSlot.tileY, pushedSlot.footprint, push.pushed);
            moveToTileCentre(world, pusherSlot);
            moveToTileCentre(world, pushedSlot);
            pusherActor.walk_animation = "walk";
            playAnim(world, *pusher, "push_end", false, true);
            push.stage = 2;
            return;
        }
        default:
            // Last stage: waits for "push_end" to stop blocking, then returns the pusher to its
            // idle clip.
            if (pusherActor.anim_blocking != 0 && !pushWaitGivesUp(battle)) return;
            battle.wait_ticks = 0;
            if (auto idle = core::engineServices().startIdleAnim) idle(world, *pusher);
            battle.action.set(BattleActionKind::aftermath);
            return;
    }
}

// Only on a tick the battle is idle: the outcome, the end-turn request, then the phase's player.
Status endOfTickChecks(BattleState& battle, world::state::World& world) {
    // An attack that has just turned into its aftermath also arrives here and is left for the next
    // tick.
    if (battle.action.kind != BattleActionKind::none) return {};
    // Comes before the end-turn request, so a battle that is already decided does not change sides
    // or start another move.
    const OutcomeResult outcome = checkOutcome(battle, world);
    HV_TRY(outcome.status);
    if (outcome.ended) return {};
    // A request made during an action waits until the action is over. It is cleared in any phase,
    // so one found outside the player phase is dropped, not saved for later.
    if (battle.endTurnRequest) {
        battle.endTurnRequest = false;
        if (battle.phase == BattlePhase::player) return switchTurnSide(battle, world);
    }
    switch (battle.phase) {
        case BattlePhase::enemy:
            // Counterattacks go before the enemies' next step; when this returns true, the runner
            // does not move in this tick.
            if (resolveCounterAttacks(battle, world)) return {};
            return runSideTurn(battle, world, state::kEnemySide);
        // Without automatic play nothing is started here in the counter and player phases, and the
        // battle stays idle.
        case BattlePhase::counter: return battle.automatic ? attackBestTarget(battle, world) : Status{};
        case BattlePhase::player: return battle.automatic ? runSideTurn(battle, world, state::kHeroSide) : Status{};
        default: return {};
    }
}

// Leaving the switch by break means no action holds the tick, and the checks run at once; a return
// keeps the action for the next tick. The push always returns, since its end goes through the
// aftermath.
Status tickAction(BattleState& battle, world::state::World& world) {
    switch (battle.action.kind) {
        case BattleActionKind::none: break;
        case BattleActionKind::walk:
            if (!endWalk(battle, world)) return {};
            break;
        case BattleActionKind::attack:
            HV_TRY(playAttackTick(battle, world));
            if (battle.action.kind == BattleActionKind::attack) return {};
            break;
        case BattleActionKind::aftermath:
            if (!endAftermath(battle, world)) return {};
            break;
        case BattleActionKind::push: playPush(battle, world); return {};
    }
    return endOfTickChecks(battle, world);
}

// Compares without regard to case. It lets enterFighter queue "appearEnd" only for actors that
// have that clip.
bool hasAnimation(const world::state::WorldObject& actor, std::string_view name) {
    for (const world::state::AnimSlot& slot : actor.anim_slots)
        if (text::equalsNoCase(slot.slot, name)) return true;
    return false;
}

// The entering fighter walks from its tile onto its entry tile, facing where it goes.
Status enterFighter(BattleState& battle, world::state::World& world, std::size_t index) {
    FighterSlot& slot = battle.fighters[index];
    walkTo(world, slot, slot.appearFirst, slot.appearSecond);
    if (world.gridReady && slot.object != nullptr) {
        // Tile coordinates name a corner of the footprint, so half its size leads to the centre:
        // at tile 4, a footprint of 1 gives 4.5 and one of 2 gives 5.
        const float half = static_cast<float>(slot.footprint) / 2.0f;
        const auto from = tilePoint(world, static_cast<float>(slot.tileX) + half, static_cast<float>(slot.tileY) + half);
        const auto to = tilePoint(world, static_cast<float>(slot.appearFirst) + half, static_cast<float>(slot.appearSecond) + half);
        // If either point cannot be found, the fighter keeps its old angle. The angle is in
        // radians: a move along positive x gives 0, along positive y about 1.57.
        if (from && to)
            if (script::runtime::VarSlot* angle = script::runtime::angleSlot(*slot.object))
                script::runtime::setFloatByKind(*angle, std::atan2(to->y - from->y, to->x - from->x));
    }
    if (slot.object != nullptr && slot.object->engine != nullptr && hasAnimation(*slot.object->engine, "appearEnd")) {
        world::state::ActorOrder order;
        order.kind = world::state::ActorOrderKind::animation;
        order.name = "appearEnd";
        // Appended after the walk has been ordered, not played at once. If it fails, the function
        // returns before the slot's tile changes and appearLater stays set.
        if (auto append = turnServices().appendActorOrder) HV_TRY(append(slot.object->engine->order_queue, std::move(order)));
    }
    // The slot takes its entry tile at once, while the actor is still on its way, so the grid
    // already holds that place. Clearing appearLater keeps tickAppear from choosing the same
    // fighter again.
    FighterSlot& entered = battle.fighters[index];
    entered.tileX = entered.appearFirst;
    entered.tileY = entered.appearSecond;
    entered.appearFirst = entered.appearSecond = 0;
    entered.appearLater = 0;
    state::fillGridCells(battle.grid, entered.tileX, entered.tileY, entered.footprint, static_cast<std::uint16_t>(index));
    battle.appearing = {static_cast<std::uint16_t>(index), true};
    return {};
}

// Starts from the top on each tick, and an unfinished step returns before the later ones. Fighters
// enter one by one in slot order, then the pending dialogue plays, then the battle begins if it
// has not yet, and last comes the pause.
Status tickAppear(BattleState& battle, world::state::World& world) {
    if (battle.appearing.set) {
        if (battle.appearing.fighter < battle.fighters.size()) {
            const FighterSlot& slot = battle.fighters[battle.appearing.fighter];
            if (!actorIdle(slot.object)) return {};
            moveToTileCentre(world, slot);
        }
        battle.appearing = {};
    }
    for (std::size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].appearLater != 0) return enterFighter(battle, world, i);
    if (world.pending_dialog.set != 0) {
        // Taken out and cleared before the start, so the dialogue is not started a second time on
        // the next tick.
        const world::state::PendingDialog dialog = std::move(world.pending_dialog);
        world.pending_dialog = {};
        battle.appear_dialog_running = 1;
        if (auto start = turnServices().startDialog) HV_TRY(start(world, dialog.name, dialog.file));
        return {};
    }
    if (battle.appear_dialog_running != 0) {
        // The appear phase waits here for as long as the dialogue's script is running.
        if (world.scriptlet_run.running != 0) return {};
        battle.appear_dialog_running = 0;
    }
    // Done once per battle. For fighters who join later, endEnemiesTurn has already made both
    // calls before enlisting them.
    if (battle.begun == 0) {
        battle.begun = 1;
        if (ScriptObject* level = world.level_object; level != nullptr) {
            HV_TRY(script::runtime::callObjectFunction(*world.runtime, *level, "CombatEnemiesAppear", nullptr, 0));
            HV_TRY(callOnEnemiesAppear(world, *level));
        }
    }
    battle.side_pause = {};
    // The phase is left as it is: tickBattle looks at the pause before the appear phase, so the
    // pause takes over from the next tick.
    battle.side_pause.active = true;
    return {};
}

Status windDown(BattleState& battle, world::state::World& world) {
    // Both counters stop at their highest value instead of overflowing.
    if (battle.outcome_ticks < INT32_MAX) ++battle.outcome_ticks;
    // The level flow's counter: a won battle goes back once it reaches 241.
    if (battle.phase_ticks < UINT32_MAX) ++battle.phase_ticks;
    if (battle.outcome_ticks != kEndMusicTick) return {};
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    const bool won = battle.phase == BattlePhase::won;
    std::string_view track = won ? "victory" : "gameover";
    // The row's track replaces the default only if it has a name; a missing row or an empty name
    // leaves "victory" or "gameover".
    if (row != nullptr && !(won ? row->victory : row->gameOver).empty()) track = won ? row->victory : row->gameOver;
    // Building the string and growing the queue both allocate, so they run inside the memory
    // boundary and a failure is returned as a Status.
    return withMemoryBoundary([&]() -> Status {
        world.music_queue.push_back({std::string(track), 1});
        return {};
    });
}

}  // namespace

Status tickBattle(BattleState& battle, world::state::World& world) {
    // The test also does the work: each effect is stepped once per tick, and those whose step
    // returns false are removed.
    std::erase_if(battle.text_effects, [](world::state::TextEffect& effect) { return !world::state::stepTextEffect(effect); });
    HV_TRY(stepTransformation(battle, world));
    HV_TRY(callTickHook(world));
    // Read after the tick hook, so an end of battle set there already counts in this tick. A
    // finished battle then winds down even if a pause is still active.
    const bool over = battle.phase == BattlePhase::won || battle.phase == BattlePhase::lost;
    if (battle.side_pause.active && !over) return tickSideChangePause(battle, world);
    if (over) return windDown(battle, world);
    if (battle.phase == BattlePhase::appear) return tickAppear(battle, world);
    return tickAction(battle, world);
}

}  // namespace halvren::battle
