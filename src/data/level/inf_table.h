#pragma once

// .inf tables: numbered texts after a marker.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"

namespace halvren::data {

// Entry number → text, still in Vardun's code page.
using InfTable = std::unordered_map<std::int32_t, std::string>;

// Reads an examine text file (`items.inf`, `activeareas.inf`) whose entries
// begin with `marker` ("ITEM_EXAMINE:" or "AREA_EXAMINE:").
Result<InfTable> readInfTable(std::string_view bytes, std::string_view marker);

}  // namespace halvren::data
