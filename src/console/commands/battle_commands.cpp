/*
 * Carries out the console's battle commands. runBattleCommand passes the listing and strike
 * commands to their own runners and sends the rest to runOnBattle, which looks up the running
 * battle once and hands it to one handler. A handler takes its words from ConsoleArgs from left to
 * right, changes BattleState and World, and appends an answer line to `out`. Mistyped input ends
 * as a line with success, while a failed Status from a called function travels up through HV_TRY
 * and becomes ConsoleResult::error. Code that moves a fighter must keep the slot's tile and the
 * occupant grid in step.
 */
#include "console/commands/battle_commands.h"

#include <algorithm>
#include <cassert>

#include "base/text.h"
#include "battle/controls/battle_clicks.h"
#include "battle/controls/battle_panel.h"
#include "battle/controls/tile_placement.h"
#include "battle/strike/hook_calls.h"
#include "battle/strike/state_effects.h"
#include "battle/turns/death.h"
#include "battle/turns/turn_calls.h"
#include "console/commands/battle_listings.h"
#include "console/commands/battle_messages.h"
#include "console/commands/battle_strikes.h"
#include "console/spawn_fighter.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/interact/hero_selection.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"
#include "world/objects/object_startup.h"
#include "world/tick/actor_anim.h"

namespace halvren::console {

namespace {

using battle::state::BattleActionKind;
using battle::state::BattlePhase;
using battle::state::BattleState;
using battle::state::FighterSlot;
using script::runtime::ScriptObject;
using world::state::World;

// Limits the whole composed name, not just the class file: with counter 7 the prefix "dbg_7_"
// takes 6 bytes and leaves 90.
constexpr std::size_t kDebugItemNameBytes = 96;

struct Syntax {
    ConsoleCommand command;
    std::string_view text;
};

// Searched from the top by battleSyntax. A command without a row here gets an empty usage text.
constexpr Syntax kSyntax[] = {
    {ConsoleCommand::fighters, "fighters"},
    {ConsoleCommand::put, "put <fighter> x y"},
    {ConsoleCommand::spawn, "spawn <file.ftr> x y"},
    {ConsoleCommand::plan, "plan <fighter>"},
    {ConsoleCommand::medicine, "medicine <item> <hero>"},
    {ConsoleCommand::popups, "popups"},
    {ConsoleCommand::win, "win"},
    {ConsoleCommand::lose, "lose"},
    {ConsoleCommand::launch, "launch <weaponID> x y"},
    {ConsoleCommand::hitfx, "hitfx <weaponID> x y [attacker]"},
    {ConsoleCommand::explode, "explode <fighter>"},
    {ConsoleCommand::push, "push x y"},
    {ConsoleCommand::targets, "targets"},
    {ConsoleCommand::tile, "tile x y"},
    {ConsoleCommand::aim, "aim"},
    {ConsoleCommand::attack, "attack <hero> <weapon> [target]"},
    {ConsoleCommand::endturn, "endturn"},
    {ConsoleCommand::autoplay, "auto"},
    {ConsoleCommand::defend, "defend [hero]"},
    {ConsoleCommand::state, "state <fighter> sleep|freeze|gas|burn"},
    {ConsoleCommand::fire, "fire <x> <y> [turns]"},
    {ConsoleCommand::gas, "gas <x> <y> [turns]"},
};


// x and y as console numbers; none when either is missing or not one.
std::optional<std::pair<std::int32_t, std::int32_t>> tileArgs(ConsoleArgs& args) {
    // Two separate statements fix the order in which the words are taken, x before y. Both words
    // are consumed even when the first is not a number.
    const std::optional<std::int32_t> x = parseConsoleInt(nextWord(args));
    const std::optional<std::int32_t> y = parseConsoleInt(nextWord(args));
    if (!x || !y) return std::nullopt;
    return std::pair{*x, *y};
}

// Works in two passes: the first fighter that defines "Leaves" is taken out without being killed,
// then the enemies still present die through killFighter.
Status win(BattleState& battle, World& world, std::string& out) {
    // Static, so the same cache serves every definesName call, also on later runs of the command.
    static script::runtime::TraitHookCache leaves;
    for (FighterSlot& slot : battle.fighters) {
        if (slot.gone || slot.object == nullptr || !battle::strike::definesName(*slot.object, leaves, "Leaves")) continue;
        // The square is given up here only when no leave was pending; either way the flag ends
        // cleared.
        if (!battle.leaves_pending) battle::state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, slot.footprint);
        battle.leaves_pending = false;
        slot.gone = true;
        if (slot.object->engine != nullptr) slot.object->engine->disabled = 1;
        slot.object->active = 0;
        break;
    }
    // By index: the deaths run scripts, which may add slots.
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        // The reference is taken anew on each pass and not used after killFighter, because a slot
        // added by a script could move the storage. The size is read again as well, so added
        // enemies are reached too.
        const FighterSlot& slot = battle.fighters[i];
        if (slot.side != battle::state::kEnemySide || slot.gone || slot.object == nullptr) continue;
        const std::int32_t hp = world::hpValue(*slot.object);
        // The value passed is never below 1: hp 12 passes 12, while hp 0 or -3 passes 1.
        HV_TRY(battle::killFighter(battle, world, i, hp >= 2 ? hp : 1, 0));
    }
    return writeLine(out, "enemies killed");
}

// Does not go through killFighter: it sets hp, the slot flags and the animation directly, and
// leaves the occupant grid as it is.
Status lose(BattleState& battle, World& world, std::string& out) {
    for (FighterSlot& slot : battle.fighters) {
        if (slot.side != battle::state::kHeroSide || slot.gone || slot.object == nullptr) continue;
        ScriptObject& hero = *slot.object;
        // The zero is written in the variable's own kind, so a float hp stays a float. A hero
        // without an hp variable, or with one of another kind, is still marked dead below.
        if (script::runtime::VarSlot* hp = world::hpSlot(hero)) {
            if (hp->kind == script::VarKind::float_) hp->value = script::ScriptValue::ofFloat(0.0f);
            else if (hp->kind == script::VarKind::int_) hp->value = script::ScriptValue::ofInt(0);
        }
        slot.gone = true;
        slot.dead = true;
        if (hero.engine != nullptr) {
            world::playActorAnim(world, hero, world::resolveAnimName(*hero.engine, "death"), 0, 0);
            hero.engine->battle_gone = 1;
        }
    }
    return writeLine(out, "heroes killed");
}

Status endTurn(BattleState& battle, World& world, std::string& out) {
    // Copied before the switch, since battle.phase may hold the new phase afterwards and the
    // answer shows both.
    const BattlePhase before = battle.phase;
    HV_TRY(battle::switchTurnSide(battle, world));
    return writeParts(out, "turn ended (phase ", battle::state::phaseWord(before), " -> ", battle::state::phaseWord(battle.phase),
                      ", turn ", battle.turn, ")\n");
}

// The hero word is optional; without it the hero already selected defends. An unknown name stops
// before the selection or the battle is touched.
Status defend(BattleState& battle, World& world, ConsoleArgs& args, std::string& out) {
    if (const std::string_view name = nextWord(args); !name.empty()) {
        ScriptObject* hero = actorNamed(world, name);
        if (hero == nullptr) return writeNoSuchHeroLine(out);
        world::selectHeroByName(world, std::string(hero->name));
    }
    battle::defendSelected(battle, world);
    // Names whoever is selected in the World at this point, not the word that was typed.
    return writeDefendLine(out, world.selected_hero);
}

Status clickTile(BattleState& battle, World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    const auto tile = tileArgs(args);
    if (!tile) return writeUsageLine(out, battleSyntax(ConsoleCommand::tile));
    // Only the lowest bit of aimMode counts, the same bit the aim command tests.
    HV_TRY(battle::clickBattleTile(battle, world, tile->first, tile->second, (clicks.aimMode & 1u) != 0));
    return writeClickTileLine(out, tile->first, tile->second);
}

Status push(BattleState& battle, World& world, ConsoleArgs& args, std::string& out) {
    const auto tile = tileArgs(args);
    if (!tile) return writeUsageLine(out, battleSyntax(ConsoleCommand::push));
    // A refused push comes back as false and is answered with a line; only a failed call leaves as
    // an error.
    HV_TRY_ASSIGN(const bool started, battle::pushClick(battle, world, tile->first, tile->second));
    return writeLine(out, started ? "pushing" : "cannot push");
}

Status put(BattleState& battle, World& world, ConsoleArgs& args, std::string& out) {
    // The name and both coordinates are read before anything is judged, so one usage line answers
    // an unknown fighter as well as a bad tile.
    ScriptObject* fighter = actorNamed(world, nextWord(args));
    const auto tile = tileArgs(args);
    if (fighter == nullptr || !tile) return writeUsageLine(out, battleSyntax(ConsoleCommand::put));
    const bool placed = placeFighterAt(battle, world, *fighter, tile->first, tile->second);
    // "occupied" stands for every false from placeFighterAt, so also for a missing grid or a
    // fighter without a slot.
    return writePutLine(out, fighter->name, tile->first, tile->second, placed ? "ok" : "occupied");
}

Status spawn(World& world, ConsoleArgs& args, std::string& out) {
    const std::string file(nextWord(args));
    const auto tile = tileArgs(args);
    if (file.empty() || !tile) return writeUsageLine(out, battleSyntax(ConsoleCommand::spawn));
    HV_TRY_ASSIGN(ScriptObject * made, spawnFighter(world, file, tile->first, tile->second, kSpawnEnemy, false));
    // A null object without an error means nothing was made, which is an answer for the developer
    // and not a failure of the command.
    if (made == nullptr) return writeCannotSpawnLine(out, file, tile->first, tile->second);
    return writeMovedToLine(out, made->name, tile->first, tile->second);
}

Status explode(BattleState& battle, World& world, ConsoleArgs& args, std::string& out) {
    // Looks among all objects, not just actors, so an existing object that does not fight reaches
    // the "not a fighter" answer below.
    ScriptObject* object = script::runtime::objectByName(*world.runtime, nextWord(args));
    if (object == nullptr) return writeNoObjectLine(out);
    const std::optional<std::uint16_t> slot = slotOf(battle, object);
    if (!slot) return writeNotAFighterLine(out);
    if ((battle.fighters[*slot].explodable & 1u) == 0) return writeNotExplosiveLine(out);
    HV_TRY(battle::takeFighterOffGrid(battle, world, *slot));
    // Asked after the fighter has left the grid. A battle that is busy keeps the action it has,
    // and only an idle one is given the aftermath.
    if (!battle.busy()) battle.action.set(BattleActionKind::aftermath);
    return writeExplodesLine(out, object->name);
}

Status applyState(BattleState& battle, World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* object = script::runtime::objectByName(*world.runtime, nextWord(args));
    if (object == nullptr) return writeUsageLine(out, battleSyntax(ConsoleCommand::state));
    const std::optional<std::uint16_t> slot = slotOf(battle, object);
    if (!slot) return writeNotAFighterLine(out);
    const std::string_view word = nextWord(args);
    struct Named {
        std::string_view word;
        rules::Effect effect;
    };
    static constexpr Named kStates[] = {
        {"sleep", rules::Effect::sleep}, {"freeze", rules::Effect::freeze}, {"gas", rules::Effect::gas}, {"burn", rules::Effect::burn}};
    // The whole word must match, in any case: "Freeze" finds freeze. The empty word at the end of
    // the line matches nothing and leads to the usage line.
    const auto found = std::find_if(std::begin(kStates), std::end(kStates), [&](const Named& n) { return text::equalsNoCase(n.word, word); });
    if (found == std::end(kStates)) return writeUsageLine(out, battleSyntax(ConsoleCommand::state));
    battle::applyStateEffect(battle, world, *slot, found->effect);
    return writeNameTextLine(out, object->name, word);
}

// fire and gas: the word as typed picks the map; a tile only ever gains turns.
Status tileState(BattleState& battle, std::string_view word, ConsoleArgs& args, std::string& out) {
    const auto tile = tileArgs(args);
    if (!tile) return writeUsageLine(out, battleSyntax(ConsoleCommand::fire));
    const bool fire = text::equalsNoCase(word, "fire");
    // Fire lasts 3 turns and gas 1 unless a number from 0 to 255 follows. Anything else is
    // ignored, so "fire 2 3 300" still uses 3; the range test also keeps the narrowing cast from
    // wrapping.
    std::uint8_t turns = fire ? 3 : 1;
    if (const std::optional<std::int32_t> given = parseConsoleInt(nextWord(args)); given && *given >= 0 && *given <= 255)
        turns = static_cast<std::uint8_t>(*given);
    std::vector<std::uint8_t>& map = fire ? battle.fireTurns : battle.gasTurns;
    const auto [x, y] = *tile;
    if (x >= 0 && y >= 0 && std::uint32_t(x) < battle.grid.width && std::uint32_t(y) < battle.grid.height) {
        // Tiles are stored row by row: on a grid 20 wide, tile (3, 2) is entry 2 * 20 + 3 = 43.
        const std::size_t at = std::size_t(y) * battle.grid.width + std::size_t(x);
        // The map's own size is checked too, as it need not match the grid. With max, a tile at 5
        // turns given 3 stays at 5.
        if (at < map.size()) map[at] = std::max(map[at], turns);
    }
    return writeTileStateLine(out, word, x, y, turns);
}

// The values index kWordings in runOnBattle, so both must keep the same order.
enum class NoBattleWording : std::uint8_t { no_battle, not_in_a_battle, not_in_battle };

Status runOnBattle(ConsoleCommand command, World& world, BattleClickState& clicks, std::string_view word, ConsoleArgs& args,
                   std::string& out) {
    NoBattleWording wording = NoBattleWording::no_battle;
    // This first switch only picks the wording for the case without a battle; the second one does
    // the work. A command added to the second gets "no battle" unless it is listed here.
    switch (command) {
    case ConsoleCommand::put:
    case ConsoleCommand::spawn:
    case ConsoleCommand::win:
    case ConsoleCommand::lose:
    case ConsoleCommand::state:
    case ConsoleCommand::fire:
    case ConsoleCommand::gas: wording = NoBattleWording::not_in_a_battle; break;
    case ConsoleCommand::defend: wording = NoBattleWording::not_in_battle; break;
    default: break;
    }
    BattleState* battle = runningBattle(world);
    if (battle == nullptr) {
        static constexpr std::string_view kWordings[] = {"no battle", "not in a battle", "not in battle"};
        return writeLine(out, kWordings[static_cast<std::size_t>(wording)]);
    }
    switch (command) {
    case ConsoleCommand::win: return win(*battle, world, out);
    case ConsoleCommand::lose: return lose(*battle, world, out);
    case ConsoleCommand::endturn: return endTurn(*battle, world, out);
    case ConsoleCommand::autoplay:
        battle->automatic = !battle->automatic;
        return writeLine(out, battle->automatic ? "auto heroes on" : "auto heroes off");
    case ConsoleCommand::aim:
        // Flips on the lowest bit but stores a plain 0 or 1: 3 becomes 0, and 2 becomes 1.
        clicks.aimMode = (clicks.aimMode & 1u) != 0 ? 0 : 1;
        return writeLine(out, clicks.aimMode != 0 ? "aim on" : "aim off");
    case ConsoleCommand::defend: return defend(*battle, world, args, out);
    case ConsoleCommand::tile: return clickTile(*battle, world, clicks, args, out);
    case ConsoleCommand::push: return push(*battle, world, args, out);
    case ConsoleCommand::put: return put(*battle, world, args, out);
    case ConsoleCommand::spawn: return spawn(world, args, out);
    case ConsoleCommand::explode: return explode(*battle, world, args, out);
    case ConsoleCommand::state: return applyState(*battle, world, args, out);
    case ConsoleCommand::fire:
    case ConsoleCommand::gas: return tileState(*battle, word, args, out);
    default: break;
    }
    // Reached by a command that the switch above does not list. Where asserts are compiled out, it
    // succeeds without writing anything.
    assert(false && "not a battle control command");
    return {};
}

ConsoleResult resultOf(const Status& done) {
    ConsoleResult result;
    if (!done) result.error = done.error();
    return result;
}

}  // namespace

std::string_view nextWord(ConsoleArgs& args) { return args.next().value_or(std::string_view()); }

// The coordinates are 64 bits wide so that adding n to a tile near the 32-bit limit cannot
// overflow.
bool squareFree(const BattleState& battle, std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t self) {
    // Needed for n = 0, where the loops below never run and would accept any tile.
    if (!battle::tileInGrid(battle.grid, x, y)) return false;
    for (std::int64_t row = y; row < y + std::int64_t{n}; ++row)
        for (std::int64_t column = x; column < x + std::int64_t{n}; ++column) {
            // The grid test must come first, so that the blocked and occupant lookups only see
            // tiles on the grid. For n = 2 at (4, 5) the tiles are (4, 5), (5, 5), (4, 6) and (5,
            // 6).
            if (!battle::tileInGrid(battle.grid, column, row) || battle::tileBlocked(battle.grid, column, row)) return false;
            const std::uint16_t occupant = battle::state::occupantAt(battle.grid, column, row);
            // Its own tiles count as free; otherwise a fighter two tiles wide could not shift by
            // one tile.
            if (occupant != battle::state::kFreeTile && occupant != self) return false;
        }
    return true;
}

std::string_view battleSyntax(ConsoleCommand command) {
    for (const Syntax& entry : kSyntax)
        if (entry.command == command) return entry.text;
    return {};
}

// The flag decides: a battle object still held while inBattle is false counts as none. The World
// keeps ownership.
BattleState* runningBattle(World& world) { return world.inBattle ? world.battle.get() : nullptr; }

ScriptObject* actorNamed(World& world, std::string_view name) {
    // nextWord gives the empty word for a missing argument, so that case ends here without a
    // lookup.
    if (name.empty()) return nullptr;
    ScriptObject* object = script::runtime::objectByName(*world.runtime, name);
    if (object == nullptr || object->engine == nullptr || object->engine->kind != world::state::ObjectKind::actor) return nullptr;
    return object;
}

std::optional<std::uint16_t> slotOf(const BattleState& battle, const ScriptObject* object) {
    // Without this test a null object would match the first slot whose own object is null.
    if (object == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].object == object) return static_cast<std::uint16_t>(i);
    return std::nullopt;
}

Result<ScriptObject*> makeDebugItem(World& world, std::string_view classFile, std::string_view owner, std::int32_t count,
                                    bool setCount) {
    // Counted up before any check, so a failed attempt uses up its number too.
    const std::int32_t n = ++world.give_counter;
    std::string name;
    HV_TRY(writeParts(name, "dbg_", n, "_", classFile));
    if (name.size() > kDebugItemNameBytes) return Error::NoSpaceLeft;
    if (!usableClassPath(classFile)) return static_cast<ScriptObject*>(nullptr);
    const bool weapon = classFile.size() >= 3 && text::startsWithNoCase(classFile, "cw_");
    HV_TRY_ASSIGN(ScriptObject * item, world::initItemClass(world, name, classFile, owner, 0, false,
                                                            weapon ? world::state::ObjectKind::weapon : world::state::ObjectKind::item));
    if (item == nullptr) return item;
    // The count is written in the kind the item declares; an item without a count variable, or
    // with one of another kind, is returned unchanged.
    if (setCount)
        if (script::runtime::VarSlot* slot = script::runtime::countSlot(*item)) {
            if (slot->kind == script::VarKind::float_) slot->value = script::ScriptValue::ofFloat(static_cast<float>(count));
            else if (slot->kind == script::VarKind::int_) slot->value = script::ScriptValue::ofInt(count);
        }
    // Comes after the count is set, so that the merge works with the requested amount.
    world::mergeAmmo(world, *item);
    return item;
}

bool placeFighterAt(BattleState& battle, World& world, ScriptObject& fighter, std::int32_t x, std::int32_t y) {
    if (!world.geometry.grid.present) return false;
    const std::optional<std::uint16_t> index = slotOf(battle, &fighter);
    if (!index) return false;
    FighterSlot& slot = battle.fighters[*index];
    const std::uint32_t n = slot.footprint;
    // A fighter without a footprint still stands on a tile of the grid.
    if (!squareFree(battle, x, y, n, *index)) return false;
    if (n > 0) {
        // Clear first, then fill, as the squares may overlap: a fighter two wide going from (4, 5)
        // to (5, 5) keeps column 5, which a later clear would wipe. The clear also needs the old
        // tileX and tileY, so they are changed only afterwards.
        battle::state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, n);
        battle::state::fillGridCells(battle.grid, x, y, n, *index);
    }
    slot.tileX = x;
    slot.tileY = y;
    world::resetActorRoute(world, fighter);
    battle::moveToTileCentre(world, slot);
    return true;
}

void settleAppearingFighters(BattleState& battle, World& world) {
    if (battle.phase != BattlePhase::appear) return;
    battle.selection.control = 0;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        FighterSlot& slot = battle.fighters[i];
        if ((slot.appearLater & 1u) == 0) continue;
        // Until now the entry tile waited in appearFirst and appearSecond. Both are zeroed
        // together with the flag, so a second call skips this fighter.
        slot.tileX = slot.appearFirst;
        slot.tileY = slot.appearSecond;
        slot.appearFirst = slot.appearSecond = 0;
        slot.appearLater = 0;
        // Done before the null test, so a slot without an object claims its tiles as well.
        battle::state::fillGridCells(battle.grid, slot.tileX, slot.tileY, slot.footprint, static_cast<std::uint16_t>(i));
        if (slot.object == nullptr) continue;
        if (slot.object->engine != nullptr) slot.object->engine->placed = 1;
        if (world.geometry.grid.present) battle::moveToTileCentre(world, slot);
    }
}

ConsoleResult runBattleCommand(ConsoleCommand command, World& world, BattleClickState& clicks, std::string_view word,
                               ConsoleArgs& args, std::string& out) {
    switch (command) {
    case ConsoleCommand::fighters:
    case ConsoleCommand::targets:
    case ConsoleCommand::plan:
    case ConsoleCommand::popups: return resultOf(runBattleListing(command, world, args, out));
    case ConsoleCommand::attack:
    case ConsoleCommand::medicine:
    case ConsoleCommand::hitfx:
    case ConsoleCommand::launch: return resultOf(runStrikeCommand(command, world, clicks, args, out));
    // Also takes commands that belong to no battle group; runOnBattle answers those when no battle
    // is running.
    default: return resultOf(runOnBattle(command, world, clicks, word, args, out));
    }
}

}  // namespace halvren::console
