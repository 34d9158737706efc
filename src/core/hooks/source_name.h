#pragma once

// The text of a classic source file as the level gives it: the world's
// aliases first, then the level's data, then its loose override.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "data/level/data_source.h"

namespace halvren::core {

struct SourceNameContext {
    const std::unordered_map<std::string, std::string>* aliases = nullptr;
    const data::DataSource* source = nullptr;
};

// Shaped as the runtime's read-script hook; `context` is a SourceNameContext.
// A name that could leave the data folder gives no text.
Result<std::optional<std::string>> resolveSourceName(void* context, std::string_view name);

}  // namespace halvren::core
