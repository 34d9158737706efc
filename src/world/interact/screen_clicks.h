#pragma once

// Clicks through the game's screens: an item used at a point of the level,
// the examine menu, the loot screen, the inventory screen's two buttons and
// the in-game menu.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/interact/screen_services.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"
#include "world/state/world.h"

namespace halvren::world {

// The item on the cursor (or the right button's verb) at a background
// point; answers whether the click was handled.
Result<bool> useItemOnPoint(state::World& world, state::Vec2 point, std::uint8_t verb,
                            script::runtime::ScriptObject*& heldItem);

// A left release while the examine screen is open (frame pixels).
Status clickExamineScreen(state::World& world, state::PopupPlacement& placement, float x, float y, float scrollX);

// A left release while the loot screen is open: its check boxes and its
// take all, take selected and cancel buttons.
void clickLootScreen(state::InventoryScreen& screen, state::World& world, float x, float y, float scrollX);

// One item goes from the container to the user's backpack.
void lootItem(state::World& world, script::runtime::ScriptObject& container, script::runtime::ScriptObject& item,
              std::string_view user);

inline constexpr std::size_t kContainerItemsRoom = 64;
// The items of itm_1 … itm_13, in that order, at most 64.
std::size_t listContainerItems(state::World& world, script::runtime::ScriptObject& container,
                               script::runtime::ScriptObject** out);

// The inventory screen's release: 1 closed by its close button, 2 its
// hero-info button, 0 anything else.
std::int32_t clickInventory(state::InventoryScreen& screen, state::World& world, float x, float y);

// A menu release: the item under the point becomes the page's cursor and is
// activated; its command (empty without a hit or on the credits).
MenuCommand clickMenu(state::ScreenState& screen, float x, float y);

}  // namespace halvren::world
