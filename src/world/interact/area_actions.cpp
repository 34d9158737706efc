/*
 * Decides what a click on an area or box leads to and carries it out. The classic id of the
 * target's action picks a row of the active rules, and that row's flags steer the rest.
 * runAreaAction tries a level switch first, then a box that opens by itself, then the script hook,
 * and last the object's own function named by the row. opensExamineScreen and containerActionFlag
 * read the same row without running any script.
 */
#include "world/interact/area_actions.h"

#include "base/text.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "world/interact/hook_calls.h"
#include "world/interact/object_vars.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;

namespace {

Status callNoArgs(state::World& world, ScriptObject& object, std::string_view function) {
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, object, function, nullptr, 0));
    return {};
}

// The first name of a box's contents, trimmed; empty when `itm_1` is no string.
std::string_view firstContentName(ScriptObject& box) {
    // Without a comma, find returns npos and the whole string is taken. " key1 , key2" yields
    // "key1".
    std::string_view names = slotText(itm1Slot(box));
    names = names.substr(0, names.find(','));
    while (!names.empty() && (names.front() == ' ' || names.front() == '\t')) names.remove_prefix(1);
    while (!names.empty() && (names.back() == ' ' || names.back() == '\t')) names.remove_suffix(1);
    return names;
}

}  // namespace

const rules::ActionRow* actionRowOf(std::int32_t classicId) {
    // A linear search in row order, so the first of several rows with the same id wins.
    for (const rules::ActionRow& row : rules::activeRules().view<rules::ActionRow>())
        if (row.classicId == classicId) return &row;
    return nullptr;
}

Status callAreaOnExit(state::World& world, ScriptObject* area) {
    if (area == nullptr) return {};
    static script::runtime::TraitHookCache onExit;
    HV_TRY(callHook(world, *area, onExit, "Area.OnExit", nullptr, 0));
    return {};
}

bool opensExamineScreen(const ScriptObject* target) {
    if (target == nullptr) return false;
    // The readers only look; they take the object as the accessor family does.
    ScriptObject& object = const_cast<ScriptObject&>(*target);
    // The tests run in order: a level switch never opens the screen, and a target with no contents
    // does. One with contents opens it unless its action row has autoOpen set, and a missing row
    // counts as not set.
    if (isLevelSwitch(object) > 0) return false;
    if (cntItmValue(object) < 1) return true;
    const rules::ActionRow* row = actionRowOf(actionValue(object));
    return row == nullptr || !row->autoOpen;
}

std::uint8_t containerActionFlag(ScriptObject& object) {
    if (cntItmValue(object) < 1) return 0;
    const rules::ActionRow* row = actionRowOf(actionValue(object));
    return row != nullptr && row->autoOpen ? 1 : 0;
}

std::string formatUseItemKey(std::uint32_t j) { return text::cat("use_item_", j); }

Result<std::uint16_t> acceptedUseItems(state::World& world, ScriptObject* target, ScriptObject* hero) {
    if (target == nullptr) return std::uint16_t{0};
    static script::runtime::TraitHookCache acceptsBit, accepts;
    // A target without the Accepts bit gets an empty mask before any variable is looked up or hook
    // called.
    if (!hostHasBit(*target, acceptsBit, "Accepts")) return std::uint16_t{0};
    // One name cache for each key; the array's size must match the loop's bound.
    static VarNameCache keys[9];
    std::uint16_t mask = 0;
    for (std::uint32_t j = 0; j < 9; ++j) {
        const std::string key = formatUseItemKey(j);
        const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(*target, keys[j], key);
        // A slot that names no existing object leaves its bit clear, so its row stays in the menu.
        if (slot == nullptr || slot->value.kind != script::ValueKind::string) continue;
        ScriptObject* item = script::runtime::objectByName(*world.runtime, slot->value.payload.s);
        if (item == nullptr) continue;
        ScriptValue args[] = {objectValue(item), objectValue(hero)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callHook(world, *target, accepts, "Area.Accepts", args, 2));
        // The bit marks a refusal, not an acceptance. If use_item_0 and use_item_3 are refused,
        // the mask is 1 + 8 = 9.
        if (refused(answer)) mask = static_cast<std::uint16_t>(mask | (1u << j));
    }
    return mask;
}

Status runAreaAction(state::World& world, ScriptObject* target, ScriptObject* hero, std::uint8_t action) {
    if (target == nullptr) return {};
    const std::int32_t id = actionNumber(*target, action);
    const rules::ActionRow* row = actionRowOf(id);
    // A row with onExit set keeps a level switch from leaving at once; its action then runs
    // through the steps below.
    if (isLevelSwitch(*target) > 0 && (row == nullptr || !row->onExit)) {
        HV_TRY(callNoArgs(world, *target, "LevelSwitch"));
        return callAreaOnExit(world, target);
    }
    // With no hero the box is not opened here, and the call falls through to the hook and the
    // named function.
    if (cntItmValue(*target) > 0 && row != nullptr && row->autoOpen && hero != nullptr)
        return openBoxFirstTime(world, *target, *hero);
    if (row == nullptr || row->name.empty()) return {};
    static script::runtime::TraitHookCache onAction;
    ScriptValue args[] = {ScriptValue::ofString(row->name), objectValue(hero)};
    HV_TRY_ASSIGN(const script::runtime::CallResult answer, callHook(world, *target, onAction, "Area.OnAction", args, 2));
    // A hook that handles the action replaces the object's own function; otherwise that function
    // gets the hero's name, or an empty string without a hero.
    if (handled(answer)) return {};
    const ScriptValue name = hero != nullptr ? ScriptValue::ofString(hero->name) : ScriptValue::ofString("");
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, *target, row->name, &name, 1));
    return {};
}

Status openBoxFirstTime(state::World& world, ScriptObject& box, ScriptObject& hero) {
    const std::string_view first = firstContentName(box);
    // The first listed item stands for the whole list: if no object of that name exists yet, the
    // box has not been filled. A box with an empty list skips the filling and the first-open hook.
    if (!first.empty() && script::runtime::objectByName(*world.runtime, first) == nullptr) {
        HV_TRY(callNoArgs(world, box, "post_init_box"));
        static script::runtime::TraitHookCache onFirstOpen;
        ScriptValue args[] = {objectValue(&hero)};
        HV_TRY(callHook(world, box, onFirstOpen, "Item.OnFirstOpen", args, 1));
    }
    // Set after the script calls, so an error in either of them returns with the loot screen's
    // state unchanged.
    world.loot_screen.box = &box;
    world.loot_screen.hero = &hero;
    world.loot_screen.open = 1;
    return {};
}

}  // namespace halvren::world
