#pragma once

// Loading save games and listing the save slots: the App's parts passed to the world floor.

#include <cstdint>

#include "base/result.h"

namespace halvren::app {

struct App;

// Reads slot `slotIndex` (0 to 29), replaces the running game with it and
// enters the saved level's view.
Status loadGame(App& app, std::uint64_t slotIndex);

// The slot list of the play-mode screen state; nothing without one.
void loadSaveSlotList(App& app);

}  // namespace halvren::app
