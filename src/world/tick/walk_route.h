#pragma once

// Walk-grid routes: the A* search over a level's walk map and its walk paths' links, and the actor's route it fills.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.h"
#include "data/level/level_geometry.h"
#include "script/runtime/object.h"
#include "world/state/walk_search.h"
#include "world/state/world.h"
#include "world/tick/walk_cells.h"

namespace halvren::world {

// A found route's step in walking order: a cell's centre, or a walk path's
// points (reversed: walked from its destination end).
struct RouteStep {
    enum class Kind : std::uint8_t { cell, path };
    Kind kind = Kind::cell;
    float x = 0.0f, y = 0.0f;  // background point of the cell's centre
    std::uint16_t path = 0;
    std::uint8_t reverse = 0;
    bool operator==(const RouteStep&) const = default;
};

// The search as it is written (a node list and the sorted linked open list)
// or the fast one beside it (a record per cell and the position tree), which
// finds the same routes.
enum class RouteSearchKind : std::uint8_t { sorted_list, fast };

// The route search on its own. Searches from the goal back to the start, so
// the steps run from the start to the goal; none when no route exists. The
// buffers are the World's: grown when too small, else reused as they are.
// Errors: OutOfMemory.
Result<std::optional<std::vector<RouteStep>>> searchRouteSteps(const data::WalkMap& map,
                                                               const std::vector<data::LevelPath>& paths,
                                                               WalkCellPos start, WalkCellPos goal,
                                                               state::PathSearchBuffers& buffers,
                                                               RouteSearchKind kind = RouteSearchKind::fast);

// Sends the actor toward the background point: snaps the goal and its own
// cell to walkable cells, searches, fills its route and starts its walk
// animation. Without a route it stands with a cleared route; not an error.
// Errors: OutOfMemory.
Status findWalkRoute(state::World& world, script::runtime::ScriptObject& actor, state::Vec2 target,
                     RouteSearchKind kind = RouteSearchKind::fast);

// The search's heuristic: sqrt(dx² + dy²) in double precision, truncated.
// The near form gives the same value sooner for |dx| and |dy| up to 2^22.
std::int32_t cellDistance(std::int64_t dx, std::int64_t dy);
std::int32_t nearCellDistance(std::int64_t dx, std::int64_t dy);

// What a route search clears before it searches; the walk animation stays.
void clearRouteForWalk(state::WalkRoute& route);

}  // namespace halvren::world
