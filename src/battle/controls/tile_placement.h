#pragma once

// Battle tiles as world points, and objects put on tiles.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "battle/state/battle_state.h"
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

// The tile position (u, v) of a world point, in tiles from the grid's
// corner; none without a grid or when a cell's width or height is not a
// finite number above 0.
struct TileUnits {
    float u = 0.0f, v = 0.0f;
};
std::optional<TileUnits> tileUnitsOf(const data::GridMap& grid, float x, float y);

// floor() of a tile position; none for a number that is not finite or whose
// floor is 2^63 or more away from 0 (such a tile lies outside every grid).
std::optional<std::int64_t> tileIndexOf(float units);

struct TileXY {
    std::int64_t x = 0, y = 0;
};
// The tile a world point lies on, (floor(u), floor(v)); none as above. The
// tile may lie outside the grid.
std::optional<TileXY> worldToTile(const data::GridMap& grid, float x, float y);
bool tileInGrid(const data::GridMap& grid, std::int64_t x, std::int64_t y);
// Whether (x, y) is a tile of the battle's grid, and whether it is one of its
// blocked tiles (never outside the grid).
bool tileInGrid(const state::BattleGrid& grid, std::int64_t x, std::int64_t y);
bool tileBlocked(const state::BattleGrid& grid, std::int64_t x, std::int64_t y);

// The tile under a background point: through the camera onto the grid's
// own plane at its corner's height (no floor row), or the isometric inverse.
struct TileRef {
    std::uint32_t column = 0, row = 0;
    bool found = false;
};
TileRef tileAtScreenPoint(const world::state::World& world, float x, float y);

// The selected fighter's four straight neighbours, north (y - 1), east,
// south, west; a tile is valid inside the battle grid and not blocked. All
// invalid without a selection.
struct FacingTile {
    std::int32_t x = 0, y = 0;
    bool valid = false;
};
std::array<FacingTile, 4> selectedFighterTile(const state::BattleState& battle);

// Puts the fighter at its footprint's centre, on the floor height.
void moveToTileCentre(world::state::World& world, const state::FighterSlot& slot);

// The object's `mode` read as an int; 0 without one.
std::int32_t modeValue(script::runtime::ScriptObject& object);

// The index of the first entry whose name equals the name ASCII
// case-insensitively.
template <class Entries, class NameOf>
std::optional<std::size_t> findNamedIndex(const Entries& entries, std::string_view name, NameOf nameOf) {
    std::size_t index = 0;
    for (const auto& entry : entries) {
        if (text::equalsNoCase(nameOf(entry), name)) return index;
        ++index;
    }
    return std::nullopt;
}

// Stands the object on tile (x, y), centred by its footprint (1, 4 or 9
// tiles), facing direction × 45°. Nothing happens without a battle grid.
void placeOnBattleTile(world::state::World& world, script::runtime::ScriptObject& object, float x, float y,
                       float direction);

// A tile given as [x, y] or [x, y, direction], each read as an int; fewer
// than two values change nothing.
void placeFromTileValue(world::state::World& world, script::runtime::ScriptObject& object,
                        const script::ScriptValue* values, std::uint32_t count);

}  // namespace halvren::battle
