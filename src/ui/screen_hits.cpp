#include "ui/screen_hits.h"

#include <algorithm>
#include <cmath>

#include "world/screen_point.h"

namespace halvren::ui {

namespace {
constexpr float kExamineRowHeight = 30.0f;
constexpr float kExamineBoxGap = 20.0f;
}  // namespace

world::ActionPopupLayout layoutActionPopup(world::state::World& world, const std::vector<world::ExamineRow>& rows,
                                           script::runtime::ScriptObject& target, float scrollX) {
    const world::state::Vec2 at = world::objectScreenPoint(world, target);
    const float height = kExamineRowHeight * static_cast<float>(rows.size());
    return {std::trunc(at.x - scrollX + kExamineBoxGap), std::max(0.0f, std::trunc(at.y - height / 2.0f))};
}

world::state::InventoryZone inventorySlotAt(world::state::World&, float, float) { return {}; }

world::MenuHit menuItemAt(const world::state::ScreenState&, float, float) { return {}; }

world::MenuActionRecord activateMenuItem(const world::MenuItem& item) {
    world::MenuActionRecord record;
    switch (item.type) {
    case world::MenuItemType::action:
        record.kind = world::MenuRecordKind::action;
        record.action = item.action;
        break;
    case world::MenuItemType::page:
        record.kind = world::MenuRecordKind::page;
        record.page = item.page;
        break;
    case world::MenuItemType::toggle:
        record.kind = world::MenuRecordKind::toggle;
        record.toggle = item.toggle;
        break;
    case world::MenuItemType::label: break;
    }
    return record;
}

world::ScreenServices screenHitServices() { return {&layoutActionPopup, &inventorySlotAt, &menuItemAt, &activateMenuItem}; }

}  // namespace halvren::ui
