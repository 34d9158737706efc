#pragma once

// What the click code asks of the screens: where the examine box lies, the
// inventory zone and the menu item under a point, and a menu item's action.
// The screens' floor installs the entries at start-up.

#include <cstdint>
#include <string_view>
#include <vector>

#include "script/runtime/object.h"
#include "world/interact/menu_actions.h"
#include "world/interact/point_hits.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"
#include "world/state/world.h"

namespace halvren::world {

// The action popup's place: the examine text's wrapped lines, its left x and
// top y, and the height m of the text block above the rows (frame pixels).
struct PopupLayout {
    std::uint64_t lines = 0;
    float x = 0.0f, y = 0.0f, m = 52.0f;
};

// One item of a menu page's table (the tables are built into the program).
enum class MenuItemType : std::uint8_t { action = 0, page = 1, back = 2, volume = 3, toggle = 4, gamma = 5, slot = 6 };
struct MenuItem {
    std::string_view text;      // the label when the UI text table has none for the id
    std::uint64_t value = 0;    // page: the target page; volume: the volume index; slot: the slot
    MenuAction action = MenuAction::none;  // action items only
    MenuItemType type = MenuItemType::action;
    std::int32_t text_id = -2;  // -2: none (slots)
};
struct MenuHit {
    std::uint64_t index = 0;
    const MenuItem* item = nullptr;  // into the page's constant table
    bool found = false;
};

// A hero panel stat row's value and its maximum.
struct StatBar {
    float value = 0.0f;
    float maximum = 0.0f;
};

struct ScreenServices {
    PopupLayout (*layoutActionPopup)(state::World& world, state::PopupPlacement& placement,
                                     const std::vector<ExamineRow>& rows, script::runtime::ScriptObject& target,
                                     float scrollX) = nullptr;
    state::InventoryHit (*inventorySlotAt)(state::World& world, float x, float y) = nullptr;
    MenuHit (*menuItemAt)(const state::ScreenState& screen, float x, float y) = nullptr;
    MenuCommand (*activateMenuItem)(state::ScreenState& screen, const MenuItem& item) = nullptr;
    // --- the stats the pointer acts on ---
    StatBar (*heroStatBar)(script::runtime::ScriptObject& hero, std::uint32_t row) = nullptr;
};

// The item at row + the first row of the screen's current tab, or none.
script::runtime::ScriptObject* inventoryEntryAt(const state::InventoryScreen& screen, state::World& world,
                                                script::runtime::ScriptObject& hero, std::uint32_t row);

ScreenServices& screenServices();
void setScreenServices(const ScreenServices& services);

}  // namespace halvren::world
