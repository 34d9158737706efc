// Battles built by hand: "grid W H [cell CW CH] [origin X Y] [angle A]
// [floor Z]" (a battle of that grid, sized as a level's), "blocked X Y",
// "fighter NAME hero|enemy|neutral|civilian X Y [N]" (a slot of footprint N
// there, the object at its centre), "hand FIGHTER WEAPON" (the weapon in
// its hand and its slot's), "phase P", "turn N", "slot NAME FIELD VALUE",
// "kill NAME AMOUNT [BONUS]", "state NAME EFFECT", "offgrid NAME" and
// "class N" (the weapon class of that number). The dump shows the phase
// and turn and one "row Y" line per grid row (". " free, "#" blocked, else
// the slot's index).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/turns/death.h"
#include "battle/rules/weapon_class.h"
#include "battle/state/battle_state.h"
#include "battle/strike/state_effects.h"
#include "battle/controls/tile_placement.h"
#include "rules/rows/scene_rows.h"
#include "rules/rows/weapon_rows.h"
#include "script/runtime/runtime.h"
#include "world/levels/battle_start.h"
#include "world_tool/tool.h"

namespace halvren::world_tool {
namespace {

using battle::state::BattleState;
using battle::state::FighterSlot;

// Builds a battle step by step from text and changes its slots, phase and turn, then prints the
// grid. runBattleFamily sends "class" to a plain lookup and the other known words through
// printingChanges to runBattleStep. "grid" has to come first, because battleOf fails until the
// world holds a battle; "fighter" then adds the slots that the later steps find by name through
// slotNamed. A slot's position in the fighters list is also the number written into the grid's
// cells, which ties the two together. A word's position in this table becomes the slot's side, so
// "hero" is 0 and "civilian" is 3.
constexpr std::string_view kSideWords[] = {"hero", "enemy", "neutral", "civilian"};

// parseU64 reads unsigned numbers, so the minus sign is taken off here and put back after parsing:
// "-5" is read as 5 and returned as -5.
Result<std::int64_t> intArgument(std::string_view word) {
    if (!word.empty() && word.front() == '-') {
        HV_TRY_ASSIGN(const std::uint64_t magnitude, text::parseU64(word.substr(1)));
        // The limit of 2 to the 62nd keeps both the cast and the negation inside the signed 64-bit
        // range. The limit itself is still accepted.
        if (magnitude > std::uint64_t(1) << 62) return Error::BadArgs;
        return -static_cast<std::int64_t>(magnitude);
    }
    HV_TRY_ASSIGN(const std::uint64_t value, text::parseU64(word));
    if (value > std::uint64_t(1) << 62) return Error::BadArgs;
    return static_cast<std::int64_t>(value);
}

Result<std::int32_t> int32Argument(std::string_view word) {
    HV_TRY_ASSIGN(const std::int64_t value, intArgument(word));
    // Checked at the wider size before the cast: 2147483648 is refused, while -2147483648 still
    // fits.
    if (value < INT32_MIN || value > INT32_MAX) return Error::BadArgs;
    return static_cast<std::int32_t>(value);
}

// The world keeps ownership of the battle; the pointer is borrowed for the running step and dies
// when "grid" resets the battle.
Result<BattleState*> battleOf(world::state::World& w) {
    if (!w.inBattle || w.battle == nullptr) return Error::NotFound;
    return w.battle.get();
}

// Returns the index and not a reference, since adding a fighter can move the slots in memory.
// Slots without an object are passed over.
Result<std::size_t> slotNamed(BattleState& battle, std::string_view name) {
    for (std::size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].object != nullptr && battle.fighters[i].object->name == name) return i;
    return Error::NotFound;
}

// "W H [cell CW CH] [origin X Y] [angle A] [floor Z]"
Status makeGrid(world::state::World& w, std::string_view rest) {
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() < 2) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::uint64_t width, text::parseU64(parts[0]));
    HV_TRY_ASSIGN(const std::uint64_t height, text::parseU64(parts[1]));
    // Sides run from 1 to 255. A zero side would leave a grid without tiles.
    if (width == 0 || height == 0 || width > 255 || height > 255) return Error::BadArgs;
    data::GridMap grid;
    grid.present = true;
    grid.width = static_cast<std::uint32_t>(width);
    grid.height = static_cast<std::uint32_t>(height);
    // Tiles are 32 by 32 unless a "cell" option replaces the size below.
    grid.xSize = 32.0f;
    grid.ySize = 32.0f;
    grid.cells.assign(std::size_t(width) * height, 0);
    // The options may come in any order, and a repeated one overwrites the earlier value. The step
    // to the next key stands at the end of the body, because its width depends on the key.
    for (std::size_t i = 2; i < parts.size();) {
        const std::string_view key = parts[i];
        // The count doubles as the check for a known key: 0 means the word is none of the four.
        const std::size_t count = key == "cell" || key == "origin" ? 2 : key == "angle" || key == "floor" ? 1 : 0;
        // The last value sits at i + count and must exist. "8 6 cell 16 16" has five parts, so
        // index 4 is valid; with one 16 missing there are four parts and the step fails.
        if (count == 0 || i + count >= parts.size()) return Error::BadArgs;
        std::string values;
        // Puts the values back into one text, parted by a space, so floatArguments can parse and
        // count them together.
        for (std::size_t k = 1; k <= count; ++k) values += text::cat(k > 1 ? " " : "", parts[i + k]);
        HV_TRY_ASSIGN(const std::vector<float> v, floatArguments(values, count));
        if (key == "cell") {
            grid.xSize = v[0];
            grid.ySize = v[1];
        } else if (key == "origin") {
            grid.centerX = v[0];
            grid.centerY = v[1];
        } else if (key == "angle") {
            grid.rotation = v[0];
        } else {
            grid.centerZ = v[0];
        }
        // Skips the key and its values: from 2, a "cell" with two values leads to 5.
        i += count + 1;
    }
    // The world is first touched here, after the whole line has been parsed, so a bad option
    // leaves the old grid and battle in place.
    w.geometry.grid = std::move(grid);
    w.inBattle = false;
    // The old battle is dropped before the new one is built; if building fails, the old one does
    // not come back.
    w.battle.reset();
    return world::buildLevelBattle(w);
}

Status setBlocked(world::state::World& w, std::string_view rest) {
    HV_TRY_ASSIGN(BattleState * battle, battleOf(w));
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 2) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::int64_t x, intArgument(parts[0]));
    HV_TRY_ASSIGN(const std::int64_t y, intArgument(parts[1]));
    // Compared as signed numbers before the casts below, so a negative coordinate is refused
    // instead of turning into a huge index.
    if (x < 0 || y < 0 || x >= std::int64_t(battle->grid.width) || y >= std::int64_t(battle->grid.height)) return Error::BadArgs;
    // Row by row: on a grid 8 wide, tile 3 2 is index 19.
    const std::size_t at = std::size_t(y) * battle->grid.width + std::size_t(x);
    // The block is recorded in three places: the battle grid's flags, the battle's list of blocked
    // tiles and the level's own grid. They are separate arrays, so each write has its own size
    // check. A change to how tiles are blocked must cover the three together.
    if (at < battle->grid.flags.size()) battle->grid.flags[at] |= battle::state::kTileBlocked;
    if (at < battle->blockedTiles.size()) battle->blockedTiles[at] = 1;
    if (at < w.geometry.grid.cells.size()) w.geometry.grid.cells[at] = 1;
    return {};
}

// "NAME SIDE X Y [N]": the object's slot there, covering N x N tiles.
Status addFighter(world::state::World& w, std::string_view rest) {
    HV_TRY_ASSIGN(BattleState * battle, battleOf(w));
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 4 && parts.size() != 5) return Error::BadArgs;
    HV_TRY_ASSIGN(ScriptObject * object, namedObject(w, parts[0]));
    std::uint8_t side = 0;
    while (side < 4 && kSideWords[side] != parts[1]) ++side;
    // The search ran past the last word, so the side is unknown; 4 is the size of kSideWords.
    if (side == 4) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::int32_t x, int32Argument(parts[2]));
    HV_TRY_ASSIGN(const std::int32_t y, int32Argument(parts[3]));
    std::uint64_t footprint = 1;
    if (parts.size() == 5) {
        HV_TRY_ASSIGN(footprint, text::parseU64(parts[4]));
    }
    // Limits the footprint while it is still 64 bits wide, so the cast to a byte further down
    // loses nothing.
    if (footprint > 3) return Error::BadArgs;
    // A found slot makes the result true, so this refuses a second slot for the same object. Later
    // steps rely on it, since slotNamed returns the first match.
    if (slotNamed(*battle, object->name)) return Error::BadArgs;
    // The cap is tested before the slot is appended, and nothing has been changed up to this
    // point.
    if (battle->fighters.size() >= battle::state::kFighterCap) return Error::NoSpaceLeft;
    FighterSlot slot;
    slot.object = object;
    slot.side = side;
    slot.tileX = x;
    slot.tileY = y;
    slot.footprint = static_cast<std::uint8_t>(footprint);
    slot.joined = 1;
    // Just the neutral side reads these two properties from the object's variables; slots of the
    // other sides keep their defaults.
    if (side == battle::state::kNeutralSide) {
        // As the enlistment reads an obstacle.
        const std::optional<bool> explodable = script::runtime::isExplodable(*object);
        // A definite answer wins, even a false one on an object with an explosive value. The value
        // decides when there is no answer, and then anything but 0 means yes.
        slot.explodable = explodable ? *explodable : script::runtime::explosiveValue(*object) != 0;
        // Static, so the cache is kept from one call to the next.
        static script::runtime::VarNameCache movable;
        const script::runtime::VarSlot* moves = script::runtime::cachedObjectVariable(*object, movable, "movable");
        // An object without the variable counts as not movable, the same as one whose value is 0.
        slot.movable = moves != nullptr && script::valueAsInt(moves->value) != 0;
    }
    // Taken before the append, so it equals the new slot's position: with two fighters present it
    // is 2. The grid's cells then carry this number.
    const auto index = static_cast<std::uint16_t>(battle->fighters.size());
    battle->fighters.push_back(slot);
    battle::state::fillGridCells(battle->grid, x, y, slot.footprint, index);
    object->engine->fighter = 1;
    // Passes the slot inside the list, not the local one, which was copied by the append and no
    // longer matters.
    battle::moveToTileCentre(w, battle->fighters[index]);
    return {};
}

Status setVariable(ScriptObject& object, std::string_view name, script::ScriptValue value, script::VarKind kind) {
    // Interning comes first so that the lookup in the next line finds a symbol and can be
    // dereferenced.
    if (!script::internName(name)) return Error::OutOfMemory;
    if (script::runtime::VarSlot* slot = script::runtime::findObjectVariable(object, *script::lookupSymbol(name))) {
        // An existing variable keeps its kind and gets the new value; the kind argument is used
        // when the variable has to be created.
        slot->value = value;
        return {};
    }
    return script::runtime::setObjectVar(object, name, {value, kind});
}

// The weapon in the fighter's hand: its place, its owner and the slot's weapon.
Status putInHand(world::state::World& w, std::string_view rest) {
    HV_TRY_ASSIGN(BattleState * battle, battleOf(w));
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 2) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::size_t index, slotNamed(*battle, parts[0]));
    HV_TRY_ASSIGN(ScriptObject * weapon, namedObject(w, parts[1]));
    ScriptObject& fighter = *battle->fighters[index].object;
    HV_TRY(setVariable(*weapon, "place", script::ScriptValue::ofInt(11), script::VarKind::int_));
    // The name is copied into the runtime's arena, so the script value does not point into the
    // fighter object's own string.
    HV_TRY(setVariable(*weapon, "owner", script::ScriptValue::ofString(w.runtime->arena.copyText(fighter.name)),
                       script::VarKind::string));
    // Set last, after both variables were written, so the slot does not take a weapon whose place
    // or owner could not be stored.
    battle->fighters[index].weapon = weapon;
    return {};
}

Status setSlotField(world::state::World& w, std::string_view rest) {
    HV_TRY_ASSIGN(BattleState * battle, battleOf(w));
    const std::vector<std::string_view> parts = words(rest);
    if (parts.size() != 3) return Error::BadArgs;
    HV_TRY_ASSIGN(const std::size_t index, slotNamed(*battle, parts[0]));
    FighterSlot& slot = battle->fighters[index];
    const std::string_view field = parts[1];
    // Handled first because it is a fraction; the other fields take whole numbers.
    if (field == "walked") {
        HV_TRY_ASSIGN(const std::vector<float> v, floatArguments(parts[2], 1));
        slot.walked = v[0];
        return {};
    }
    // Pairs a field's word with a pointer to the slot's member, so one loop serves the six turn
    // counters. A further counter needs just a new row in the table.
    struct Turns {
        std::string_view name;
        std::int32_t FighterSlot::*field;
    };
    static constexpr Turns kTurns[] = {{"burn", &FighterSlot::burnTurns},   {"freeze", &FighterSlot::freezeTurns},
                                       {"gas", &FighterSlot::gasTurns},     {"soak", &FighterSlot::soakTurns},
                                       {"sleep", &FighterSlot::sleepTurns}, {"rage", &FighterSlot::rageTurns}};
    for (const Turns& turns : kTurns)
        if (turns.name == field) {
            // Writes to the member the row points at: "burn" with 3 sets burnTurns to 3. The
            // number is signed, so negative turns pass as well.
            HV_TRY_ASSIGN(slot.*turns.field, int32Argument(parts[2]));
            return {};
        }
    // What remains are flags. The value is checked before the field's name, so anything but 0 or 1
    // fails whatever the name is.
    HV_TRY_ASSIGN(const std::uint64_t flag, text::parseU64(parts[2]));
    if (flag > 1) return Error::BadArgs;
    if (field == "done") slot.done = flag != 0;
    else if (field == "defending") slot.defend = static_cast<std::uint8_t>(flag);
    else if (field == "bitten") slot.bitten = flag != 0;
    else if (field == "counter") slot.counter_pending = flag != 0;
    else return Error::BadArgs;
    return {};
}

Result<rules::Effect> effectNamed(std::string_view word) {
    // An unknown word gives a null pointer and falls to BadArgs; a known one carries the number
    // that is cast to the effect.
    if (const rules::RowWord* found = rules::effectWords().find(word)) return static_cast<rules::Effect>(found->number);
    return Error::BadArgs;
}

Status runBattleStep(Tool& tool, world::state::World& w, std::string_view word, std::string_view rest) {
    // The first five words parse their own arguments from the raw rest. The others share the
    // battle and the split words fetched below.
    if (word == "grid") return makeGrid(w, rest);
    if (word == "blocked") return setBlocked(w, rest);
    if (word == "fighter") return addFighter(w, rest);
    if (word == "hand") return putInHand(w, rest);
    if (word == "slot") return setSlotField(w, rest);
    HV_TRY_ASSIGN(BattleState * battle, battleOf(w));
    const std::vector<std::string_view> parts = words(rest);
    if (word == "phase") {
        if (parts.size() != 1) return Error::BadArgs;
        // Walks the phases from 0 up to "lost" and compares their words. This needs "lost" to stay
        // the highest value; a phase added after it would not be found. The dump prints with the
        // same phaseWord, so a word seen there can be typed here.
        for (std::uint8_t p = 0; p <= static_cast<std::uint8_t>(battle::state::BattlePhase::lost); ++p)
            if (battle::state::phaseWord(static_cast<battle::state::BattlePhase>(p)) == parts[0]) {
                battle->phase = static_cast<battle::state::BattlePhase>(p);
                return {};
            }
        return Error::BadArgs;
    }
    if (word == "turn") {
        if (parts.size() != 1) return Error::BadArgs;
        HV_TRY_ASSIGN(battle->turn, int32Argument(parts[0]));
        return {};
    }
    if (parts.empty()) return Error::BadArgs;
    // The three remaining steps name their fighter first, so the slot is found once for them.
    HV_TRY_ASSIGN(const std::size_t index, slotNamed(*battle, parts[0]));
    if (word == "kill") {
        if (parts.size() != 2 && parts.size() != 3) return Error::BadArgs;
        HV_TRY_ASSIGN(const std::int64_t amount, intArgument(parts[1]));
        // Stays 0 when the third word is left out.
        std::int64_t bonus = 0;
        if (parts.size() == 3) {
            HV_TRY_ASSIGN(bonus, intArgument(parts[2]));
        }
        return battle::killFighter(*battle, w, index, amount, bonus);
    }
    if (word == "state") {
        if (parts.size() != 2) return Error::BadArgs;
        HV_TRY_ASSIGN(const rules::Effect effect, effectNamed(parts[1]));
        battle::applyStateEffect(*battle, w, index, effect);
        return {};
    }
    // offgrid
    if (parts.size() != 1) return Error::BadArgs;
    (void)tool;
    // Reached by elimination: runBattleFamily lets through just the words in kBattleSteps. A word
    // added to that list without a branch above would end up here and take the fighter off the
    // grid.
    return battle::takeFighterOffGrid(*battle, w, index);
}

// "class N": the weapon class the battle finds for a number.
Status printClass(Tool& tool, std::string_view rest) {
    // The whole rest is parsed as one number, so a second word after it makes the step fail.
    HV_TRY_ASSIGN(const std::int32_t number, int32Argument(rest));
    const battle::immunity::WeaponClass found = battle::immunity::lookupWeaponClass(number);
    tool.out += text::cat("class ", number, " ", found.name.empty() ? std::string_view("-") : found.name, " kind ",
                          int(found.kind), " rolls ", found.rolls_to_hit ? 1 : 0, "\n");
    return {};
}

// The gate for runBattleStep: a word missing here is not claimed, even if a branch for it exists.
// "class" is absent because it is handled before the list is searched.
constexpr std::string_view kBattleSteps[] = {"grid", "blocked", "fighter", "hand", "phase", "turn",
                                             "slot", "kill",    "state",   "offgrid"};

std::optional<Status> runBattleFamily(Tool& tool, std::string_view word, std::string_view rest) {
    // Needs neither a world nor a battle, so it answers directly and skips printingChanges.
    if (word == "class" && !rest.empty()) return printClass(tool, rest);
    bool known = false;
    for (std::string_view step : kBattleSteps) known = known || step == word;
    if (!known || rest.empty()) return std::nullopt;
    return printingChanges(tool, [&](world::state::World& w) { return runBattleStep(tool, w, word, rest); });
}

// The phase and turn, and the occupants row by row.
void battleLines(Lines& out, world::state::World& w) {
    if (!w.inBattle || w.battle == nullptr) return;
    const BattleState& b = *w.battle;
    out.push_back(text::cat("phase ", battle::state::phaseWord(b.phase), " turn ", b.turn));
    for (std::uint32_t y = 0; y < b.grid.height; ++y) {
        std::string line = text::cat("row ", y);
        for (std::uint32_t x = 0; x < b.grid.width; ++x) {
            const std::size_t at = std::size_t(y) * b.grid.width + x;
            // A cell beyond the end of the list reads as free, and the flag below is guarded in
            // the same way, so short arrays do not break the dump.
            const std::uint16_t who = at < b.grid.cells.size() ? b.grid.cells[at] : battle::state::kFreeTile;
            const bool blocked = at < b.grid.flags.size() && (b.grid.flags[at] & battle::state::kTileBlocked) != 0;
            // An occupant hides a block on the same tile. A row with a free tile, slot 0 and a
            // blocked tile prints as "row 0 . 0 #". Indexes of 10 and more take two characters, so
            // columns may not line up.
            line += who != battle::state::kFreeTile ? text::cat(" ", who) : blocked ? std::string(" #") : std::string(" .");
        }
        out.push_back(std::move(line));
    }
}

// Gives a function for world lines and none for objects, as this dump covers the grid as a whole.
const StepFamily kBattle{"battle",
                         "\"grid W H [cell CW CH] [origin X Y] [angle A] [floor Z]\" \"blocked X Y\" "
                         "\"fighter NAME hero|enemy|neutral|civilian X Y [N]\" \"hand FIGHTER WEAPON\" \"phase P\" "
                         "\"turn N\" \"slot NAME FIELD VALUE\" \"kill NAME AMOUNT [BONUS]\" \"state NAME EFFECT\" "
                         "\"offgrid NAME\" \"class N\"",
                         runBattleFamily, battleLines, nullptr, nullptr};
// Runs addStepFamily during static initialisation; kBattle stands above it so that it is ready by
// then.
[[maybe_unused]] const bool registered = addStepFamily(kBattle);

}  // namespace
}  // namespace halvren::world_tool
