/*
 * Answers the console commands about heroes and their items by reading and writing script
 * variables and engine records directly. runHeroCommand checks that a script runtime exists, run
 * picks the handler, and heroResultOf turns its Status into the console's result. Handlers take
 * their words from ConsoleArgs, mostly falling back to the selected hero, and write lines about
 * what they did. equip and pick also rebuild a running battle's reach and aim, which depend on
 * what was just put in hand.
 */
#include "console/commands/hero_commands.h"

#include <algorithm>
#include <cassert>

#include "base/text.h"
#include "battle/attack/shot_effects.h"
#include "battle/controls/reach_aim.h"
#include "battle/immunity/fighter_vars.h"
#include "classic/classic_texts.h"
#include "console/commands/battle_commands.h"
#include "console/commands/battle_messages.h"
#include "core/item_queries.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/interact/hero_selection.h"
#include "world/interact/hud_items.h"
#include "world/interact/object_vars.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/item_kinds.h"

namespace halvren::console {

namespace {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;
using world::state::ObjectKind;
using world::state::World;

// A level's stat points the console grants, whatever the rules say.
constexpr std::int64_t kPointsPerLevel = 5;
// Rounds that ammo uses when its first word is missing or not a number.
constexpr std::int32_t kDefaultRounds = 30;

// Carries over only the error; the action keeps the default of ConsoleResult.
ConsoleResult heroResultOf(const Status& done) {
    ConsoleResult result;
    if (!done) result.error = done.error();
    return result;
}

// The name cache is static, so it is shared by all calls and all heroes.
VarSlot* experienceSlot(ScriptObject& hero) {
    static script::runtime::VarNameCache name;
    return script::runtime::cachedObjectVariable(hero, name, "experience");
}

// The experience of the first ExpLevel row of the level; 0 without one.
std::int32_t experienceOfLevel(std::int64_t level) {
    // Stops at the first match, so a second row for the same level has no effect.
    for (const rules::ExpLevelRow& row : rules::activeRules().view<rules::ExpLevelRow>())
        if (row.level == level) return row.exp;
    return 0;
}

// Stores an int in the slot's declared kind, saturated to 32 bits.
void storeNumber(VarSlot* slot, std::int64_t value) { battle::immunity::storeNumberKeepingKind(slot, value); }

// The engine record is tested first because script objects can lack one, and both later tests read
// from it.
bool isPartyHero(const ScriptObject& object) {
    return object.engine != nullptr && object.engine->kind == ObjectKind::actor && object.engine->in_party != 0;
}

// The holder an item's owner text names, when it is an actor.
ScriptObject* heroOwnerOf(World& world, ScriptObject& item) {
    const std::string_view owner = core::ownerText(item);
    if (owner.empty()) return nullptr;
    return actorNamed(world, owner);
}

// The words of levelup and exp: numbers set n, other words the hero.
struct HeroAndNumber {
    std::string_view hero;
    std::optional<std::int32_t> n;
};
// Accepts the words in either order, and the last of each sort wins: `2 anna 5` gives anna and 5.
// The returned name is a view into the arguments or the World's selection, so it must be used
// before either changes.
HeroAndNumber heroAndNumber(World& world, ConsoleArgs& args) {
    HeroAndNumber words{world.selected_hero, std::nullopt};
    while (const std::optional<std::string_view> word = args.next()) {
        if (const std::optional<std::int32_t> number = parseConsoleInt(*word)) words.n = number;
        else words.hero = *word;
    }
    return words;
}

// The word names the hero; none: the selected one.
std::string_view heroWord(World& world, ConsoleArgs& args) {
    const std::optional<std::string_view> word = args.next();
    return word ? *word : std::string_view(world.selected_hero);
}

// Count and hero may follow the class file in either order. Whether a count was given is passed on
// separately, so that an explicit 0 differs from no count.
Status give(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> file = args.next();
    if (!file) return writeUsageLine(out, "give <class.s> [count] [hero]");
    std::string_view heroName = world.selected_hero;
    std::int32_t count = 0;
    bool countGiven = false;
    while (const std::optional<std::string_view> word = args.next()) {
        if (const std::optional<std::int32_t> number = parseConsoleInt(*word)) {
            count = *number;
            countGiven = true;
        } else {
            heroName = *word;
        }
    }
    // Kept apart from the World's selection, which a made item's scripts may change.
    const std::string wanted(heroName);
    ScriptObject* hero = actorNamed(world, wanted);
    if (hero == nullptr) return writeParts(out, "no hero ", wanted, "\n");
    std::string classFile(*file);
    if (!classFile.ends_with(".s")) classFile += ".s";
    // Copied before the item is made, so that the output line does not have to read the hero again
    // after the item's scripts have run.
    const std::string heroText(hero->name);
    HV_TRY_ASSIGN(ScriptObject * item, makeDebugItem(world, classFile, heroText, count, countGiven));
    if (item == nullptr) return writeCannotCreateLine(out, classFile);
    return writeParts(out, classFile, " -> ", heroText, " (", item->name, ", counter ", core::countValue(*item), ")\n");
}

// Adds n levels, 1 by default, and sets experience to the new level's threshold. A hero at level 3
// with 7 points and n = 2 ends at level 5 with 17 points. A negative n takes levels and points
// away by the same sums.
Status levelUp(World& world, ConsoleArgs& args, std::string& out) {
    const HeroAndNumber words = heroAndNumber(world, args);
    ScriptObject* hero = actorNamed(world, words.hero);
    if (hero == nullptr) return writeNoHeroLine(out);
    const std::int64_t n = words.n.value_or(1);
    // Added in 64 bits and then clamped, so a huge n ends at the 32-bit limit instead of wrapping
    // around.
    const std::int32_t level = world::state::saturateInt32(std::int64_t{core::levelValue(*hero)} + n);
    // Level goes first, and the experience lookup uses the clamped value. A level without a row
    // sets experience to 0.
    storeNumber(core::levelSlot(*hero), level);
    storeNumber(experienceSlot(*hero), experienceOfLevel(level));
    std::int32_t& points = hero->engine->level_up_points;
    points = world::state::saturateInt32(std::int64_t{points} + kPointsPerLevel * n);
    return writeParts(out, hero->name, ": level ", level, ", points ", points, "\n");
}

Status experience(World& world, ConsoleArgs& args, std::string& out) {
    const HeroAndNumber words = heroAndNumber(world, args);
    ScriptObject* hero = actorNamed(world, words.hero);
    if (hero == nullptr) return writeNoHeroLine(out);
    // Tests whether a number was given, not its value, so 0 is stored as asked. Without one, the
    // threshold of the hero's current level is used.
    const std::int32_t value = words.n ? *words.n : experienceOfLevel(core::levelValue(*hero));
    VarSlot* slot = experienceSlot(*hero);
    storeNumber(slot, value);
    // Read back from the slot, so the line shows what the variable holds after the conversion to
    // its kind.
    return writeParts(out, hero->name, ": experience ", world::slotInt(slot), "\n");
}

// Only party heroes are healed, even by name. A name that fits none of them writes no line and
// still succeeds.
Status heal(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::string_view> name = args.next();
    const auto chosen = [&](const ScriptObject& object) {
        return isPartyHero(object) && (!name || text::equalsNoCase(object.name, *name));
    };
    // Every hero is healed before the first line, so a line that cannot be
    // written leaves no hero half done.
    for (const auto& object : world.runtime->objects)
        if (chosen(*object)) world::storeIntByKind(world::hpSlot(*object), world::maxHpValue(*object));
    for (const auto& object : world.runtime->objects)
        if (chosen(*object)) HV_TRY(writeParts(out, object->name, ": hp ", world::hpValue(*object), "\n"));
    return {};
}

// The first word is always taken as the number, so `min` is recognised only in second place.
Status ammo(World& world, ConsoleArgs& args, std::string& out) {
    const std::optional<std::int32_t> given = parseConsoleInt(args.next().value_or(""));
    const std::int32_t n = given.value_or(kDefaultRounds);
    const std::string_view mode = args.next().value_or("");
    const bool minimum = mode.size() == 3 && text::equalsNoCase(mode, "min");
    std::int32_t stacks = 0;
    for (const auto& object : world.runtime->objects) {
        const world::state::WorldObject* record = object->engine;
        if (record == nullptr || record->kind != ObjectKind::item || record->disabled != 0) continue;
        if (core::kindValue(*object) != world::state::kAmmoItemKind) continue;
        ScriptObject* owner = script::runtime::objectByName(*world.runtime, core::ownerText(*object));
        // Stacks held by nobody, or by someone outside the party, are left alone.
        if (owner == nullptr || owner->engine == nullptr || owner->engine->in_party == 0) continue;
        const std::int64_t count = core::countValue(*object);
        // With n = 30, a stack of 12 becomes 42, or 30 with `min`; a stack of 50 stays at 50 with
        // `min`. The sum is made in 64 bits and saturated when stored.
        storeNumber(core::countSlot(*object), minimum ? std::max<std::int64_t>(count, n) : count + n);
        // Counts each matching stack, including one that `min` leaves unchanged.
        ++stacks;
    }
    return writeParts(out, "+", n, " rounds in ", stacks, " stacks\n");
}

Status skills(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* hero = actorNamed(world, heroWord(world, args));
    if (hero == nullptr) return writeNoHeroLine(out);
    const classic::ClassicTextTable* table = classic::currentClassicTexts();
    for (const world::state::WeaponSkill& skill : hero->engine->weaponSkills) {
        const auto id = static_cast<std::int32_t>(skill.weaponClass);
        std::string_view weapon = "?";
        // Without a text table, or without an entry for this id, the name stays "?" and the line
        // is still written.
        if (table != nullptr)
            if (const auto found = table->texts.find(id); found != table->texts.end()) weapon = found->second;
        HV_TRY(writeParts(out, hero->name, ": weapon ", id, " level ", skill.level, " uses ", skill.points, " (", weapon, ")\n"));
    }
    return {};
}

// Needs a name: an empty word does not fall back to the current selection. The output line shows
// the World's selection after the call, not the word typed.
Status selectHero(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* hero = actorNamed(world, args.next().value_or(""));
    if (hero == nullptr) return writeNoSuchHeroLine(out);
    world::selectHeroByName(world, std::string(hero->name));
    return writeParts(out, "selected ", world.selected_hero, "\n");
}

Status items(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* hero = actorNamed(world, heroWord(world, args));
    if (hero == nullptr) return writeNoHeroLine(out);
    for (const auto& object : world.runtime->objects) {
        // Ownership is a match of names without regard to case, not a link between objects. A hero
        // without items gets no line.
        if (!core::isItemObject(*object) || !text::equalsNoCase(core::ownerText(*object), hero->name)) continue;
        const std::string_view className = object->cls != nullptr ? object->cls->className : std::string_view();
        HV_TRY(writeParts(out, object->name, " (", className, ") place ", core::placeValue(*object), " counter ",
                          core::countValue(*object), "\n"));
    }
    return {};
}

// The item of the first word and its hero holder; a line written when either is missing.
struct HeldItem {
    ScriptObject* item = nullptr;
    ScriptObject* hero = nullptr;
};
// Gives either both pointers or neither. Both null means the explaining line has already been
// written, so callers test only the item and return without adding another.
Result<HeldItem> heldItemOf(World& world, ConsoleArgs& args, std::string& out) {
    ScriptObject* item = script::runtime::objectByName(*world.runtime, args.next().value_or(""));
    if (item == nullptr) {
        HV_TRY(writeLine(out, "no such item"));
        return HeldItem{};
    }
    ScriptObject* hero = heroOwnerOf(world, *item);
    if (hero == nullptr) {
        HV_TRY(writeLine(out, "item has no hero owner"));
        return HeldItem{};
    }
    return HeldItem{item, hero};
}

// Takes weapons, known by their engine kind, and armor, known by its kind value; other items are
// turned away before anything changes.
Status equip(World& world, ConsoleArgs& args, std::string& out) {
    HV_TRY_ASSIGN(const HeldItem held, heldItemOf(world, args, out));
    if (held.item == nullptr) return {};
    const bool weapon = held.item->engine != nullptr && held.item->engine->kind == ObjectKind::weapon;
    if (!weapon && core::kindValue(*held.item) != world::state::kArmorItemKind)
        return writeParts(out, "cannot equip ", held.item->name, "\n");
    battle::equipItem(world, *held.hero, *held.item);
    // Only a weapon affects the battle. The slot gets it before buildReachAndAim runs, because the
    // rebuild has to see the new weapon.
    if (battle::state::BattleState* battle = runningBattle(world); battle != nullptr && weapon)
        if (const std::optional<std::uint16_t> slot = slotOf(*battle, held.hero)) {
            battle->fighters[*slot].weapon = held.item;
            battle::buildReachAndAim(*battle, world);
        }
    return writeParts(out, held.hero->name, " equips ", held.item->name, "\n");
}

// Unlike equip, it does not check what kind of item it is. The item goes in hand and is also
// remembered as the held one, which later clicks share through BattleClickState.
Status pick(World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    HV_TRY_ASSIGN(const HeldItem held, heldItemOf(world, args, out));
    if (held.item == nullptr) return {};
    world::equipInHand(world, *held.hero, *held.item);
    clicks.heldItem = held.item;
    // Done last, so the rebuild works with the item already in hand.
    if (battle::state::BattleState* battle = runningBattle(world)) battle::buildReachAndAim(*battle, world);
    return writeParts(out, held.hero->name, " picks ", held.item->name, "\n");
}

Status run(ConsoleCommand command, World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    switch (command) {
    case ConsoleCommand::give: return give(world, args, out);
    case ConsoleCommand::godmode:
        world.godmode = !world.godmode;
        return writeParts(out, "godmode ", world.godmode ? "on" : "off", "\n");
    case ConsoleCommand::levelup: return levelUp(world, args, out);
    case ConsoleCommand::exp: return experience(world, args, out);
    case ConsoleCommand::heal: return heal(world, args, out);
    case ConsoleCommand::ammo: return ammo(world, args, out);
    case ConsoleCommand::skills: return skills(world, args, out);
    case ConsoleCommand::hero: return selectHero(world, args, out);
    case ConsoleCommand::items: return items(world, args, out);
    case ConsoleCommand::equip: return equip(world, args, out);
    case ConsoleCommand::pick: return pick(world, clicks, args, out);
    // Reached only when a command of another group is passed in; with asserts disabled it succeeds
    // silently.
    default: assert(false && "not a hero command"); return {};
    }
}

}  // namespace

ConsoleResult runHeroCommand(ConsoleCommand command, World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    // Without a runtime there are no objects to search, so the command succeeds without output.
    // This covers godmode too, which then does not toggle.
    if (!world.runtime) return {};
    return heroResultOf(run(command, world, clicks, args, out));
}

}  // namespace halvren::console
