#pragma once

// What the battle overlays, the grid lines and the scene markers keep in a
// level view between frames: the hover and its age, the hovered enemy's
// reach, the grid's line edges with their brightness, and the facing-arrow
// texture.

#include <cstdint>
#include <vector>

#include "platform/sdl_handles.h"

namespace halvren::world::state {

// The fighter under the pointer and since when (World ticks).
struct OverlayHover {
    std::uint16_t index = 0;  // its fighter slot
    std::uint8_t hovered = 0;
    std::uint64_t start = 0;
    std::uint64_t age = 0;
};

// One fighter's reach for the hovered enemy's walk range. Besides the slot
// it is keyed by the fighter's tile and budget, so that an enemy that walked
// or whose range changed is filled again.
struct ReachCache {
    std::vector<float> map;  // one per battle tile
    std::uint16_t index = 0;
    std::uint8_t valid = 0;
    std::int32_t tile_x = 0, tile_y = 0;
    float budget = 0.0f;
};

// One stroke of the grid lines: a side of a tile, with its brightness step.
struct GridEdge {
    std::int32_t level = 0;  // 0 to 16
    std::uint8_t column = 0;
    std::uint8_t row = 0;
    std::uint8_t side = 0;  // 1 the row - 1 side, 2 the column + 1 side, 3 the row + 1 side, 4 the column - 1 side
};

// The edges and the grid they were built for: its cell data's address, its
// size and the serials of the World and battle, so that a new grid at a
// reused address is built again.
struct GridLineState {
    std::vector<GridEdge> edges;
    const void* cells = nullptr;
    std::uint32_t width = 0, height = 0;
    std::uint64_t world_serial = 0, battle_serial = 0;
    std::uint8_t built = 0;
    std::uint64_t tick = 0;  // of the last animation step
};

struct OverlayState {
    OverlayHover hover;
    ReachCache reach;
    // The selected fighter's aim candidates are drawn (worked out each frame).
    std::uint8_t attack_range_shown = 0;
    GridLineState grid_lines;
    platform::TextureHandle facing_arrow;
    std::uint8_t facing_arrow_tried = 0;
};

}  // namespace halvren::world::state
