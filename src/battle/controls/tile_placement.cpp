/*
 * Converts between battle tiles and world points, and sets objects down on tiles. tilePoint
 * scales, rotates and shifts a tile position into the world, and tileUnitsOf undoes those steps in
 * reverse; the other conversions build on this pair. Placement goes through tilePoint and so
 * includes the level's floor height, while picking a tile from the screen uses the grid's bare
 * plane. Without a grid the conversions return nothing and objects stay where they are.
 */
#include "battle/controls/tile_placement.h"

#include <cmath>

#include "base/text.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "world/state/view/camera_projection.h"

namespace halvren::battle {

float gridFloorHeight(std::string_view level_name) {
    for (const rules::GridFloorRow& row : rules::extraRows<rules::GridFloorRow>())
        if (text::equalsNoCase(row.level, level_name)) return row.z;
    return 0.0f;
}

// Despite their names, centerX and centerY are where (0, 0) lands, the grid's corner. With cells 2
// wide, a quarter turn and the corner at (10, 20), u = 1.5 and v = 0 give a = 3 and the point (10,
// 23).
std::optional<world::state::Vec3> tilePoint(const world::state::World& world, float u, float v) {
    const data::GridMap& grid = world.geometry.grid;
    if (!grid.present) return std::nullopt;
    const float a = u * grid.xSize, b = v * grid.ySize;
    const float c = std::cos(grid.rotation), s = std::sin(grid.rotation);
    return world::state::Vec3{grid.centerX + a * c - b * s, grid.centerY + a * s + b * c,
                              grid.centerZ + gridFloorHeight(world.level_name)};
}

std::optional<TileUnits> tileUnitsOf(const data::GridMap& grid, float x, float y) {
    if (!grid.present || !std::isfinite(grid.xSize) || !std::isfinite(grid.ySize) || !(grid.xSize > 0.0f) ||
        !(grid.ySize > 0.0f))
        return std::nullopt;
    // The inverse turn comes before the division, since tilePoint scales before it turns. The
    // point (10, 23) from the example there gives dx = 0, dy = 3 and u = 3 / 2 = 1.5.
    const float dx = x - grid.centerX, dy = y - grid.centerY;
    const float c = std::cos(grid.rotation), s = std::sin(grid.rotation);
    return TileUnits{(dx * c + dy * s) / grid.xSize, (dy * c - dx * s) / grid.ySize};
}

std::optional<std::int64_t> tileIndexOf(float units) {
    // floor() sends -0.25 to -1, where a plain cast would give 0 and take a point outside the
    // corner for the first tile. The range test comes before the cast because converting a float
    // that does not fit is undefined.
    const float f = std::floor(units);
    if (!std::isfinite(f) || std::fabs(f) >= 9.2233720e18f) return std::nullopt;
    return static_cast<std::int64_t>(f);
}

std::optional<TileXY> worldToTile(const data::GridMap& grid, float x, float y) {
    const auto units = tileUnitsOf(grid, x, y);
    if (!units) return std::nullopt;
    const auto column = tileIndexOf(units->u), row = tileIndexOf(units->v);
    if (!column || !row) return std::nullopt;
    return TileXY{*column, *row};
}

bool tileInGrid(const data::GridMap& grid, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < std::int64_t(grid.width) && y < std::int64_t(grid.height);
}

bool tileInGrid(const state::BattleGrid& grid, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < std::int64_t(grid.width) && y < std::int64_t(grid.height);
}

// False does not mean that the tile exists: a tile outside the grid, or one past the end of the
// flags, also counts as not blocked. Flags lie row by row, so on a grid 10 wide tile (3, 2) is
// entry 23.
bool tileBlocked(const state::BattleGrid& grid, std::int64_t x, std::int64_t y) {
    if (!tileInGrid(grid, x, y)) return false;
    const std::size_t at = std::size_t(y) * grid.width + std::size_t(x);
    return at < grid.flags.size() && (grid.flags[at] & state::kTileBlocked) != 0;
}

TileRef tileAtScreenPoint(const world::state::World& world, float x, float y) {
    const data::GridMap& grid = world.geometry.grid;
    if (!grid.present) return {};
    const world::state::CameraProjection& camera = world.projection;
    // The grid's own plane: the floor row's height is not added here.
    const float height = camera.present != 0 ? grid.centerZ - camera.floorOffset / camera.worldScale : grid.centerZ;
    const world::state::Vec3 at = world::state::backgroundToWorldAt(camera, x, y, height);
    const auto units = tileUnitsOf(grid, at.x, at.y);
    if (!units) return {};
    // Taking off half a tile and adding it back changes nothing but float rounding, so a position
    // a hair below 0 can land on tile 0 here where worldToTile gives -1.
    const auto column = tileIndexOf((units->u - 0.5f) + 0.5f), row = tileIndexOf((units->v - 0.5f) + 0.5f);
    // The bounds are checked before the narrowing casts, which would wrap a negative index.
    if (!column || !row || !tileInGrid(grid, *column, *row)) return {};
    return TileRef{static_cast<std::uint32_t>(*column), static_cast<std::uint32_t>(*row), true};
}

std::array<FacingTile, 4> selectedFighterTile(const state::BattleState& battle) {
    std::array<FacingTile, 4> tiles{};
    if (!battle.selection.set || battle.selection.fighter >= battle.fighters.size()) return tiles;
    const state::FighterSlot& slot = battle.fighters[battle.selection.fighter];
    const state::BattleGrid& grid = battle.grid;
    constexpr std::array<std::array<std::int32_t, 2>, 4> kSides{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    for (std::size_t i = 0; i < kSides.size(); ++i) {
        // The sums are made in 64 bits, so a neighbour left of or above the grid becomes -1 and
        // fails the inside test.
        const std::int64_t x = std::int64_t{slot.tileX} + kSides[i][0], y = std::int64_t{slot.tileY} + kSides[i][1];
        const bool inside = x >= 0 && y >= 0 && x < std::int64_t{grid.width} && y < std::int64_t{grid.height};
        const std::size_t at = inside ? static_cast<std::size_t>(y) * grid.width + static_cast<std::size_t>(x) : 0;
        const bool blocked = inside && at < grid.flags.size() && (grid.flags[at] & state::kTileBlocked) != 0;
        // The coordinates are filled in even for an invalid neighbour, so callers must look at
        // valid first.
        tiles[i] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), inside && !blocked};
    }
    return tiles;
}

void moveToTileCentre(world::state::World& world, const state::FighterSlot& slot) {
    if (slot.object == nullptr) return;
    // A slot's footprint is the side of its square, so a footprint of 3 on tile 4 is centred at
    // 5.5.
    const float half = static_cast<float>(slot.footprint) / 2.0f;
    if (const auto at = tilePoint(world, static_cast<float>(slot.tileX) + half, static_cast<float>(slot.tileY) + half))
        script::runtime::setPosition(*slot.object, {at->x, at->y, at->z});
}

std::int32_t modeValue(script::runtime::ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, cell, "mode");
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

void placeOnBattleTile(world::state::World& world, script::runtime::ScriptObject& object, float x, float y,
                       float direction) {
    float half = 0.0f;
    // Here the footprint is a count of tiles, not a side: 4 tiles form a square of side 2, hence a
    // half of 1.0. For other counts the object stands on the tile's corner.
    switch (script::runtime::footprintTilesValue(object)) {
        case 1: half = 0.5f; break;
        case 4: half = 1.0f; break;
        case 9: half = 1.5f; break;
        default: break;
    }
    const auto at = tilePoint(world, x + half, y + half);
    if (!at) return;
    script::runtime::setPosition(object, {at->x, at->y, at->z});
    // The angle is in radians, so direction 2 becomes about 1.571, a quarter turn. An object
    // without an angle slot is still moved.
    if (script::runtime::VarSlot* angle = script::runtime::angleSlot(object))
        script::runtime::setFloatByKind(*angle, direction * 3.1415927f * 0.25f);
    if (object.engine != nullptr) object.engine->placed = 1;
}

void placeFromTileValue(world::state::World& world, script::runtime::ScriptObject& object,
                        const script::ScriptValue* values, std::uint32_t count) {
    if (values == nullptr || count < 2) return;
    const std::int32_t x = script::valueAsInt(values[0]);
    const std::int32_t y = script::valueAsInt(values[1]);
    // The direction is read only when a third value is there, else it is 0; further values are
    // ignored.
    const std::int32_t direction = count >= 3 ? script::valueAsInt(values[2]) : 0;
    placeOnBattleTile(world, object, static_cast<float>(x), static_cast<float>(y), static_cast<float>(direction));
}

}  // namespace halvren::battle
