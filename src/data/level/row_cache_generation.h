#pragma once

#include <cstdint>

namespace halvren::data {

// The generation of the rule-row caches: every cache built for an older one
// is rebuilt on its next use.
std::uint64_t rowCacheGeneration();
void nextRowCacheGeneration();

}  // namespace halvren::data
