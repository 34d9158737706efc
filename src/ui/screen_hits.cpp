#include "ui/screen_hits.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "battle/immunity/fighter_vars.h"
#include "script/runtime/item_places.h"
#include "ui/menu_pages.h"
#include "world/interact/object_vars.h"
#include "world/view/screen_point.h"
#include "world/state/item_kinds.h"

namespace halvren::ui {

namespace {
constexpr float kExamineRowHeight = 30.0f;
constexpr float kExamineBoxGap = 20.0f;
}  // namespace

world::ActionPopupLayout layoutActionPopup(world::state::World& world, const std::vector<world::ExamineRow>& rows,
                                           script::runtime::ScriptObject& target, float scrollX) {
    const world::state::Vec2 at = world::objectAnchorPoint(world, target);
    const float height = kExamineRowHeight * static_cast<float>(rows.size());
    return {std::trunc(at.x - scrollX + kExamineBoxGap), std::max(0.0f, std::trunc(at.y - height / 2.0f))};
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
