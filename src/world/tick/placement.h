#pragma once

// Background and world points of a level, and putting actors at named points.

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/level/level_geometry.h"
#include "data/level/scriptlet_file.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// A name with a background point and a facing in radians.
struct NamedPoint {
    std::string_view name;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
};
struct FoundNamedEntry {
    NamedPoint entry;  // all zero when not found
    bool found = false;
};

// The object's background point, from its x, y and z variables.
state::Vec2 screenPosOf(const state::World& world, script::runtime::ScriptObject& object);

// The floor height of the walk cell under a background point, read as a
// signed 16-bit value whether or not the cell is walkable; 0 outside the map.
float walkHeightAt(const data::WalkMap& map, float x, float y);

// The world point of a background point on that walk map's floor.
state::Vec3 walkCellToWorld(const state::World& world, const data::WalkMap& map, float x, float y);

// The world point on the floor of the level's walk map (the second one when
// asked and present); height 0 when the level has no walk map.
state::Vec3 backgroundToWorld(const state::World& world, bool secondLayer, float x, float y);

// The first entry of the name, ASCII case-insensitively with equal lengths.
FoundNamedEntry findNamedEntry(const std::vector<data::ScriptletPoint>& entries, std::string_view name);

// Drops the actor's orders, turn and route, then, when the area has a point
// of that index, stands it there (mode 1: on the second walk map).
void placeActorAtNamedPoint(state::World& world, script::runtime::ScriptObject& actor, std::string_view area,
                            std::int64_t index, std::int32_t mode);

// Puts the party's heroes on the area's points in party order; heroes beyond
// its points stand on its control point. A hero not active in the level
// keeps its place and its point index goes unused.
void placeActorsAtNamedPoints(state::World& world, std::string_view area, std::int32_t mode);

// Drops the actor's orders, turn and route and stands it at the point on
// its own walk map's floor.
void placeActorAtPoint(state::World& world, script::runtime::ScriptObject& actor, const NamedPoint& point);

// Lines up the active actors not placed yet at the view point (x, y): the
// k-th at (x + 280 + 40k, y + 300 + 10k), on the floor, facing 0.8.
void placePartyInView(state::World& world, float x, float y);

// Active animations in state 1 or 2 go to 3, in 0 or 3 to 1.
void resetActiveAnimStates(state::World& world);

// The angle variable takes the angle: truncated into an int variable.
void setAngleValue(script::runtime::ScriptObject& object, float angle);

}  // namespace halvren::world
