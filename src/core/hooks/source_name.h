#pragma once

// The text of a classic source file as the level gives it: the world's
// carried class texts first, then the level's loose override, then its data.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "data/level/data_source.h"
#include "world/state/world.h"

namespace halvren::core {

using SourceNameContext = world::state::SourceNames;

// Shaped as the runtime's read-script hook; `context` is a SourceNameContext.
// A name that could leave the data folder gives no text.
Result<std::optional<std::string>> resolveSourceName(void* context, std::string_view name);

}  // namespace halvren::core
