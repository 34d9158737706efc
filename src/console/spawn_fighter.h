#pragma once

// Fighters spawned into a running battle, and the classes generated for them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::console {

// None until the console's spawn comes: nothing is spawned.
Result<script::runtime::ScriptObject*> spawnFighter(world::state::World& world, std::string_view className, std::int32_t x,
                                                    std::int32_t y, std::int32_t side, bool dummy);
// None until the console's spawn comes: no class is generated.
Result<std::optional<std::string>> compileSpawnClass(world::state::World& world, std::string_view className);

}  // namespace halvren::console
