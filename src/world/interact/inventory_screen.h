#pragma once

// Opening and closing the inventory screen, and the hero's stance after it.

#include "script/runtime/object.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::world {

// Opens the screen on the party hero the World selects (place 0 without one)
// and remembers the item in its hand.
void openInventoryScreen(state::InventoryScreen& screen, state::World& world);

// Restores its hero's stance, puts a dragged item back in the backpack and closes.
void closeInventoryScreen(state::InventoryScreen& screen, state::World& world);

// The hero's hand stance chosen again from the weapon in hand, and its idle
// animation started (twice when it has none assigned).
void restoreHeroStance(state::World& world, script::runtime::ScriptObject& hero);

}  // namespace halvren::world
