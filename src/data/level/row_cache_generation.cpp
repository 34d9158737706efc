#include "data/level/row_cache_generation.h"

namespace halvren::data {

namespace {
std::uint64_t generation = 0;  // main thread only
}

std::uint64_t rowCacheGeneration() { return generation; }
void nextRowCacheGeneration() { ++generation; }

}  // namespace halvren::data
