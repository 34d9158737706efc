#pragma once

// The screens' answers to the click code until the screens are drawn: the
// examine box beside its target, no inventory zone, no menu item.

#include "world/screen_services.h"

namespace halvren::ui {

world::ActionPopupLayout layoutActionPopup(world::state::World& world, const std::vector<world::ExamineRow>& rows,
                                           script::runtime::ScriptObject& target, float scrollX);
world::state::InventoryZone inventorySlotAt(world::state::World& world, float x, float y);
world::MenuHit menuItemAt(const world::state::ScreenState& screen, float x, float y);
world::MenuActionRecord activateMenuItem(const world::MenuItem& item);

// The four entries above, for installSeams.
world::ScreenServices screenHitServices();

}  // namespace halvren::ui
