#pragma once

#include <cstdint>

#include "base/result.h"

namespace halvren::app {
struct App;
}

namespace halvren::world {

// Reads save slot `slotIndex` (counted from 0) and re-enters the saved level.
Status loadGame(app::App& app, std::uint64_t slotIndex);

}  // namespace halvren::world
