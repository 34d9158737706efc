#pragma once

// Battle tiles as world points, and objects put on tiles.

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/runtime/object.h"
#include "script/value.h"
#include "world/state/world.h"

namespace halvren::battle {

// The height the level's GridFloor row adds to its battle grid (the first
// row of the level's name, ASCII case-insensitively); 0 without one.
float gridFloorHeight(std::string_view level_name);

// The world point of a tile position (u, v) in tiles from the grid's corner
// (a tile's centre is at + 0.5); none when the level has no battle grid.
std::optional<world::state::Vec3> tilePoint(const world::state::World& world, float u, float v);

// Stands the object on tile (x, y), centred by its footprint (1, 4 or 9
// tiles), facing direction × 45°. Nothing happens without a battle grid.
void placeOnBattleTile(world::state::World& world, script::runtime::ScriptObject& object, float x, float y,
                       float direction);

// A tile given as [x, y] or [x, y, direction], each read as an int; fewer
// than two values change nothing.
void placeFromTileValue(world::state::World& world, script::runtime::ScriptObject& object,
                        const script::ScriptValue* values, std::uint32_t count);

}  // namespace halvren::battle
