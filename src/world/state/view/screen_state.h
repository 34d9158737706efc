#pragma once

// The play-mode menus' state: the page and its cursors, the load and save
// pages' slot list, the slot being named, the live option values the
// sliders move and the UI sounds waiting for the frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sdl_handles.h"

namespace halvren::world::state {

inline constexpr std::size_t kSaveSlots = 30;
inline constexpr std::size_t kSlotNameBytes = 15;

// The menu pages.
enum class MenuScreen : std::uint8_t {
    main = 0, ingame = 1, load = 2, save = 3, credits = 4, options = 5, sound = 6, graphics = 7,
};
inline constexpr std::size_t kMenuScreens = 8;

// A menu-font glyph as the hit test and the caret measure it.
struct MenuGlyph {
    float width = 0.0f;
    bool present = false;
};

struct ScreenState {
    // Each slot's save name (or current level); empty without a readable file.
    std::array<std::string, kSaveSlots> slot_labels;
    std::array<platform::TextureHandle, kSaveSlots> slot_thumbnails;
    // The last-used slot (the slot file modified last).
    std::size_t newest_slot = 0;
    bool newest_found = false;
    // --- pages ---
    std::uint8_t menu_open = 0;
    MenuScreen menu_screen = MenuScreen::main;
    MenuScreen previous_screen = MenuScreen::main;
    std::uint8_t from_game = 0;  // opened from a running game: back goes to the in-game page
    std::uint8_t save_allowed = 0;
    std::array<std::uint64_t, kMenuScreens> cursors{};
    std::array<std::uint64_t, kMenuScreens> scrolls{};  // the first visible item; load and save only
    // --- the save slot being named ---
    std::uint64_t selected_slot = 0;
    std::uint8_t typing = 0;
    std::string save_name;  // at most kSlotNameBytes, as typed
    // --- sounds ---
    std::string ui_cue;         // a UI sound the next flush plays (taken by it)
    bool menu_clicked = false;  // the cursor moved: the flush plays the menu sound
    // --- sliders ---
    std::int8_t key_hold = 0;          // a held Left (-1) or Right (+1) moves the slider
    std::int8_t arrow_direction = 0;   // a pressed slider arrow
    std::uint8_t options_changed = 0;  // not yet written to options.cfg
    // The live option values (none: the slider or toggle does nothing):
    // the mixer's sfx, music and voice volumes, the gamma, the shadows flag.
    std::array<float*, 3> volumes{};
    float* gamma = nullptr;
    bool* shadows = nullptr;
    // --- credits ---
    std::uint64_t credits_start = 0;   // ms of the tick counter
    std::uint64_t credits_offset = 0;  // ms
    // --- the menu font's measures ---
    std::array<MenuGlyph, 256> menu_glyphs{};
    float missing_glyph_advance = 14.0f;
    // --- the drawing's steps ---
    std::uint64_t menu_clock = 0;  // ms of the clock the menu frames run on, as the last one saw it
    float last_pointer_x = -1.0f, last_pointer_y = -1.0f;
    std::uint64_t step_time = 0;  // ms of the last 33 ms step; 0: not started
    float flash_phase = 0.0f;
    float hover_scroll_timer = 0.0f;
    // The running game's picture, taken when the in-game menu opens.
    platform::TextureHandle thumbnail;
};

}  // namespace halvren::world::state
