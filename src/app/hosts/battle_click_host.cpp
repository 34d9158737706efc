/*
 * Adapts the battle's tile, click and medicine functions to the hooks that the world's clicks
 * call. The hooks receive a World, so clicking and medicine take the battle from it and, when
 * there is none, return plain success or 0.
 */
#include "app/hosts/battle_click_host.h"

#include "battle/controls/battle_clicks.h"
#include "battle/controls/battle_medicine.h"
#include "battle/controls/tile_placement.h"

namespace halvren::app {

namespace {

std::optional<world::BattleTile> tileAtPoint(world::state::World& world, world::state::Vec2 point) {
    const battle::TileRef tile = battle::tileAtScreenPoint(world, point.x, point.y);
    if (!tile.found) return std::nullopt;
    return world::BattleTile{static_cast<std::int32_t>(tile.column), static_cast<std::int32_t>(tile.row)};
}

Status clickTile(world::state::World& world, world::BattleTile tile, bool attackMode) {
    if (world.battle == nullptr) return {};
    return battle::clickBattleTile(*world.battle, world, tile.x, tile.y, attackMode);
}

Result<std::uint8_t> medicine(world::state::World& world, script::runtime::ScriptObject& item, world::BattleTile tile) {
    if (world.battle == nullptr) return std::uint8_t{0};
    HV_TRY_ASSIGN(const battle::MedicineAnswer answer, battle::useMedicine(*world.battle, world, item, tile.x, tile.y));
    return static_cast<std::uint8_t>(answer);
}

// medicine() hands the enum on as a bare byte, so the build must stop if the two sides' numbers
// for a used item ever differ.
static_assert(static_cast<std::uint8_t>(battle::MedicineAnswer::used) == world::kMedicineUsed);

}  // namespace

world::BattleClickHooks battleClickEntries() { return {&tileAtPoint, &clickTile, &medicine}; }

}  // namespace halvren::app
