/*
 * Gives the click code its answers about screen geometry and hero statistics. The popup layout
 * needs a font and the examine texts, which its callers do not pass, so bindPopupText stores them
 * in one shared record and layoutActionPopup reads it on each call. The stat bars need no binding:
 * they read the hero's script variables and the active rules directly. screenHitServices gathers
 * these functions, with the inventory's and the menu's, into one table of function pointers.
 */
#include "ui/screen_hits.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "core/item_queries.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "battle/immunity/fighter_vars.h"
#include "script/runtime/item_places.h"
#include "ui/menu_pages.h"
#include "ui/screens/item_popups.h"
#include "ui/ui_assets.h"
#include "ui/screens/inventory_screen.h"
#include "world/interact/object_vars.h"
#include "world/view/screen_point.h"
#include "world/state/item_kinds.h"

namespace halvren::ui {

namespace {

// What the popup's layout measures with: the item screens' text font and the
// examine texts, bound by the screens' loading.
struct PopupText {
    const data::BitmapFont* font = nullptr;
    const SharedUiAssets* shared = nullptr;
};
// The record holds borrowed pointers, so whoever releases the font or the texts must unbind first.
PopupText& popupText() {
    static PopupText text;
    return text;
}

}  // namespace

void bindPopupText(const data::BitmapFont* textFont, const SharedUiAssets* shared) { popupText() = {textFont, shared}; }

world::PopupLayout layoutActionPopup(world::state::World& world, world::state::PopupPlacement& placement,
                                     const std::vector<world::ExamineRow>& rows, script::runtime::ScriptObject& target,
                                     float scrollX) {
    const PopupText& bound = popupText();
    // While nothing is bound the text is an empty view and the font passed on is null.
    const std::string_view text = bound.shared != nullptr ? examineText(*bound.shared, target) : std::string_view();
    return layoutPopup(bound.font, text, world, placement, target, rows.size(), scrollX);
}


namespace {

// The first stat_cap Value row of the active rules, else 100.
float statCap() { return static_cast<float>(rules::ruleValue(rules::ValueKey::stat_cap, 100)); }

// The experience of the first ExpLevel row of the hero's level; 0 without one.
float levelExperience(script::runtime::ScriptObject& hero) {
    const std::int32_t level = core::levelValue(hero);
    for (const rules::ExpLevelRow& row : rules::activeRules().view<rules::ExpLevelRow>())
        if (row.level == level) return static_cast<float>(row.exp);
    return 0.0f;
}

// A hero without the variable has a null slot, which reads as 0.
float slotFloat(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

}  // namespace

world::StatBar heroStatBar(script::runtime::ScriptObject& hero, std::uint32_t row) {
    // Static, so both caches outlive the call and serve every hero; each must stay paired with its
    // one variable name.
    static script::runtime::VarNameCache accuracy, counterAttack;
    switch (row) {
    case 0: return {static_cast<float>(core::intVariableByName(hero, "experience")), levelExperience(hero)};
    case 1: return {static_cast<float>(world::hpValue(hero)), static_cast<float>(world::maxHpValue(hero))};
    case 2: {
        const auto walk = static_cast<float>(core::walkRangeValue(hero));
        return {walk, walk};
    }
    case 3: return {slotFloat(battle::immunity::luckSlot(hero)), statCap()};
    case 4: return {slotFloat(script::runtime::cachedObjectVariable(hero, accuracy, "accuracy")), statCap()};
    case 5: return {slotFloat(script::runtime::cachedObjectVariable(hero, counterAttack, "counter_attack")), statCap()};
    default: {
        const std::int64_t most = battle::immunity::maxRageValue(hero);
        const std::int64_t rage = battle::immunity::rageValue(hero);
        // Rage outside 0 to the maximum shows as 0 and is not clamped: with a maximum of 100, a
        // rage of 100 fills the bar and 120 empties it.
        return {static_cast<float>(rage < 0 || rage > most ? 0 : rage), static_cast<float>(most)};
    }
    }
}

world::ScreenServices screenHitServices() {
    // The initialisers are positional, so their order must follow the fields of
    // world::ScreenServices.
    return {&layoutActionPopup, &inventorySlotAt, &menuItemAt, &activateMenuItem, &heroStatBar};
}

}  // namespace halvren::ui
