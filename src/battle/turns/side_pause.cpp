/*
 * Runs the pause between two sides' turns as a state machine that moves on by one tick per call.
 * tickSideChangePause keeps its place in battle.side_pause: it counts off a delay, sets off due
 * devices and balls one per tick, waits for the actors to settle, and then gives the side's
 * fighters their turn start. Each blast or damaging turn start ends the tick and sets a delay, so
 * the next call resumes where this one stopped. When no fighter is left, the pause is reset, the
 * outcome is checked, and for side 0 startHeroesTurn opens the player's phase.
 */
#include "battle/turns/side_pause.h"

#include <algorithm>

#include "base/log.h"
#include "base/text.h"
#include "battle/attack/attack_sequence.h"
#include "battle/controls/battle_walk.h"
#include "battle/turns/death.h"
#include "battle/turns/outcome.h"
#include "battle/controls/reach_aim.h"
#include "battle/strike/hook_calls.h"
#include "battle/turns/turn_calls.h"
#include "battle/turns/turn_services.h"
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
using state::BattleState;
using state::FighterSlot;

// Delays are counted in ticks: 90 idle ticks follow a blast and 60 follow a damaging turn start,
// and the tick after them goes on with the work.
constexpr std::int32_t kBlastDelay = 90;
constexpr std::int32_t kBlowWait = 60;
constexpr std::uint32_t kWaitLimit = 900;
using script::runtime::kHandPlace;

// An object without an engine part counts as in play as long as it is active.
bool inPlay(const ScriptObject* object) {
    return object != nullptr && object->active != 0 && (object->engine == nullptr || object->engine->disabled == 0);
}

// Marks the object as out of play and frees nothing, so pointers to it held elsewhere stay valid.
void removeObject(ScriptObject& object) {
    if (object.engine != nullptr) object.engine->disabled = 1;
    object.active = 0;
}

Status callStart(world::state::World& world, ScriptObject& object, std::string_view function) {
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, object, function, nullptr, 0));
    return {};
}

Status callHookOn(world::state::World& world, ScriptObject& object, script::runtime::TraitHookCache& cache,
                  std::string_view method) {
    ScriptObject* hosts[] = {&object};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(cache, method), nullptr, 0));
    return {};
}

// The weapon of a device's blast, from the first Device row of kind blast; none without one.
Result<ScriptObject*> makeBlastWeapon(world::state::World& world) {
    const rules::DeviceRow* row = nullptr;
    for (const rules::DeviceRow& candidate : rules::extraRows<rules::DeviceRow>())
        if (candidate.kind == rules::DeviceKind::blast) {
            row = &candidate;
            break;
        }
    auto make = turnServices().makeBattleObject;
    // Without a blast row or the service the answer is a null weapon and no error; blastDevice
    // then skips the strike but still does the rest.
    if (row == nullptr || make == nullptr) return static_cast<ScriptObject*>(nullptr);
    world::state::WorldObject record;
    record.kind = world::state::ObjectKind::weapon;
    HV_TRY_ASSIGN(ScriptObject * weapon, make(world, row->prefix, row->archetype, record));
    if (weapon == nullptr) return weapon;
    static script::runtime::TraitHookCache onClassInit, onCreate;
    // The new weapon goes through its whole start before it strikes: class_init and its hook, then
    // init and its hook. A failure in one of them stops the blast.
    HV_TRY(callStart(world, *weapon, "class_init"));
    HV_TRY(callHookOn(world, *weapon, onClassInit, "Item.OnClassInit"));
    HV_TRY(callStart(world, *weapon, "init"));
    HV_TRY(callHookOn(world, *weapon, onCreate, "Object.OnCreate"));
    return weapon;
}

Status blastDevice(BattleState& battle, world::state::World& world, std::size_t index) {
    // Copied because the erase on the next line shifts the entries and would leave a reference
    // pointing at another device or past the end.
    const state::PlacedDevice device = battle.placed_devices[index];
    battle.placed_devices.erase(battle.placed_devices.begin() + static_cast<std::ptrdiff_t>(index));
    strike::logLine(battle, "  ", device.device != nullptr ? device.device->name : std::string_view(), ": blast");
    if (!device.bound || device.fighter >= battle.fighters.size()) return Error::BombWithoutFighter;
    HV_TRY_ASSIGN(ScriptObject * weapon, makeBlastWeapon(world));
    if (weapon != nullptr) {
        battle.exploding = true;
        const Status struck = performAttack(battle, world, device.fighter, weapon, {device.x, device.y, 0, 100}, nullptr, false);
        // Cleared before the status is tested, so that a failed strike does not leave the battle
        // marked as exploding.
        battle.exploding = false;
        HV_TRY(struck);
        removeObject(*weapon);
    }
    FighterSlot& slot = battle.fighters[device.fighter];
    // The strike may already have taken the bound fighter out, so the slot is looked at
    // afterwards; its grid squares are cleared here only if it was still present.
    if (!slot.gone) {
        slot.gone = true;
        state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, slot.footprint);
    }
    explodeAtTile(world, device.x, device.y);
    if (device.device != nullptr) removeObject(*device.device);
    battle.blast_marker = {device.x, device.y, true};
    battle.side_pause.start_delay = kBlastDelay;
    return {};
}

Status blastBall(BattleState& battle, world::state::World& world, std::size_t index) {
    // A copy, for the same reason as the device above; performAttack also gets a pointer to the
    // copy's roll.
    state::PendingBall ball = battle.pending_balls[index];
    battle.pending_balls.erase(battle.pending_balls.begin() + static_cast<std::ptrdiff_t>(index));
    const std::string_view thrower =
        ball.thrower < battle.fighters.size() && battle.fighters[ball.thrower].object != nullptr
            ? battle.fighters[ball.thrower].object->name
            : std::string_view();
    strike::logLine(battle, "turn ", battle.turn, ": ball of ", thrower, " blasts at ", ball.x, ",", ball.y);
    // Flights are matched to the ball by id and marked as arrived before the strike begins.
    for (world::state::Projectile& flight : world.projectiles)
        if (static_cast<std::int32_t>(flight.id) == ball.key) flight.arrived = 1;
    HV_TRY(performAttack(battle, world, ball.thrower, ball.weapon, {ball.x, ball.y, ball.variant, ball.percent}, &ball.roll,
                         false));
    // Pending balls of the same weapon share one roll: whatever the strike left in this ball's
    // roll is carried over to those still waiting.
    for (state::PendingBall& other : battle.pending_balls)
        if (other.weapon == ball.weapon) other.roll = ball.roll;
    battle.blast_marker = {ball.x, ball.y, true};
    battle.side_pause.start_delay = kBlastDelay;
    return {};
}

// One step of the devices pass; true when the tick ends.
Result<bool> stepDevicesPass(BattleState& battle, world::state::World& world) {
    // Devices whose object has faded out are dropped first, so they are neither counted down nor
    // set off.
    std::erase_if(battle.placed_devices, [](const state::PlacedDevice& device) {
        return device.device != nullptr && device.device->engine != nullptr && device.device->engine->faded_out != 0;
    });
    // Takes the unhandled entry with the highest key, devices and balls together. On equal keys
    // among devices or among balls the lower index goes first, and between a device and a ball the
    // ball does. With devices at 7 and 4 and a ball at 7, the order is ball, device 7, device 4.
    for (;;) {
        std::size_t device = battle.placed_devices.size();
        for (std::size_t i = 0; i < battle.placed_devices.size(); ++i)
            if (!battle.placed_devices[i].handled &&
                (device == battle.placed_devices.size() ||
                 battle.placed_devices[i].order_key > battle.placed_devices[device].order_key))
                device = i;
        std::size_t ball = battle.pending_balls.size();
        for (std::size_t i = 0; i < battle.pending_balls.size(); ++i)
            if (!battle.pending_balls[i].handled &&
                (ball == battle.pending_balls.size() || battle.pending_balls[i].sequence > battle.pending_balls[ball].sequence))
                ball = i;
        const bool haveDevice = device < battle.placed_devices.size();
        const bool haveBall = ball < battle.pending_balls.size();
        if (!haveDevice && !haveBall) {
            // With nothing left to handle the pass is over, and false lets the caller go on with
            // the settling in the same tick.
            battle.side_pause.devices_pass = false;
            battle.blast_marker = {};
            return false;
        }
        if (haveDevice && (!haveBall || battle.placed_devices[device].order_key > battle.pending_balls[ball].sequence)) {
            state::PlacedDevice& entry = battle.placed_devices[device];
            // Set before the blast, because blastDevice erases the entry and the reference is then
            // stale. The flag also keeps a device from being counted down twice when the pass goes
            // on in later ticks.
            entry.handled = true;
            std::int32_t before = 0;
            if (entry.device != nullptr && entry.device->engine != nullptr) {
                before = entry.device->engine->device_number;
                entry.device->engine->device_number = before - 1;
                entry.device->engine->device_shown = 1;
            }
            // The test uses the number from before the step: a device at 2 now shows 1 and waits,
            // while one at 1 goes down to 0 and blasts. Without an engine part the number is taken
            // as 0, so the device blasts at once.
            if (before >= 2) continue;
            HV_TRY(blastDevice(battle, world, device));
            return true;
        }
        state::PendingBall& entry = battle.pending_balls[ball];
        entry.handled = true;
        // The countdown is read here but not lowered; a ball at another value stays pending.
        if (entry.countdown != 1) continue;
        HV_TRY(blastBall(battle, world, ball));
        return true;
    }
}

// The per-turn damage of a state at the row's index; 0 for none.
std::int64_t rowDamage(rules::Effect effect, std::int64_t turnsLeft, bool fromTurns) {
    for (const rules::StateEffectRow& row : rules::extraRows<rules::StateEffectRow>()) {
        if (row.effect != effect) continue;
        // The index grows as the turns run out: with row.turns 3, a state with 3 turns left reads
        // entry 0 and one with 1 left reads entry 2. At 0 turns left the index is 3, which gives
        // no damage if the table has three entries. Without fromTurns the entry at row.turns is
        // read.
        std::int64_t index = fromTurns ? (row.turns == 0 ? 0 : row.turns - turnsLeft) : row.turns;
        if (index < 0 || index >= static_cast<std::int64_t>(row.damage.count)) return 0;
        return row.damage[static_cast<std::uint32_t>(index)];
    }
    return 0;
}

ScriptObject* weaponInHand(world::state::World& world, ScriptObject& fighter) {
    ScriptObject* held = core::findItemAt(world.runtime->objects, fighter, kHandPlace);
    if (held == nullptr || held->engine == nullptr || held->engine->kind != world::state::ObjectKind::weapon) return nullptr;
    return held;
}

// Side 0 covers the heroes and those neutral fighters that can explode; any other value covers
// enemies and civilians.
bool takesTurnStart(const FighterSlot& slot, std::uint8_t side) {
    if (slot.gone) return false;
    if (side == 0) return slot.side == state::kHeroSide || (slot.side == state::kNeutralSide && slot.explodable != 0);
    return slot.side == state::kEnemySide || slot.side == state::kCivilianSide;
}

// One fighter's turn start; true when it took a blow.
Result<bool> turnStartOf(BattleState& battle, world::state::World& world, std::size_t index) {
    // Runs before the blows are worked out, so a change it makes to the fighter's burn, gas or
    // bite counts in this same turn start.
    applyTileStates(battle, world, index);
    FighterSlot& now = battle.fighters[index];
    if (now.defend != 0 && now.object != nullptr) {
        now.defend = 0;
        if (now.object->engine != nullptr) now.object->engine->stance = kBattleStance;
        setFighterStance(world, world.level_object, *now.object, weaponInHand(world, *now.object));
        if (auto idle = core::engineServices().startIdleAnim) idle(world, *now.object);
    }
    // The amounts are fixed before the first blow lands. The loop below still checks gone each
    // time, because an earlier blow may have taken the fighter out.
    const std::int64_t blows[] = {rowDamage(rules::Effect::burn, now.burnTurns, true),
                                  rowDamage(rules::Effect::gas, now.gasTurns, true),
                                  now.bitten ? rowDamage(rules::Effect::bite, 0, false) : 0};
    bool dealt = false;
    for (std::size_t k = 0; k < 3; ++k) {
        if (blows[k] <= 0 || battle.fighters[index].gone) continue;
        ScriptObject* object = battle.fighters[index].object;
        strike::logLine(battle, "turn ", battle.turn, ": ", object != nullptr ? object->name : std::string_view(),
                        " burning/poisoned: ", blows[k]);
        dealt = true;
        HV_TRY(killFighter(battle, world, index, blows[k], 0));
    }
    return dealt;
}

// Keeps a selection that can still fight. Otherwise the first able hero is taken, and a later one
// replaces it if its name matches world.selected_hero, ignoring case. If heroes 0 and 2 are able
// and 2 has that name, 2 is selected; if nobody is able, the selection stays unset.
void chooseSelection(BattleState& battle, world::state::World& world) {
    const auto canFight = [](const FighterSlot& slot) {
        return slot.side == state::kHeroSide && !slot.gone && slot.object != nullptr &&
               script::runtime::outsidePartyValue(*slot.object) == 0;
    };
    if (battle.selection.set && battle.selection.fighter < battle.fighters.size() &&
        canFight(battle.fighters[battle.selection.fighter]))
        return;
    battle.selection = {};
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        const FighterSlot& slot = battle.fighters[i];
        if (!canFight(slot)) continue;
        if (!battle.selection.set || text::equalsNoCase(slot.object->name, world.selected_hero))
            state::selectFighter(battle.selection, static_cast<std::uint16_t>(i));
    }
}

}  // namespace

bool anyFighterBusy(const BattleState& battle) {
    auto idle = turnServices().isActorIdle;
    // Without the service no actor can be judged busy, so the waits end at once.
    if (idle == nullptr) return false;
    for (const FighterSlot& slot : battle.fighters)
        if (inPlay(slot.object) && slot.object->engine != nullptr && !idle(*slot.object->engine)) return true;
    return false;
}

bool waitGivesUp(BattleState& battle, const char* what) {
    // Calls 1 to 900 answer false and call 901 gives up. The counter lives in the battle, so a
    // wait that ends normally has to set it back to 0, as tickSideChangePause does.
    if (++battle.wait_ticks <= kWaitLimit) return false;
    logWarningf("battle: ", what, " waited ", kWaitLimit, " ticks; going on");
    battle.wait_ticks = 0;
    return true;
}

Status startHeroesTurn(BattleState& battle, world::state::World& world) {
    battle.phase = state::BattlePhase::player;
    battle.enemy_attack = {};
    battle.state_extension = false;
    HV_TRY(startFightersTurn(battle, world, 0));
    resetTurnMoves(battle);
    if (ScriptObject* level = world.level_object; level != nullptr)
        if (script::runtime::VarSlot* turn = core::turnSlot(*level); turn != nullptr) {
            if (turn->kind == script::VarKind::int_) turn->value = ScriptValue::ofInt(battle.turn);
            else if (turn->kind == script::VarKind::float_) turn->value = ScriptValue::ofFloat(static_cast<float>(battle.turn));
        }
    chooseSelection(battle, world);
    // The object is not null here, since chooseSelection accepts no slot without one.
    if (battle.selection.set) world.selected_hero = std::string(battle.fighters[battle.selection.fighter].object->name);
    buildReachAndAim(battle, world);
    if (battle.selection.set)
        if (auto focus = core::engineServices().focusFighter) focus(battle, world, battle.selection.fighter, false);
    HV_TRY(callGameTurnHook(battle, world, true, 0));
    // The request is cleared before the switch, so that it cannot end a later heroes' turn as
    // well.
    if (battle.switch_requested) {
        battle.switch_requested = false;
        return switchTurnSide(battle, world);
    }
    return {};
}

Status tickSideChangePause(BattleState& battle, world::state::World& world) {
    state::SideChangePause& pause = battle.side_pause;
    if (pause.start_delay > 0) {
        --pause.start_delay;
        return {};
    }
    if (pause.devices_pass) {
        HV_TRY_ASSIGN(const bool ended, stepDevicesPass(battle, world));
        if (ended) return {};
    }
    if (pause.wait > 0) {
        --pause.wait;
        return {};
    }
    if (anyFighterBusy(battle) && !waitGivesUp(battle, "the side change")) return {};
    battle.wait_ticks = 0;
    while (pause.next_fighter < battle.fighters.size()) {
        // The index moves on before the turn start runs, so a tick resumed after a blow goes on
        // with the next fighter and does not hurt the same one twice.
        const std::size_t index = static_cast<std::size_t>(pause.next_fighter++);
        if (!takesTurnStart(battle.fighters[index], pause.side)) continue;
        HV_TRY_ASSIGN(const bool blow, turnStartOf(battle, world, index));
        if (blow) {
            battle.side_pause.wait = kBlowWait;
            return {};
        }
    }
    // Read before the reset below, which wipes the side along with the rest of the pause.
    const std::uint8_t side = pause.side;
    battle.side_pause = {};
    const OutcomeResult outcome = checkOutcome(battle, world);
    HV_TRY(outcome.status);
    // For a side other than 0 the work here ends with the outcome check, and no heroes' turn is
    // opened.
    if (outcome.ended || side != 0) return {};
    return startHeroesTurn(battle, world);
}

}  // namespace halvren::battle
