/*
 * Maps tile coordinates to world points and stands objects on them. A script value passes from
 * placeFromTileValue to placeOnBattleTile, which takes its point from tilePoint, whose height
 * includes gridFloorHeight.
 */
#include "battle/tile_placement.h"

#include <cmath>

#include "base/text.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"

namespace halvren::battle {

float gridFloorHeight(std::string_view level_name) {
    for (const rules::GridFloorRow& row : rules::extraRows<rules::GridFloorRow>())
        if (text::equalsNoCase(row.level, level_name)) return row.z;
    return 0.0f;
}

std::optional<world::state::Vec3> tilePoint(const world::state::World& world, float u, float v) {
    const data::GridMap& grid = world.geometry.grid;
    if (!grid.present) return std::nullopt;
    // Tiles are scaled to world lengths first, then turned by the grid's rotation in radians; (0,
    // 0) lands on centerX, centerY.
    const float a = u * grid.xSize, b = v * grid.ySize;
    const float c = std::cos(grid.rotation), s = std::sin(grid.rotation);
    return world::state::Vec3{grid.centerX + a * c - b * s, grid.centerY + a * s + b * c,
                              grid.centerZ + gridFloorHeight(world.level_name)};
}

void placeOnBattleTile(world::state::World& world, script::runtime::ScriptObject& object, float x, float y,
                       float direction) {
    // Moves from the tile's corner to the footprint's middle: 4 tiles on (3, 5) centre on (4, 6),
    // the corner they share.
    float half = 0.0f;
    switch (script::runtime::footprintTilesValue(object)) {
        case 1: half = 0.5f; break;
        case 4: half = 1.0f; break;
        case 9: half = 1.5f; break;
        default: break;
    }
    const auto at = tilePoint(world, x + half, y + half);
    // Without a grid, position, angle and the placed mark all stay as they were.
    if (!at) return;
    script::runtime::setPosition(object, {at->x, at->y, at->z});
    // Eighth turns become radians: direction 2 gives about 1.571, a quarter turn.
    if (script::runtime::VarSlot* angle = script::runtime::angleSlot(object))
        script::runtime::setFloatByKind(*angle, direction * 3.1415927f * 0.25f);
    if (object.engine != nullptr) object.engine->placed = 1;
}

void placeFromTileValue(world::state::World& world, script::runtime::ScriptObject& object,
                        const script::ScriptValue* values, std::uint32_t count) {
    if (values == nullptr || count < 2) return;
    const std::int32_t x = script::valueAsInt(values[0]);
    const std::int32_t y = script::valueAsInt(values[1]);
    // A missing third value means direction 0, so the object's angle is still overwritten.
    const std::int32_t direction = count >= 3 ? script::valueAsInt(values[2]) : 0;
    placeOnBattleTile(world, object, static_cast<float>(x), static_cast<float>(y), static_cast<float>(direction));
}

}  // namespace halvren::battle
