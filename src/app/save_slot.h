#pragma once

// The save action's writing of a slot, from the App's parts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "base/result.h"

namespace halvren::app {

// The game into the slot of the App's saves folder, with the App's captured
// thumbnail; the slot file's path, none when the slot has no path.
Result<std::optional<std::string>> saveGameSlot(App& app, std::uint64_t slotIndex, std::string_view saveName);

}  // namespace halvren::app
