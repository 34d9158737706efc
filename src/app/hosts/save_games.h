#pragma once

// Saving, loading and listing the save slots: the App's parts passed to the world floor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace halvren::app {

struct App;

// Reads slot `slotIndex` (0 to 29), replaces the running game with it and
// enters the saved level's view.
Status loadGame(App& app, std::uint64_t slotIndex);

// The game into the slot of the App's saves folder, with the App's captured
// thumbnail; the slot file's path, none when the slot has no path. The slot
// list is read again after a slot was written.
Result<std::optional<std::string>> saveGameSlot(App& app, std::uint64_t slotIndex, std::string_view saveName);

// The slot list of the play-mode screen state; nothing without one.
void loadSaveSlotList(App& app);

}  // namespace halvren::app
