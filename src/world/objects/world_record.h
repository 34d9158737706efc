#pragma once

// The class texts a level's archives hold, kept in the World for the class loader.

#include <string_view>

#include "base/result.h"
#include "world/state/world.h"

namespace halvren::world {

// Looks for the file in the level archives of the World's data source and
// keeps its text in the World's class texts under that name (a later text
// of the name replaces the earlier): true when found, false when not; the
// source's read error.
Result<bool> fetchLevelClassText(state::World& world, std::string_view fileName);

}  // namespace halvren::world
