#pragma once

// The play-mode menus' state: the load and save pages' slot list and the
// UI sounds waiting for the frame.

#include <array>
#include <cstddef>
#include <string>

#include "platform/sdl_handles.h"

namespace halvren::world::state {

inline constexpr std::size_t kSaveSlots = 30;

struct ScreenState {
    // Each slot's save name (or current level); empty without a readable file.
    std::array<std::string, kSaveSlots> slot_labels;
    std::array<platform::TextureHandle, kSaveSlots> slot_thumbnails;
    // The slot file modified last.
    std::size_t newest_slot = 0;
    bool newest_found = false;

    // The menu flagged a click; a screen's UI sound waiting for the frame.
    bool menu_clicked = false;
    std::string pending_ui_sound;
};

}  // namespace halvren::world::state
