#pragma once

// What a battle tile holds, as the scripts' tile value.

#include <cstdint>

#include "base/result.h"
#include "script/value.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat {

// A battle tile as the script list [x, y], in the World's allocator.
Result<script::ScriptValue> tileValue(world::state::World& world, std::int32_t x, std::int32_t y);

}  // namespace halvren::combat
