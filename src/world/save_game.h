#pragma once

// Loads save games into the game view.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "world/game_view.h"

namespace halvren::world {

// Reads save slot `slotIndex` (counted from 0) of the saves folder and
// re-enters the saved level.
Status loadGame(GameView& view, std::string_view savesFolder, std::uint64_t slotIndex);

}  // namespace halvren::world
