#pragma once

// The play view's state that the clicks, the screens and giving items read
// and write: the item held on the cursor, the modes, the click marker, the
// verb popup, the safe keypad and the inventory screen.

#include <array>
#include <cstdint>
#include <string>

#include "world/state/view/camera_projection.h"
#include "world/state/view/game_ui_state.h"
#include "world/state/effects/popup_texts.h"

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::world::state {

struct World;

// The inventory state above which a stack's give asks how many.
inline constexpr std::int32_t kQuantityPromptState = 4;

struct QuantityPrompt {
    std::uint8_t open = 0;
    script::runtime::ScriptObject* giver = nullptr;
    script::runtime::ScriptObject* receiver = nullptr;
    script::runtime::ScriptObject* item = nullptr;
    std::int32_t maximum = 0;
    std::int32_t value = 0;
};

// Where a walk click landed, shown until the HUD's own timing hides it.
struct ClickMarker {
    Vec3 point;  // world point
    std::uint64_t tick = 0;
    std::uint8_t shown = 0;
    std::uint8_t valid = 0;
};

inline constexpr std::size_t kVerbPopupRows = 3;
inline constexpr float kVerbRowHeight = 14.0f;

struct VerbEntry {
    std::string text;
    std::uint8_t verb = 0;  // 0 to 3
};

// The verbs of an area offered at a click outside play mode.
struct VerbPopup {
    Vec2 point;  // background point
    std::array<VerbEntry, kVerbPopupRows> entries{};
    std::uint8_t count = 0;
    std::uint8_t open = 0;
};

inline constexpr std::size_t kSafeCodeDigits = 8;

// The safe keypad: the code typed so far and the key pressed on mouse-down.
struct SafeScreen {
    std::array<char, kSafeCodeDigits> code{};
    std::uint8_t digits = 0;
    std::int32_t pressed_key = 0;
    std::uint8_t armed = 0;
};

// What lies under a point of the inventory screen; the index is the cell
// (0 to 15), the tab (0 to 2) or the portrait (0 to 4).
inline constexpr std::uint8_t kInventoryNone = 0;
inline constexpr std::uint8_t kInventoryCell = 1;
inline constexpr std::uint8_t kInventoryBackpack = 2;
inline constexpr std::uint8_t kInventoryArmour = 3;
inline constexpr std::uint8_t kInventoryHand = 4;
inline constexpr std::uint8_t kInventoryItemBox = 5;
inline constexpr std::uint8_t kInventoryTab = 6;
inline constexpr std::uint8_t kInventoryPortrait = 7;
inline constexpr std::uint8_t kInventoryLeftButton = 8;   // Exit
inline constexpr std::uint8_t kInventoryRightButton = 9;  // the weapon skills

struct InventoryHit {
    std::uint8_t kind = kInventoryNone;
    std::int32_t index = 0;
    bool operator==(const InventoryHit&) const = default;
};

struct InventoryScreen {
    World* world = nullptr;
    std::uint32_t hero_place = 0;  // in the party
    script::runtime::ScriptObject* dragged = nullptr;
    script::runtime::ScriptObject* hand_item = nullptr;
    InventoryHit pressed;  // on mouse-down
    std::uint16_t loot_mask = 0;  // bit j: the group of itm_<j>
    std::uint8_t open = 0;
    // Per-view fields the opening clears: the hovered slot and the drag's start.
    std::int32_t hovered = -1;
    std::int32_t drag_from = -1;
    // --- the pointer on the screen ---
    std::uint8_t tab = 0;  // 0 weapons and ammunition, 1 medicine and armour, 2 other
    std::uint32_t first_row = 0;  // of the list's 16 rows
    std::uint8_t list_drag = 0;
    script::runtime::ScriptObject* details = nullptr;  // the item the screen describes
    std::uint32_t loot_first_row = 0;  // of the loot screen's list
    std::uint8_t press = 0;  // a left press is held, at press_x, press_y
    float press_x = 0.0f, press_y = 0.0f;
};

// Where the action popup stands for the object it was placed for: it keeps
// its side while that object stays examined.
struct PopupPlacement {
    script::runtime::ScriptObject* object = nullptr;
    float x = 0.0f;
    bool valid = false;
};

struct PlayView {
    std::uint8_t play_screen_up = 0;
    script::runtime::ScriptObject* held_item = nullptr;
    std::int32_t inventory_state = 0;
    QuantityPrompt quantity_prompt;
    // --- clicks and screens ---
    script::runtime::ScriptObject* give_item = nullptr;  // being given
    std::uint8_t push_mode = 0;
    std::uint8_t panel_hidden = 0;
    std::uint8_t attack_mode = 0;
    std::uint8_t interaction_started = 0;
    ClickMarker click_marker;
    VerbPopup verb_popup;
    SafeScreen safe;
    InventoryScreen inventory;
    // The skills panel: the text that names its hero.
    PanelText skills_panel;
    // --- player input ---
    GameUiState game_ui;
    PopupPlacement popup_place;
    // The game view's count of World changes these pointers belong to.
    std::uint64_t world_changes_seen = 0;
};

// Lets go of every object of the World the view's pointers were taken from.
inline void forgetWorldObjects(PlayView& view) {
    view.held_item = nullptr;
    view.give_item = nullptr;
    view.quantity_prompt = QuantityPrompt{};
    view.inventory.dragged = nullptr;
    view.inventory.hand_item = nullptr;
    view.inventory.details = nullptr;
    view.popup_place = PopupPlacement{};
}

}  // namespace halvren::world::state
