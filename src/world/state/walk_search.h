#pragma once

// The per-cell entries of a route search's open and closed maps, which the World keeps between searches.

#include <cstdint>

namespace halvren::world::state {

// A search node's index for one cell, or none.
struct PathCellEntry {
    std::uint32_t node = 0;
    std::uint8_t present = 0;
};

}  // namespace halvren::world::state
