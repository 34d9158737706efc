#pragma once

// The battle grid's lines on the ground: the outline of every free tile
// reached from the grid's corner, grown in and faded out one step per World
// tick, drawn as soft strokes of an additive texture.

#include <cstdint>
#include <span>
#include <vector>

#include <SDL3/SDL.h>

#include "app/config/tuning.h"
#include "base/result.h"
#include "data/level/level_geometry.h"
#include "world/state/view/overlay_state.h"

namespace halvren::render {

// The program-wide display state of the lines, owned by the App for the run
// and shared by every view: it survives level changes.
struct GridDisplay {
    std::uint8_t display = 0;  // 0 hidden, 1 showing, 2 hiding
    std::int32_t reveal_speed = 0;  // the animation budget
};

// The grid key: showing becomes hiding, anything else showing; the budget
// starts again from 0.
void toggleGridDisplay(GridDisplay& grid);

// The edges of the free tiles reached breadth-first from the free tile
// nearest the corner (within 141.42 tiles), each side once, all at level 0.
// Empty when no free tile is near enough; OutOfMemory when the search's
// marks cannot be had.
Status buildGridEdges(std::vector<world::state::GridEdge>& edges, const data::GridMap& grid);

// One animation step: the budget grows by 4 up to 80; showing raises the
// edges from the first, hiding lowers them from the last, 0.25 of the
// budget each; a hiding step that changed nothing hides the lines.
void stepGridLines(std::span<world::state::GridEdge> edges, GridDisplay& display);

// An edge's stroke colour at its level: each channel × level / 16, whole, over 255.
SDL_FColor gridEdgeTint(config::TunableColor colour, std::int32_t level);

}  // namespace halvren::render
