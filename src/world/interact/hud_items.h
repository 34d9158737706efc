#pragma once

// What a press on the game screen does with items once the router has
// placed it: the hand button, the quick item list and its scrollbar, the
// hero panel's toggle, and the inventory screen's drags, portraits, tabs
// and amount popup. Each queues the inventory's sounds on the World.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::world {

// The quick item list's box, right and bottom edges excluded.
bool inQuickListBox(float x, float y);

// The hand button: the hand item becomes the item to use (or to give, in
// the list's give mode); in a battle a weapon arms the attack instead.
void useHandItem(state::PlayView& view, state::World& world);
// A double click on a portrait slides the hero panel in or out, towards the
// stats window's open place.
void toggleHeroPanel(state::PlayView& view, state::World& world);
// Opens a hero panel for the hero, sliding towards target x. A closed panel
// starts at the stats window's hidden x; in level-up mode at its hidden
// place, y unused.
void openHeroPanelState(state::HeroPanelState& panel, float targetX, float y, std::string_view hero, bool levelUp,
                        std::int32_t points);
// A panel that slides in slides out; a still one closes at once.
void closeHeroPanelState(state::HeroPanelState& panel);
// The quick list row (its first row already added) is chosen.
void chooseBackpackItem(state::PlayView& view, state::World& world, std::uint32_t row);
// The item goes to the hero's hand, the old hand item to the backpack.
void equipInHand(state::World& world, script::runtime::ScriptObject& hero, script::runtime::ScriptObject& item);
// One row up (step < 0) or down, within the selected hero's backpack.
void scrollBackpackList(state::GameUiState& ui, state::World& world, std::int32_t step);
// Whether the press hit the quick list's scrollbar; the thumb starts a
// drag, a press above or below it moves 16 rows.
bool backpackScrollbarPress(state::GameUiState& ui, state::World& world, float x, float y);

// The quick list row under a frame point, its first row added.
struct ListRow {
    std::uint32_t row = 0;
    bool found = false;
};
ListRow inventoryPortraitAt(const state::GameUiState& ui, float x, float y);

// The amount popup's button under a frame point: minus 0, plus 1, Accept 2,
// Cancel 3, or none (-1); the last one holding the point wins. The clicks
// and the drawing's pressed look both ask it.
inline constexpr std::int32_t kAmountNone = -1;
inline constexpr std::int32_t kAmountMinus = 0;
inline constexpr std::int32_t kAmountPlus = 1;
inline constexpr std::int32_t kAmountAccept = 2;
inline constexpr std::int32_t kAmountCancel = 3;
std::int32_t amountPopupButtonAt(float x, float y);

// A press while the amount popup is open: left clicks its buttons, any other button closes it.
void amountPopupPress(state::PlayView& view, state::World& world, float x, float y, bool left);
void amountPopupClick(state::PlayView& view, state::World& world, float x, float y);
// Clears the popup's fields and queues the weapons-tab sound.
void closeAmountPopup(state::PlayView& view, state::World& world);

void inventoryLeftPress(state::PlayView& view, state::World& world, float x, float y);
void inventoryRightPress(state::PlayView& view, state::World& world, float x, float y);
void pickUpItem(state::InventoryScreen& screen, state::World& world, script::runtime::ScriptObject& item);
void dropOnPortrait(state::PlayView& view, state::World& world, script::runtime::ScriptObject& giver,
                    script::runtime::ScriptObject& item, std::uint32_t index);
void endItemDrag(state::InventoryScreen& screen, state::World& world);

// The stats panel's box while it is shown, right and bottom edges excluded.
bool pointInStatsPanel(const state::PanelText& panel, float x, float y);

}  // namespace halvren::world
