#pragma once

// The play-mode menus' state: the load and save pages' slot list and the
// UI sounds waiting for the frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sdl_handles.h"

namespace halvren::world::state {

inline constexpr std::size_t kSaveSlots = 30;

// The menu pages.
enum class MenuScreen : std::uint8_t { none = 0, main = 1, game = 2, save = 3, load = 4, credits = 5 };

struct ScreenState {
    // Each slot's save name (or current level); empty without a readable file.
    std::array<std::string, kSaveSlots> slot_labels;
    std::array<platform::TextureHandle, kSaveSlots> slot_thumbnails;
    // The slot file modified last.
    std::size_t newest_slot = 0;
    bool newest_found = false;
    // --- menus ---
    std::uint8_t menu_open = 0;
    MenuScreen menu_screen = MenuScreen::none;
    MenuScreen previous_screen = MenuScreen::none;
    std::uint64_t menu_time = 0;  // ms of the clock when the page opened
    std::string save_name;        // as the player typed it on the save page
    std::string ui_cue;           // a UI sound the next frame plays (taken by it)
    // What a page's items were doing; opening the main menu clears it.
    std::int32_t hovered_item = -1, pressed_item = -1;
    std::uint8_t typing = 0;
    // What closing the menu clears.
    std::array<std::uint8_t, 16> open_state{};

    // The menu flagged a click, which the next frame plays.
    bool menu_clicked = false;
    // --- keys and pointer ---
    std::int32_t cursor = -1;          // the current page's selected item; -1: none
    std::int8_t key_hold = 0;          // a held Left (-1) or Right (+1) moves the slider
    std::int8_t arrow_direction = 0;   // a pressed slider arrow
    std::uint8_t options_changed = 0;  // not yet written to options.cfg
    std::uint8_t from_game = 0;        // opened from the game with Escape
    std::uint8_t save_allowed = 0;
};

}  // namespace halvren::world::state
