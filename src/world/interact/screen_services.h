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

// The examine box's left x and the top of its rows, frame pixels.
struct ActionPopupLayout {
    float left = 0.0f;
    float top = 0.0f;
};

// One item of a menu page's table.
enum class MenuItemType : std::uint8_t { action = 0, page = 1, toggle = 2, label = 3 };
struct MenuItem {
    std::string_view text;
    MenuItemType type = MenuItemType::label;
    MenuAction action = MenuAction::none;
    state::MenuScreen page = state::MenuScreen::none;
    std::uint8_t toggle = 0;
};
struct MenuHit {
    std::int32_t index = -1;
    MenuItem item;
    bool found = false;
};

// What a menu click asks the router to do.
enum class MenuRecordKind : std::uint8_t { none = 0, action = 1, page = 2, toggle = 3 };
struct MenuActionRecord {
    MenuRecordKind kind = MenuRecordKind::none;
    MenuAction action = MenuAction::none;
    state::MenuScreen page = state::MenuScreen::none;
    std::uint8_t toggle = 0;
    bool operator==(const MenuActionRecord&) const = default;
};

// A hero panel stat row's value and its maximum.
struct StatBar {
    float value = 0.0f;
    float maximum = 0.0f;
};

struct ScreenServices {
    ActionPopupLayout (*layoutActionPopup)(state::World& world, const std::vector<ExamineRow>& rows,
                                           script::runtime::ScriptObject& target, float scrollX) = nullptr;
    state::InventoryZone (*inventorySlotAt)(state::World& world, float x, float y) = nullptr;
    MenuHit (*menuItemAt)(const state::ScreenState& screen, float x, float y) = nullptr;
    MenuActionRecord (*activateMenuItem)(const MenuItem& item) = nullptr;
    // --- the stats the pointer acts on ---
    StatBar (*heroStatBar)(script::runtime::ScriptObject& hero, std::uint32_t row) = nullptr;
};

// The item at row + the first row of the screen's current tab, or none.
script::runtime::ScriptObject* inventoryEntryAt(const state::InventoryScreen& screen, state::World& world,
                                                script::runtime::ScriptObject& hero, std::uint32_t row);

ScreenServices& screenServices();
void setScreenServices(const ScreenServices& services);

}  // namespace halvren::world
