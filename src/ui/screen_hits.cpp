#include "ui/screen_hits.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "battle/immunity/fighter_vars.h"
#include "script/runtime/item_places.h"
#include "ui/menu_pages.h"
#include "ui/screens/item_popups.h"
#include "ui/ui_assets.h"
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
    const std::string_view text = bound.shared != nullptr ? examineText(*bound.shared, target) : std::string_view();
    return layoutPopup(bound.font, text, world, placement, target, rows.size(), scrollX);
}

world::state::InventoryZone inventorySlotAt(world::state::World&, float, float) { return {}; }

namespace {

constexpr float kStatCap = 100.0f;

float slotFloat(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

}  // namespace

world::StatBar heroStatBar(script::runtime::ScriptObject& hero, std::uint32_t row) {
    static script::runtime::VarNameCache accuracy, counterAttack;
    switch (row) {
    case 0:
    case 2: return {};
    case 1: return {static_cast<float>(world::hpValue(hero)), static_cast<float>(world::maxHpValue(hero))};
    case 3: return {slotFloat(battle::immunity::luckSlot(hero)), kStatCap};
    case 4: return {slotFloat(script::runtime::cachedObjectVariable(hero, accuracy, "accuracy")), kStatCap};
    case 5: return {slotFloat(script::runtime::cachedObjectVariable(hero, counterAttack, "counter_attack")), kStatCap};
    default: {
        const std::int64_t most = battle::immunity::maxRageValue(hero);
        const std::int64_t rage = battle::immunity::rageValue(hero);
        return {static_cast<float>(rage < 0 || rage > most ? 0 : rage), static_cast<float>(most)};
    }
    }
}

world::ScreenServices screenHitServices() {
    return {&layoutActionPopup, &inventorySlotAt, &menuItemAt, &activateMenuItem, &heroStatBar};
}

}  // namespace halvren::ui
