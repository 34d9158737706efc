#pragma once

// The screens' answers to the click code: the examine box beside its
// target, the inventory's slots (ui/screens/inventory_screen.h) and the hero panel's
// stat bars.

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
// The hero panel's stat rows: 0 experience of the level's ExpLevel row, 1 hit
// points, 2 the walk range twice, 3 to 5 luck, accuracy and counter attack
// out of the stat_cap Value, 6 and above calmness.
world::StatBar heroStatBar(script::runtime::ScriptObject& hero, std::uint32_t row);

// The entries above, for installSeams.
world::ScreenServices screenHitServices();

}  // namespace halvren::ui
