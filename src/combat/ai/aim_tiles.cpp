/*
 * Lists the tiles a weapon zone can be aimed at from one position, writing them to the caller's
 * array. The zone's classicId selects the weapon class, and two classes have their own short scan
 * while the rest walk the zone's steps in order, carrying the stop flag and the second tile's
 * offset from step to step. The BattleGrid overload only wraps its grid in a view.
 */
#include "combat/ai/aim_tiles.h"

#include "battle/rules/weapon_class.h"

namespace halvren::combat::ai {

using battle::state::AimTile;
using battle::state::BattleGrid;


std::size_t listAimTiles(const GridView& grid, const rules::PatternRow& zone, std::int32_t x, std::int32_t y,
                         std::uint16_t mover, bool stopAtFighters, bool secondTiles, AimTile* out, std::size_t capacity) {
    std::size_t count = 0;
    // Once the array is full, further tiles are dropped without a signal, so a result equal to
    // capacity may be a cut list.
    const auto put = [&](std::int64_t tx, std::int64_t ty, std::uint8_t variant, std::uint8_t percent) {
        if (count < capacity)
            out[count++] = AimTile{static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty), variant, percent};
    };
    const rules::WeaponClassKind kind = battle::immunity::lookupWeaponClass(zone.classicId).kind;
    if (kind == rules::WeaponClassKind::satellite) {
        for (std::int64_t r = 0; r < std::int64_t(grid.height) && count < capacity; ++r)
            for (std::int64_t c = 0; c < std::int64_t(grid.width) && count < capacity; ++c)
                if (grid.open(c, r)) put(c, r, 0, 100);
        return count;
    }
    if (kind == rules::WeaponClassKind::time_bomb) {
        const std::int64_t around[4][2] = {{x, y + 1LL}, {x, y - 1LL}, {x + 1LL, y}, {x - 1LL, y}};
        for (const auto& tile : around)
            if (grid.open(tile[0], tile[1]) && grid.occupant(tile[0], tile[1]) == battle::state::kFreeTile)
                put(tile[0], tile[1], 0, 100);
        return count;
    }
    bool stopped = false;
    bool offsetSet = false;
    std::int64_t offsetX = 0, offsetY = 0;
    for (const rules::PatternStep& step : zone.steps) {
        // An x or y step lists no tile. It sets where the second tile lies for the steps after it:
        // x puts it at (tx + 1, ty), y at (tx, ty + 1).
        if (step.kind == rules::PatternStepKind::x || step.kind == rules::PatternStepKind::y) {
            offsetSet = true;
            offsetX = step.kind == rules::PatternStepKind::x ? 1 : 0;
            offsetY = step.kind == rules::PatternStepKind::y ? 1 : 0;
            continue;
        }
        // Only a c step heeds the stop; a step of another kind is tried regardless, which starts a
        // new ray.
        if (step.kind == rules::PatternStepKind::c && stopped) continue;
        const std::int64_t tx = std::int64_t(x) + step.dx, ty = std::int64_t(y) + step.dy;
        if (!grid.open(tx, ty)) {
            stopped = true;
            continue;
        }
        const auto other = [&](std::int64_t ox, std::int64_t oy) {
            const std::uint16_t held = grid.occupant(ox, oy);
            return held != battle::state::kFreeTile && held != mover;
        };
        bool struck = other(tx, ty);
        const std::int64_t sx = tx + offsetX, sy = ty + offsetY;
        // Both tiles of a wide zone must be open, otherwise neither is listed.
        if (zone.wide) {
            if (!grid.open(sx, sy)) {
                stopped = true;
                continue;
            }
            struck = struck || other(sx, sy);
        }
        put(tx, ty, step.group, step.pct);
        if (secondTiles && zone.wide && offsetSet) put(sx, sy, step.group, step.pct);
        // Assigned, not accumulated, so each listed tile decides afresh. The struck tile is
        // already in the list; only the c steps behind it are lost.
        stopped = struck && stopAtFighters;
    }
    return count;
}

std::size_t listAimTiles(const BattleGrid& grid, const rules::PatternRow& zone, std::int32_t x, std::int32_t y,
                         std::uint16_t mover, bool stopAtFighters, bool secondTiles, AimTile* out, std::size_t capacity) {
    return listAimTiles(gridViewOf(grid), zone, x, y, mover, stopAtFighters, secondTiles, out, capacity);
}

}  // namespace halvren::combat::ai
