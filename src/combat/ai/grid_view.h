#pragma once

// What the grid searches and the aim tiles read of the battle grid.

#include <cstddef>
#include <cstdint>

#include "battle/state/battle_state.h"

namespace halvren::combat::ai {

// Tiles row by row; never written through. The occupants are read live, so
// the planner's own writes into the battle's grid show through.
struct GridView {
    const std::uint8_t* blocked = nullptr;     // bit 0: nobody can stand there
    const std::uint16_t* occupants = nullptr;  // a fighter slot, 0xFFFF where free
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    std::size_t tiles() const { return std::size_t(width) * height; }
    bool inside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < std::int64_t(width) && y < std::int64_t(height);
    }
    std::size_t at(std::int64_t x, std::int64_t y) const { return std::size_t(y) * width + std::size_t(x); }
    bool open(std::int64_t x, std::int64_t y) const { return inside(x, y) && (blocked[at(x, y)] & 1u) == 0; }
    std::uint16_t occupant(std::int64_t x, std::int64_t y) const {
        return inside(x, y) ? occupants[at(x, y)] : battle::state::kFreeTile;
    }
    // The n x n block at (x, y) lies in the grid, unblocked, every tile free or the mover's.
    bool blockFits(std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t mover) const;
};

// The battle's grid; a grid whose tile lists are shorter than its size reads as empty.
GridView gridViewOf(const battle::state::BattleGrid& grid);

}  // namespace halvren::combat::ai
