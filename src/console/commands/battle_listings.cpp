/*
 * Prints the state of the running battle as text for the console. runBattleListing finds the
 * battle once and hands it to one of four printers, which append to `out` piece by piece. A failed
 * write ends the listing at that point. Three of the printers only read stored state, while
 * showPlan first has the AI work out a plan and then prints it.
 */
#include "console/commands/battle_listings.h"

#include <algorithm>

#include "battle/state/battle_state.h"
#include "combat/ai/enemy_plan.h"
#include "console/commands/battle_commands.h"
#include "console/commands/battle_messages.h"
#include "script/runtime/object.h"
#include "world/interact/object_vars.h"
#include "world/tick/placement.h"

namespace halvren::console {

namespace {

using battle::state::BattleState;
using battle::state::FighterSlot;
using script::runtime::ScriptObject;
using world::state::World;

// Writes one line for the battle and one for each slot that has an object. Fighters already gone
// are listed too, since `gone` is not tested.
Status listFighters(BattleState& battle, World& world, std::string& out) {
    HV_TRY(writeParts(out, "phase ", battle::state::phaseWord(battle.phase), " pending ", actionWord(battle.action.kind), " over ",
                      static_cast<std::uint32_t>(battle.outcome_ticks), " tick ", world.tick, "\n"));
    for (const FighterSlot& slot : battle.fighters) {
        if (slot.object == nullptr) continue;
        ScriptObject& fighter = *slot.object;
        const world::state::Vec2 bg = world::screenPosOf(world, fighter);
        const world::state::WorldObject* record = fighter.engine;
        const ScriptObject* weapon = slot.weapon;
        // Falls back to 0 when there is no weapon or the weapon has no engine record, so every
        // line keeps the same columns.
        const std::int32_t recharge = weapon != nullptr && weapon->engine != nullptr ? weapon->engine->recharge_counter : 0;
        // Only the low two bits of the side pick its word. A missing engine record prints as
        // stance 0 and not detached.
        HV_TRY(writeParts(out, fighter.name, " ", battle::state::sideWord(slot.side & 3u), " tile ", slot.tileX, ",", slot.tileY,
                          " bg ", fixedFloat(bg.x, 0), ",", fixedFloat(bg.y, 0), " id ", script::runtime::classicIdValue(fighter),
                          " hp ", world::hpValue(fighter), " rage ", slot.rageTurns, " sleep ", slot.sleepTurns, " burn ",
                          slot.burnTurns, " gas ", slot.gasTurns, " frozen ", slot.freezeTurns, " weapon ",
                          weapon != nullptr ? weapon->name : std::string_view("-"), " recharge ", recharge, " acted ", slot.done,
                          " stance ", static_cast<unsigned>(record != nullptr ? record->stance : 0), " detached ",
                          record != nullptr && (record->battle_gone & 1u) != 0, "\n"));
    }
    return {};
}

Status listTargets(const BattleState& battle, std::string& out) {
    // The stored count is capped at the array's size, so a larger count cannot read past its end.
    const std::size_t count = std::min<std::uint64_t>(battle.aim_candidate_count, battle.aim_candidates.size());
    for (std::size_t i = 0; i < count; ++i)
        HV_TRY(writeParts(out, battle.aim_candidates[i].x, ",", battle.aim_candidates[i].y, " "));
    // Written even without candidates, so an empty list still answers with an empty line.
    return writeNewline(out);
}

Status showPlan(BattleState& battle, World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* fighter = actorNamed(world, nextWord(args));
    // An unknown name and an object that is not an actor both end here, before any planning runs.
    if (fighter == nullptr) return writeUsageLine(out, battleSyntax(ConsoleCommand::plan));
    const std::optional<std::uint16_t> slot = slotOf(battle, fighter);
    if (!slot) return writeNotAFighterLine(out);
    // The plan lives only in this call and is printed from here; this function does not store it
    // in the battle.
    battle::state::AiPlan plan;
    HV_TRY(combat::ai::planEnemyTurn(plan, battle, world, *slot));
    // The pieces from here on form a single line, closed by the last newline, such as "Rat: score
    // 12, weapon -, path 3,4 3,5". The aim part appears only when the plan has a weapon.
    HV_TRY(writePlanHead(out, fighter->name, plan.score, plan.weapon != nullptr ? plan.weapon->name : std::string_view("-")));
    if (plan.weapon != nullptr) HV_TRY(writePlanAim(out, plan.aim.x, plan.aim.y, plan.strike_step));
    HV_TRY(writePathWord(out));
    // Capped like the targets: path_length may not carry the loop past the path array.
    const std::size_t steps = std::min<std::uint64_t>(plan.path_length, plan.path.size());
    for (std::size_t i = 0; i < steps; ++i) HV_TRY(writeParts(out, " ", plan.path[i].first, ",", plan.path[i].second));
    return writeNewline(out);
}

Status listPopups(const BattleState& battle, std::string& out) {
    HV_TRY(writeParts(out, "popups ", battle.text_effects.size(), "\n"));
    // The text is cut by its length, held within the buffer, so no terminating zero is relied on.
    for (const world::state::TextEffect& popup : battle.text_effects)
        HV_TRY(writeParts(out, "popup \"", std::string_view(popup.text.data(), std::min<std::size_t>(popup.length, popup.text.size())),
                          "\" delay ", popup.start_delay, " state ",
                          static_cast<unsigned>(popup.phase), " v ", fixedFloat(popup.progress, 2), " dy ",
                          fixedFloat(popup.elapsed, 0), "\n"));
    return {};
}

}  // namespace

Status runBattleListing(ConsoleCommand command, World& world, ConsoleArgs& args, std::string& out) {
    BattleState* battle = runningBattle(world);
    // Each printer takes the battle by reference, so the null case has to end here. Only targets
    // has its own wording.
    if (battle == nullptr) return writeLine(out, command == ConsoleCommand::targets ? "no battle" : "not in a battle");
    switch (command) {
    case ConsoleCommand::fighters: return listFighters(*battle, world, out);
    case ConsoleCommand::targets: return listTargets(*battle, out);
    case ConsoleCommand::plan: return showPlan(*battle, world, args, out);
    case ConsoleCommand::popups: return listPopups(*battle, out);
    // A command outside the four succeeds and writes nothing.
    default: return {};
    }
}

}  // namespace halvren::console
