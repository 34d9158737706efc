#pragma once

// The screens' answers to the click code: the examine box beside its
// target, the inventory zone, the menu item under a point and its activation.

#include "data/image/bitmap_font.h"
#include "world/interact/screen_services.h"

namespace halvren::ui {

// The action popup's layout with the examine text and font the screens loaded
// (bound by loadScreenResources; none: an empty text block).
world::PopupLayout layoutActionPopup(world::state::World& world, world::state::PopupPlacement& placement,
                                     const std::vector<world::ExamineRow>& rows, script::runtime::ScriptObject& target,
                                     float scrollX);
struct SharedUiAssets;
// Binds the text font and the examine texts the layout reads; none unbinds.
void bindPopupText(const data::BitmapFont* textFont, const SharedUiAssets* shared);
world::state::InventoryZone inventorySlotAt(world::state::World& world, float x, float y);
// Rows 1 hit points, 3 to 5 luck, accuracy and counter attack out of 100,
// 6 and above calmness; the experience and walk rows read 0 until the
// hero panel is drawn.
world::StatBar heroStatBar(script::runtime::ScriptObject& hero, std::uint32_t row);

// The entries above, for installSeams.
world::ScreenServices screenHitServices();

}  // namespace halvren::ui
