/*
 * Runs the console commands that act on the world or on one named object: reports, ticking,
 * scenes, clicks, morphs, effects, script calls and variable access. runWorldCommand makes sure
 * there is a runtime, run picks the handler, and the handler takes its words from `args` in order
 * and writes its answer to `out`. A missing or unusable argument is answered with a line of text
 * and is no error; a failed Status from a write or an engine call is what resultOf puts into the
 * console result. Some handlers advance or change the world at once, while level only leaves a
 * request in it.
 */
#include "console/commands/world_commands.h"

#include <cassert>
#include <cmath>

#include "base/text.h"
#include "battle/state/battle_state.h"
#include "console/commands/battle_commands.h"
#include "console/commands/battle_messages.h"
#include "console/spawn_fighter.h"
#include "core/names/tuning_override.h"
#include "data/archive/safe_path.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/interact/point_hits.h"
#include "world/interact/world_clicks.h"
#include "world/state/object_tests.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/morph.h"
#include "world/tick/placement.h"
#include "world/tick/scene_skip.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/world_tick.h"

namespace halvren::console {

namespace {

using script::ScriptValue;
using script::ValueKind;
using script::runtime::ScriptObject;
using world::state::World;
using world::state::WorldObject;

// A bit mask with bit n for resistance n: bits 1 to 9 are set and bit 0 is clear, which gives
// 0x03FE.
constexpr std::uint32_t kRevealedImmunities = 0x03FE;  // resistances 1 to 9
constexpr std::uint32_t kPlaySceneTicks = 3;

// A successful Status leaves the result as constructed; only a failure fills in the error.
ConsoleResult resultOf(const Status& done) {
    ConsoleResult result;
    if (!done) result.error = done.error();
    return result;
}

// An empty name finds nothing, which lets callers turn a missing word into "" and get the same "no
// object" answer as for an unknown name.
ScriptObject* objectNamed(World& world, std::string_view name) {
    if (name.empty()) return nullptr;
    return script::runtime::objectByName(*world.runtime, name);
}

// A position to the nearest whole number; "(float)" for one past 64 bits.
std::string rounded(float value) {
    // llround has no defined result for a value outside 64 bits, so infinities, NaN and large
    // values are caught first. The bound 9.0e18 lies a little under 2^63, about 9.22e18. Halves
    // round away from zero: -2.5 gives "-3".
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f) return "(float)";
    return std::to_string(std::llround(value));
}

Status writeClickLine(std::string& out, float x, float y, bool handled) {
    return writeParts(out, "click ", rounded(x), ",", rounded(y), ": ", handled ? "ok" : "ignored", "\n");
}
Status writeMorphsLine(std::string& out, std::string_view object) { return writeParts(out, object, " morphs\n"); }
// "<object>: tile <x>,<y> ", the start of a where line.
Status writeTilePrefix(std::string& out, std::string_view object, std::int32_t x, std::int32_t y) {
    return writeParts(out, object, ": tile ", x, ",", y, " ");
}

// A world without a level object counts as not in combat.
bool combatLevel(const World& world) {
    return world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
}

// A name that becomes part of a path (a level folder, a scriptlet file).
bool usablePathName(std::string_view name) { return data::isSafePathComponent(name); }

// --- map ---------------------------------------------------------------------

Status map(World& world, std::string& out) {
    // Each part of the report is written only when it applies, so the level line may stand alone.
    // The first failed write ends the report.
    HV_TRY(writeParts(out, "level ", world.level_name, combatLevel(world) ? " (battle)" : "", ", tick ", world.tick, "\n"));
    if (battle::state::BattleState* battle = runningBattle(world))
        HV_TRY(writeParts(out, "battle: phase ", battle::state::phaseWord(battle->phase), ", turn ", battle->turn, "\n"));
    const world::state::ScriptletRun& run = world.scriptlet_run;
    if (run.running != 0)
        HV_TRY(writeParts(out, "scene ", run.name, " (command ", run.next, "/", run.commandCount(), ")\n"));
    if (world.dolly_request.requested != 0) {
        // A request that carries no zoom is shown as 1.00.
        const float zoom = world.dolly_request.zoom_present != 0 ? world.dolly_request.zoom : 1.0f;
        HV_TRY(writeParts(out, "camera: DOLLY pending (zoom ", fixedFloat(zoom, 2), ")\n"));
    }
    if (!world.level_to_load.empty()) HV_TRY(writeParts(out, "pending level ", world.level_to_load, "\n"));
    ScriptObject* hero = actorNamed(world, world.selected_hero);
    // Having no selected hero is normal here: the report just ends without its last line.
    if (hero == nullptr) return {};
    const world::state::Vec2 at = world::screenPosOf(world, *hero);
    return writeParts(out, "hero ", hero->name, ": bg ", rounded(at.x), ",", rounded(at.y), ", floor ",
                      hero->engine->second_walk_grid != 0 ? 1 : 0, "\n");
}

// --- level, wait, scenes -------------------------------------------------------

Status level(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> name = args.next();
    // Without a name the current level is shown before the usage line, so the bare word also works
    // as a query.
    if (!name) {
        HV_TRY(writeParts(out, "level ", world.level_name, "\n"));
        return writeUsageLine(out, "level <name>");
    }
    // The name becomes the folder of a level to load.
    if (!usablePathName(*name)) return writeUsageLine(out, "level <name>");
    // Only the request is stored; nothing is loaded during this command. A later playscene clears
    // it if it is still pending.
    world.level_to_load = std::string(*name);
    return writeParts(out, "going to ", *name, "\n");
}

// Digits only (with "_" between them): no sign, no fraction.
std::optional<std::uint32_t> tickCount(std::string_view word) {
    // The first character must be a digit before the parser sees the word, so "-5", "+5" and "_5"
    // are refused here whatever the parser accepts. An empty word, which stands for a missing
    // argument, is refused too.
    if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
    const Result<std::uint32_t> n = text::parseU32(word);
    if (!n) return std::nullopt;
    return *n;
}

Status wait(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::uint32_t> ticks = tickCount(args.next().value_or(""));
    if (!ticks) return writeUsageLine(out, "wait <ticks>");
    // The ticks run one after another inside the command, so a large count holds the console until
    // they are done. A failing tick stops the loop with the earlier ticks already applied, and no
    // count is written. "wait 0" runs none and answers "0 ticks".
    for (std::uint32_t i = 0; i < *ticks; ++i) HV_TRY(world::worldTick(world));
    return writeParts(out, *ticks, " ticks\n");
}

Status scene(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> name = args.next();
    // The name is checked before the request because it goes into a file path.
    if (!name || !usablePathName(*name)) return writeUsageLine(out, "scene <name>");
    HV_TRY(world::requestScriptlet(world, *name));
    return writeParts(out, "scene ", *name, "\n");
}

// The scene running, its dialogs, fade, panorama and GUI lock and the level
// it asked for, all dropped; the party let go of carriers and stood idle.
void dropRunningScene(World& world) {
    world.scriptlet_run = {};
    world.pending_dialog = {};
    world.fade_level = 0.0f;
    world.fade_target = 0.0f;
    world.panorama_on = 0;
    world.gui_disabled = 0;
    // The dropped scene may have asked for a level change; left in place, it would still be
    // carried out after the scene is gone.
    world.level_to_load.clear();
    const bool combat = combatLevel(world);
    for (const auto& object : world.runtime->objects) {
        WorldObject* record = object->engine;
        // Only actors in the party are put right. Objects without an engine record have no state
        // to reset, and other actors keep what the scene gave them.
        if (record == nullptr || record->kind != world::state::ObjectKind::actor || record->in_party == 0) continue;
        // Either half of the link is enough to need a release: the flag may be set without a
        // carrier, or a carrier be present without the flag.
        if (record->carrier_link.linked != 0 || record->carrier_link.carrier != nullptr) {
            // The carrier's orders are dropped before the link is reset, because the link holds
            // the pointer to it.
            if (ScriptObject* carrier = record->carrier_link.carrier) world::dropActorOrders(world, *carrier);
            record->carrier_link = {};
            record->attach_offsets = {};
        }
        const std::uint8_t stance = record->stance;
        // Stances 0, 1, 7 and 8 are kept. Any other is replaced by 7 on a combat level and by 0
        // elsewhere, so stance 3 becomes 7 in a battle and 0 on a peaceful map.
        if (stance != 0 && stance != 1 && stance != 7 && stance != 8) record->stance = combat ? 7 : 0;
        // Tested after the stance is set, so the idle check sees the new one. A walking actor
        // keeps its walk animation.
        if (record->walking == 0 && world::isActorIdle(*record)) world::startIdleAnim(world, *object);
    }
}

// The order matters: the name is checked before any tick, so a bad one leaves the world untouched;
// the ticks let the level's own scene begin; the drop removes it; and the request comes last, so
// that the drop cannot wipe what it sets up.
Status playScene(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> name = args.next();
    if (!name || !usablePathName(*name)) return writeUsageLine(out, "playscene <name>");
    // Long enough for the level's own start scene to have begun.
    for (std::uint32_t i = 0; i < kPlaySceneTicks; ++i) HV_TRY(world::worldTick(world));
    dropRunningScene(world);
    HV_TRY(world::requestScriptlet(world, *name));
    return writeParts(out, "scene ", *name, " (the level's own dropped)\n");
}

// --- click, morph, fxstate -----------------------------------------------------

Status click(World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    // Both words are taken before either is checked, so a missing or unreadable coordinate gives
    // the same usage line and no click is made.
    const std::optional<float> x = parseConsoleFloat(args.next().value_or(""));
    const std::optional<float> y = parseConsoleFloat(args.next().value_or(""));
    if (!x || !y) return writeUsageLine(out, "click <x> <y>");
    // The item held in the battle click state goes along with the click. A click that nothing
    // takes is no error: it is answered with "ignored".
    HV_TRY_ASSIGN(const bool handled, world::clickWorldPoint(world, {*x, *y}, 0, clicks.heldItem));
    return writeClickLine(out, *x, *y, handled);
}

Status morph(World& world, ConsoleArgs& args, std::string& out) {
    // The object is looked up first, so an unknown name is reported before the class and mesh are
    // even read.
    ScriptObject* object = objectNamed(world, args.next().value_or(""));
    if (object == nullptr) return writeNoObjectLine(out);
    const std::optional<std::string_view> cls = args.next();
    const std::optional<std::string_view> mesh = args.next();
    // Both name files the morph reads.
    if (!cls || !mesh || !usableClassPath(*cls) || !usableClassPath(*mesh))
        return writeUsageLine(out, "morph <object> <class.mtm> <mesh> [idle]");
    // The idle word is optional; when it is left out, an empty name is passed on.
    const std::string_view idle = args.next().value_or("");
    HV_TRY(world::startMorph(world, *object, *cls, *mesh, idle));
    return writeMorphsLine(out, object->name);
}

void applyShockState(WorldObject& record) {
    // No striking weapon: the tuning table's values alone.
    const classic::ObjectRowKey none{};
    const std::int32_t timeout = core::shockerShockedTimeout(none, false);
    const float range = core::shockerLightRange(none, false);
    const float level = core::shockerLightLevel(none, false);
    // An object that is fading in or out is left as it is: none of the shock fields change until
    // the fade is over.
    if (world::state::isAppearingOrVanishing(record)) return;
    record.shock_state = 1;
    // A negative timeout from the table becomes 0, so the record never holds one below zero.
    record.shock_timeout = timeout > 0 ? timeout : 0;
    record.shock_light_range = range;
    record.shock_light_level = level;
}

// Starts a fade from its first tick, even if another was under way, because the tick count and
// alpha are reset along with the state. Callers pass state 2 for appearing and 3 for vanishing,
// each with its own fade name.
void startFade(WorldObject& record, std::uint8_t state, std::string_view name) {
    record.fade_ticks = 0;
    record.alpha = 255;
    record.fade_state = state;
    record.fade_name = std::string(name);
}

Status fxState(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* object = objectNamed(world, args.next().value_or(""));
    // These effects live in the engine record, so an object without one is answered as if it did
    // not exist.
    if (object == nullptr || object->engine == nullptr) return writeNoObjectLine(out);
    WorldObject& record = *object->engine;
    const std::string_view effect = args.next().value_or("");
    if (text::equalsNoCase(effect, "shock")) {
        applyShockState(record);
    } else if (text::equalsNoCase(effect, "appear")) {
        startFade(record, 2, "in_fadein");
    } else if (text::equalsNoCase(effect, "vanish")) {
        startFade(record, 3, "in_fadeout");
    } else if (text::equalsNoCase(effect, "alpha")) {
        const std::optional<std::int32_t> n = parseConsoleInt(args.next().value_or(""));
        // A missing, unreadable or out-of-range number means fully opaque: "alpha 0" stores 0 and
        // "alpha 128" stores 128, but "alpha 300" stores 255. The range is checked before the
        // cast, which would otherwise wrap 300 to 44.
        record.alpha = n && *n >= 0 && *n <= 255 ? static_cast<std::uint8_t>(*n) : 255;
    } else {
        return writeUsageLine(out, "fxstate <object> shock|appear|vanish|alpha N");
    }
    return writeNameTextLine(out, object->name, effect);
}

// --- call, where, immunities ---------------------------------------------------

Status call(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* object = objectNamed(world, args.next().value_or(""));
    if (object == nullptr) return writeNoObjectLine(out);
    const std::optional<std::string_view> function = args.next();
    if (!function) return writeUsageLine(out, "call <obj> <func> [args...]");
    constexpr std::uint32_t kMaxArgs = 4;
    ScriptValue values[kMaxArgs];
    std::uint32_t count = 0;
    // At most four arguments are read, and words after the fourth are left unread. The array is
    // filled from the front, and `count` tells the call how many entries are valid.
    while (count < kMaxArgs) {
        const std::optional<std::string_view> word = args.next();
        if (!word) break;
        const std::optional<std::int32_t> n = parseConsoleInt(*word);
        // A word that parses as an integer is passed as one and everything else as a string, so no
        // float argument can be given this way.
        values[count++] = n ? ScriptValue::ofInt(*n) : ScriptValue::ofString(*word);
    }
    // The object's name is kept: the call may rename or replace objects.
    const std::string name(object->name);
    // A script that fails makes the command fail. An object that lacks the function does not: the
    // call succeeds unanswered and is reported as "no such function".
    HV_TRY_ASSIGN(const script::runtime::CallResult answer,
                  script::runtime::callObjectFunction(*world.runtime, *object, *function, values, count));
    return writeParts(out, name, ".", *function, answer.answered ? ": ok" : ": no such function", "\n");
}

Status where(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* object = objectNamed(world, args.next().value_or(""));
    if (object == nullptr) return writeNoObjectLine(out);
    if (battle::state::BattleState* battle = runningBattle(world))
        if (const std::optional<std::uint16_t> slot = slotOf(*battle, object)) {
            const battle::state::FighterSlot& fighter = battle->fighters[*slot];
            HV_TRY(writeTilePrefix(out, object->name, fighter.tileX, fighter.tileY));
        }
    const world::state::Vec2 at = world::screenPosOf(world, *object);
    const WorldObject* record = object->engine;
    // Asks whether a pick at the object's own screen position would find this very object, as a
    // ground item or as an area. Something else found at that point gives false.
    const bool pick = world::groundItemAt(world, at) == object || world::areaAtPoint(world, at) == object;
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    // The record may be missing. Animation and weapon are then empty, and the line below shows
    // placed as false and floor and state as 0, so it has the same fields for every object.
    const std::string_view animation = record != nullptr ? std::string_view(record->current_animation) : std::string_view();
    const std::string_view weapon =
        record != nullptr && record->shown_weapon.present != 0 ? std::string_view(record->shown_weapon.model) : std::string_view();
    return writeParts(out, "bg ", rounded(at.x), ",", rounded(at.y), " enabled ", flag(object->active != 0), " placed ",
                      flag(record != nullptr && record->placed != 0), " floor ",
                      record != nullptr && record->second_walk_grid != 0 ? 1 : 0, " state ",
                      record != nullptr ? unsigned{record->stance} : 0u, " anim '", animation, "' pick ", flag(pick),
                      " weapon '", weapon, "'\n");
}

Status revealImmunities(World& world, std::string& out) {
    // Replaces the mask in every entry of the cache's table and does not merge with what was
    // there.
    world.row_cache->revealed_immunities.fill(kRevealedImmunities);
    return writeLine(out, "all immunities revealed");
}

// --- get and set ---------------------------------------------------------------

std::string_view kindWord(ValueKind kind) {
    // Indexed by the ValueKind value, so the order must match that enum. A kind past the end gives
    // "?" and does not read beyond the table.
    static constexpr std::string_view kWords[] = {"int", "float", "string", "nil", "bool", "ref", "list", "map"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(kWords) ? kWords[index] : "?";
}

Status writeVarIntLine(std::string& out, std::string_view object, std::string_view var, std::int32_t value) {
    return writeParts(out, object, ".", var, " = ", value, "\n");
}
Status writeVarFloatLine(std::string& out, std::string_view object, std::string_view var, float value) {
    // Infinities and NaN are shown as "(float)", the same word rounded uses for what it cannot
    // print.
    return writeParts(out, object, ".", var, " = ", std::isfinite(value) ? shortestFloat(value) : "(float)", "\n");
}
// The text as it is, unescaped.
Status writeVarStringLine(std::string& out, std::string_view object, std::string_view var, std::string_view value) {
    return writeParts(out, object, ".", var, " = \"", value, "\"\n");
}
// Takes the kinds that have no line writer of their own, such as lists and maps, and lets the
// script library put them into text.
Status writeVarValueLine(std::string& out, std::string_view object, std::string_view var, const ScriptValue& value) {
    std::string shown;
    script::writeValue(shown, value);
    return writeParts(out, object, ".", var, " = ", shown, "\n");
}
Status writeCannotSetLine(std::string& out, std::string_view kind) { return writeParts(out, "cannot set a ", kind, "\n"); }
Status writeNumberExpectedLine(std::string& out) { return writeLine(out, "number expected"); }
Status writeIntegerExpectedLine(std::string& out) { return writeLine(out, "integer expected"); }

// Only leading separators go. Those inside or after the text stay, so a string value may hold
// several words: "  red door" becomes "red door".
std::string_view skipSeparators(std::string_view text) {
    while (!text.empty() && isConsoleSeparator(text.front())) text.remove_prefix(1);
    return text;
}

// Serves both get and set. A set that succeeds runs on into the printing below, so it answers with
// the same line a get would give.
Status getOrSet(World& world, std::string_view word, ConsoleArgs& args, std::string& out) {
    ScriptObject* object = objectNamed(world, args.next().value_or(""));
    if (object == nullptr) return writeNoObjectLine(out);
    const std::optional<std::string_view> name = args.next();
    if (!name) return writeUsageLine(out, "get <object> <var>");
    // Variable names are looked up in lower case, so "HP" and "hp" find the same one; the answer
    // repeats the name as it was typed. A name that is no known symbol and one this object lacks
    // are both answered with "no variable".
    const std::optional<script::SymbolId> id = script::lookupSymbol(text::toLowerAscii(*name));
    script::runtime::VarSlot* slot = id ? script::runtime::findObjectVariable(*object, *id) : nullptr;
    if (slot == nullptr) return writeParts(out, "no variable ", *name, "\n");
    // The typed word decides: only "set", in any letter case, writes. Any other word that leads
    // here just reads.
    if (word.size() == 3 && text::equalsNoCase(word, "set")) {
        const std::string_view value = skipSeparators(args.rest());
        // The variable's present kind decides how the text is read, and the kind never changes.
        // Text that does not parse returns before the assignment, so the old value stays.
        switch (slot->value.kind) {
        case ValueKind::int_: {
            const std::optional<std::int32_t> n = parseConsoleInt(value);
            if (!n) return writeIntegerExpectedLine(out);
            slot->value = ScriptValue::ofInt(*n);
            break;
        }
        case ValueKind::float_: {
            const std::optional<float> f = parseConsoleFloat(value);
            if (!f) return writeNumberExpectedLine(out);
            slot->value = ScriptValue::ofFloat(*f);
            break;
        }
        // The text is copied into the world's arena because the variable outlives the command line
        // that `value` points into. An empty rest of the line stores an empty string.
        case ValueKind::string: slot->value = ScriptValue::ofString(world.arena->copyText(value)); break;
        default: return writeCannotSetLine(out, kindWord(slot->value.kind));
        }
    }
    // Read from the slot again, so after a set the line shows what was stored and not what was
    // typed.
    const ScriptValue& value = slot->value;
    switch (value.kind) {
    case ValueKind::int_: return writeVarIntLine(out, object->name, *name, value.payload.i);
    case ValueKind::float_: return writeVarFloatLine(out, object->name, *name, value.payload.f);
    case ValueKind::string: return writeVarStringLine(out, object->name, *name, value.payload.s);
    default: return writeVarValueLine(out, object->name, *name, value);
    }
}

// map and whereami share one handler, as do get and set; only the latter needs `word` to tell its
// two commands apart. The two skip commands are answered right here, and having nothing to skip is
// a normal answer.
Status run(ConsoleCommand command, World& world, BattleClickState& clicks, std::string_view word, ConsoleArgs& args,
           std::string& out) {
    switch (command) {
    case ConsoleCommand::map:
    case ConsoleCommand::whereami: return map(world, out);
    case ConsoleCommand::level: return level(world, args, out);
    case ConsoleCommand::morph: return morph(world, args, out);
    case ConsoleCommand::fxstate: return fxState(world, args, out);
    case ConsoleCommand::wait: return wait(world, args, out);
    case ConsoleCommand::skipscene: return writeLine(out, world::skipRunningScene(world) ? "scene skipped" : "cannot skip");
    case ConsoleCommand::skip: return writeLine(out, world::skipDialogLine(world) ? "line skipped" : "no line");
    case ConsoleCommand::call: return call(world, args, out);
    case ConsoleCommand::scene: return scene(world, args, out);
    case ConsoleCommand::playscene: return playScene(world, args, out);
    case ConsoleCommand::click: return click(world, clicks, args, out);
    case ConsoleCommand::get:
    case ConsoleCommand::set: return getOrSet(world, word, args, out);
    case ConsoleCommand::where: return where(world, args, out);
    case ConsoleCommand::immunities: return revealImmunities(world, out);
    // Reached only if the caller sends a command of another group. With asserts compiled out it
    // does nothing and reports success.
    default: assert(false && "not a world command"); return {};
    }
}

}  // namespace

ConsoleResult runWorldCommand(ConsoleCommand command, World& world, BattleClickState& clicks, std::string_view word,
                              ConsoleArgs& args, std::string& out) {
    // The handlers use the runtime without testing it, so this check has to come first. Without a
    // runtime nothing is written and the result is an empty one, with no words taken from `args`.
    if (!world.runtime) return {};
    return resultOf(run(command, world, clicks, word, args, out));
}

}  // namespace halvren::console
