/*
 * Draws the battle's tile highlights over the scene once per call: walk ranges, aim candidates,
 * weapon zones, fighter areas, the enemy's plan and the frame under the pointer.
 * drawBattleOverlays finds the hovered tile and fighter first, updates the hover clock kept in the
 * view, then picks the passes by phase and mode. Ranges are turned into a tile mask in a scratch
 * arena before being filled, and a hovered enemy's reach is cached in the view between frames.
 * Passes are painted in call order, so later ones lie on top, and the first failing one ends the
 * call with its error.
 */
#include "render/overlays/battle_overlays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "app/config/tuning.h"
#include "battle/controls/tile_placement.h"
#include "battle/rules/attack_zone.h"
#include "combat/ai/fighter_facts.h"
#include "combat/ai/grid_view.h"
#include "combat/ai/reach.h"
#include "combat/ai/walk_budget.h"
#include "render/overlays/overlay_common.h"
#include "render/overlays/scene_markers.h"
#include "render/scene/scene_passes.h"
#include "render/scene/tile_quad.h"
#include "script/runtime/trait_calls.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

using battle::state::AimTile;
using battle::state::BattlePhase;
using battle::state::BattleState;
using battle::state::FighterSlot;

constexpr std::uint64_t kEnemyRangeDelay = 16;  // ticks the pointer rests on an enemy before its range shows
constexpr float kReachDiagonal = 1.5f;
// Edges shorter than this are skipped, because drawFreeTileFrame divides by the edge length.
constexpr float kShortestEdge = 0.001f;

const config::TunableKey kPlayerWalk{"cftPlayerWalkRange"};
const config::TunableKey kEnemyWalk{"cftEnemyWalkRange"};
const config::TunableKey kAttackRange{"cftAttackRange"};
const config::TunableKey kEffectRange{"cftEffectRange"};
const config::TunableKey kAiAttackRange{"cftAiAttackRange"};
const config::TunableKey kAiWalkRange{"cftAiWalkRange"};
const config::TunableKey kFighterArea{"cftFighterArea"};
const config::TunableKey kTargetCross{"cftTilePGCross"};
const config::TunableKey kFreeTileFrame{"cftFreeTileFrame"};

// Takes signed 64-bit coordinates so that a neighbour at -1 is tested as such instead of wrapping
// to a huge unsigned value.
bool insideGrid(const battle::state::BattleGrid& grid, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < std::int64_t{grid.width} && y < std::int64_t{grid.height};
}

// Does not test x against the width: in a grid 10 wide, (10, 2) gives index 30, which is tile (0,
// 3). zoneTiles and drawTargetCross therefore call insideGrid first. An index past the flags
// counts as not blocked.
bool blockedTile(const battle::state::BattleGrid& grid, std::int64_t x, std::int64_t y) {
    const std::size_t at = static_cast<std::size_t>(y) * grid.width + static_cast<std::size_t>(x);
    return at < grid.flags.size() && (grid.flags[at] & battle::state::kTileBlocked) != 0;
}

SDL_FColor withAlpha(SDL_FColor colour, float alpha) { return {colour.r, colour.g, colour.b, alpha}; }

// drawTileQuad takes the tile as unsigned: a tile left of or above the
// grid has nowhere to go and is left out.
Status fillTile(const TileCanvas& canvas, std::int64_t column, std::int64_t row, SDL_FColor colour) {
    if (column < 0 || row < 0 || column > INT32_MAX || row > INT32_MAX) return {};
    return drawTileQuad(canvas.world, canvas.renderer, canvas.scrollX, canvas.scrollY, static_cast<std::uint32_t>(column),
                        static_cast<std::uint32_t>(row), colour);
}

// The soft two-pixel line round a tile, its corners raised by the grid floor.
Status drawFreeTileFrame(const TileCanvas& canvas, std::uint32_t column, std::uint32_t row) {
    const float c = static_cast<float>(column), r = static_cast<float>(row);
    const std::array<std::array<float, 2>, 4> corners{{{c, r}, {c + 1.0f, r}, {c + 1.0f, r + 1.0f}, {c, r + 1.0f}}};
    std::array<SDL_FPoint, 4> points{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto at = battle::tilePoint(canvas.world, corners[i][0], corners[i][1]);
        // One corner without a point drops the whole frame, and this is not an error.
        if (!at) return {};
        const world::state::ProjectedPoint p = world::state::projectWorldPoint(canvas.world.projection, *at);
        // Scroll is subtracted to get from projected to renderer coordinates; the pointer lookup
        // in drawBattleOverlays adds it for the opposite direction.
        points[i] = {p.x - canvas.scrollX, p.y - canvas.scrollY};
    }
    const SDL_FColor colour = overlays::tunedColour(kFreeTileFrame, {255, 128, 0}, 1.0f);
    // Each edge is a strip of six vertices, three at either end: outer side, middle, other side.
    // Only the middle ones are opaque, so the line fades out over one pixel to each side.
    constexpr std::array<float, 6> kAlpha{0, 1, 0, 0, 1, 0};
    // Four triangles: the first two cover the strip between one outer side and the middle line,
    // the last two cover the other half.
    constexpr int kIndices[12] = {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const SDL_FPoint a = points[k], b = points[(k + 1) % points.size()];
        const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        // Written as a negated comparison so that a NaN length is skipped as well.
        if (!(length >= kShortestEdge)) continue;
        // u runs along the edge and n is perpendicular to it, both one pixel long. An edge from
        // (0, 0) to (10, 0) has u = (1, 0) and n = (0, 1), so its strip covers y from -1 to 1.
        const float ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
        // Each end is lengthened by half a pixel, here x from -0.5 to 10.5, so that neighbouring
        // edges overlap at the corners.
        const SDL_FPoint a2{a.x - 0.5f * ux, a.y - 0.5f * uy}, b2{b.x + 0.5f * ux, b.y + 0.5f * uy};
        const std::array<SDL_FPoint, 6> at{{{a2.x - nx, a2.y - ny}, a2, {a2.x + nx, a2.y + ny},
                                            {b2.x - nx, b2.y - ny}, b2, {b2.x + nx, b2.y + ny}}};
        std::array<SDL_Vertex, 6> vertices{};
        for (std::size_t i = 0; i < at.size(); ++i) vertices[i] = SDL_Vertex{at[i], withAlpha(colour, kAlpha[i]), {0, 0}};
        if (!SDL_RenderGeometry(canvas.renderer, nullptr, vertices.data(), 6, kIndices, 12)) return overlays::sdlFailed();
    }
    return {};
}

// The hovered fighter: on the hover tile, not gone, not a civilian (side 2),
// not starting unseen and not fully transparent.
std::optional<std::uint16_t> hoveredFighter(const BattleState& battle, const battle::TileRef& tile) {
    if (!tile.found) return std::nullopt;
    const battle::state::BattleGrid& grid = battle.grid;
    if (!insideGrid(grid, tile.column, tile.row)) return std::nullopt;
    const std::size_t at = std::size_t{tile.row} * grid.width + tile.column;
    if (at >= grid.cells.size()) return std::nullopt;
    const std::uint16_t index = grid.cells[at];
    // The cell holds either the free-tile marker or an index into fighters; an index past the list
    // is treated as nobody.
    if (index == battle::state::kFreeTile || index >= battle.fighters.size()) return std::nullopt;
    const FighterSlot& slot = battle.fighters[index];
    if (slot.gone || slot.side == battle::state::kNeutralSide || slot.object == nullptr) return std::nullopt;
    static script::runtime::TraitHookCache startsUnseen;
    const std::uint32_t bit = script::runtime::hookBit(startsUnseen, "StartsUnseen");
    // The method set is stored in 64-bit words, so bit 70 is bit 6 of word 1.
    if (((slot.object->methodSet[bit / 64] >> (bit % 64)) & 1u) != 0) return std::nullopt;
    // A fighter without an engine object has no alpha to test and still counts as hovered.
    if (slot.object->engine != nullptr && slot.object->engine->alpha == 0) return std::nullopt;
    return index;
}

void trackHover(world::state::OverlayHover& hover, world::state::ReachCache& reach, std::optional<std::uint16_t> now,
                std::uint64_t tick) {
    const bool same = now && hover.hovered != 0 && hover.index == *now;
    // True when the pointer enters a fighter, leaves one or moves from one to another, but not
    // while it stays on the same fighter or on none. Each change restarts the clock and drops the
    // cached reach, so the next range is computed afresh.
    if ((now || hover.hovered != 0) && !same) {
        hover.index = now.value_or(0);
        hover.hovered = now ? 1 : 0;
        hover.start = tick;
        reach.index = 0;
        reach.valid = 0;
    }
    // A World whose clock runs behind the hover's start (a new level) starts the count again.
    if (tick < hover.start) hover.start = tick;
    // The correction above also keeps this unsigned subtraction from wrapping. A hover begun at
    // tick 100 has age 16 at tick 116, which is when drawWalkRanges starts to show an enemy's
    // range. Age also grows with nobody hovered, so readers must test hovered first.
    hover.age = tick - hover.start;
}

// Whether the selected fighter's aim candidates are drawn this frame. In the
// player phase it is the player's attack mode, for a fighter that may act.
bool attackRangeShown(const BattleState& battle, bool controls, const FighterSlot* selected, bool attackMode) {
    if (!controls || selected == nullptr) return false;
    // In the counter phase the attack mode is not asked for, and neither a finished turn nor a
    // freeze or sleep hides the candidates.
    if (battle.phase == BattlePhase::counter) return !selected->gone;
    if (selected->gone || selected->done || selected->freezeTurns > 0 || selected->sleepTurns > 0) return false;
    return attackMode;
}

Status drawTargetCross(const TileCanvas& canvas, const BattleState& battle, const FighterSlot& slot, float flash) {
    // The fighter's own tile and its four direct neighbours; those off the grid or blocked are
    // left out by the loop.
    constexpr std::array<std::array<std::int32_t, 2>, 5> kCross{{{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
    const SDL_FColor colour = overlays::tunedColour(kTargetCross, {178, 178, 50}, flash);
    for (const auto& step : kCross) {
        const std::int64_t x = std::int64_t{slot.tileX} + step[0], y = std::int64_t{slot.tileY} + step[1];
        if (!insideGrid(battle.grid, x, y) || blockedTile(battle.grid, x, y)) continue;
        HV_TRY(fillTile(canvas, x, y, colour));
    }
    return {};
}

Status drawWalkRanges(world::state::LevelView& view, const TileCanvas& canvas, const BattleState& battle,
                      const FighterSlot* selected, float flash, raster::FrameArena& arena) {
    // A hovered enemy's range replaces the selected fighter's. If the hover is too young, the
    // fighter is on another side or its reach could not be allocated, the selected fighter's range
    // is drawn instead.
    const world::state::OverlayHover& hover = view.overlays.hover;
    if (hover.hovered != 0 && hover.age >= kEnemyRangeDelay && hover.index < battle.fighters.size()) {
        const FighterSlot& enemy = battle.fighters[hover.index];
        if (enemy.side == battle::state::kEnemySide)
            if (const std::vector<float>* reach = cachedFighterReach(view, battle, hover.index))
                return drawRangeTiles(canvas, battle, *reach, enemy.footprint, withAlpha(enemyWalkRangeColor(), flash), arena);
    }
    if (selected == nullptr) return {};
    return drawRangeTiles(canvas, battle, battle.reachMap, selected->footprint, withAlpha(playerWalkRangeColor(), flash),
                          arena);
}

Status drawAimCandidates(const TileCanvas& canvas, const BattleState& battle, const FighterSlot* selected,
                         const battle::TileRef& hoverTile, float flash) {
    const SDL_FColor colour = overlays::tunedColour(kAttackRange, {210, 76, 76}, 1.0f);
    // The array may be larger than its filled part, so the stored count limits the loop, and the
    // array's size limits the count.
    const std::size_t count = std::min<std::size_t>(battle.aim_candidates.size(), battle.aim_candidate_count);
    for (std::size_t i = 0; i < count; ++i) {
        const AimTile& tile = battle.aim_candidates[i];
        // The tile's percentage scales the flash: 75 percent at a flash of 0.4 gives an alpha of
        // 0.3.
        HV_TRY(fillTile(canvas, tile.x, tile.y, withAlpha(colour, static_cast<float>(tile.percent) * 0.01f * flash)));
    }
    if (!hoverTile.found || selected == nullptr || selected->weapon == nullptr) return {};
    // A second pass, so that the effect range lies over all candidate tiles. It appears only when
    // the pointer is on one of them, and the first match ends the search.
    for (std::size_t i = 0; i < count; ++i) {
        const AimTile& tile = battle.aim_candidates[i];
        if (tile.x == std::int64_t{hoverTile.column} && tile.y == std::int64_t{hoverTile.row})
            return drawEffectRange(canvas, battle, *selected->weapon, tile, flash);
    }
    return {};
}

// The acting enemy's plan while the side runner pauses on it: stage 0 its
// reach, then its attack tiles and area, and from stage 2 the weapon's zone.
Status drawEnemyPlan(const TileCanvas& canvas, const BattleState& battle, float flash, raster::FrameArena& arena) {
    const battle::state::RunnerPause& pause = battle.runner_pause;
    // The pause stores an index, so it is checked against the current list before use.
    if (pause.fighter >= battle.fighters.size()) return {};
    const FighterSlot& acting = battle.fighters[pause.fighter];
    // The plan pulses with the other highlights but stays 0.1 more opaque.
    const float flash2 = flash + 0.1f;
    if (pause.stage == 0)
        return drawRangeTiles(canvas, battle, battle.runnerReach, acting.footprint,
                              overlays::tunedColour(kAiWalkRange, {20, 140, 50}, flash2), arena);
    const SDL_FColor colour = overlays::tunedColour(kAiAttackRange, {210, 76, 76}, flash2);
    const std::size_t count = std::min<std::size_t>(battle.runner_aim_tiles.size(), battle.runner_aim_count);
    for (std::size_t i = 0; i < count; ++i)
        HV_TRY(fillTile(canvas, battle.runner_aim_tiles[i].x, battle.runner_aim_tiles[i].y, colour));
    HV_TRY(drawFighterArea(canvas, acting, flash2));
    if (pause.stage == 2 && battle.current_plan.weapon != nullptr)
        HV_TRY(drawEffectRange(canvas, battle, *battle.current_plan.weapon, battle.current_plan.aim, flash2));
    return {};
}

}  // namespace

// The sine, shifted to 0 to 2 and halved, moves the level between the two tunables. With the
// defaults, x = 0 gives 0.2 + 1 × 0.2 × 0.5 = 0.3, and the extremes are 0.2 and 0.4.
float tileFlashLevel(float x) {
    const float low = config::tunableFloat("tile_flash_min", 0.2f);
    const float high = config::tunableFloat("tile_flash_max", 0.4f);
    return low + (std::sin(x) + 1.0f) * (high - low) * 0.5f;
}

// Alpha is 1 in both walk colours; drawWalkRanges replaces it with the current flash.
SDL_FColor playerWalkRangeColor() { return overlays::tunedColour(kPlayerWalk, {20, 140, 50}, 1.0f); }
SDL_FColor enemyWalkRangeColor() { return overlays::tunedColour(kEnemyWalk, {20, 140, 50}, 1.0f); }

// Each reached tile is an anchor whose footprint extends right and down. With width 5 and
// footprint 2, index 7 is column 2, row 1 and marks 7, 8, 12 and 13. The mask is only ever set, so
// the caller must clear it first.
void markRangeTiles(std::span<std::uint8_t> mask, std::uint32_t width, std::uint32_t height,
                    std::span<const float> reach, std::uint32_t footprint) {
    // The smaller size wins, so neither a short mask nor a short reach is overrun. A zero width
    // gives no tiles, and the loop with its division by width never runs.
    const std::size_t tiles = std::min(mask.size(), std::size_t{width} * height);
    const std::size_t reached = std::min(reach.size(), tiles);
    for (std::size_t at = 0; at < reached; ++at) {
        // A reach that is no number was never reached either.
        if (!(reach[at] >= 0.0f)) continue;
        const std::uint32_t c = static_cast<std::uint32_t>(at % width), r = static_cast<std::uint32_t>(at / width);
        // Stopping at the last row and column matters because an index past the right edge would
        // land at the start of the next row.
        for (std::uint32_t b = 0; b < footprint && r + b < height; ++b)
            for (std::uint32_t a = 0; a < footprint && c + a < width; ++a) {
                const std::size_t marked = std::size_t{r + b} * width + c + a;
                if (marked < tiles) mask[marked] = 1;
            }
    }
}

Status drawRangeTiles(const TileCanvas& canvas, const BattleState& battle, std::span<const float> reach,
                      std::uint32_t footprint, SDL_FColor colour, raster::FrameArena& arena) {
    const std::uint32_t width = battle.grid.width, height = battle.grid.height;
    const std::size_t tiles = std::size_t{width} * height;
    // The mask merges overlapping footprints, so a translucent tile is filled once and does not
    // come out denser than its neighbours. Its memory belongs to the arena and is not freed here.
    std::uint8_t* mask = arena.array<std::uint8_t>(tiles);
    // Null is a failure only when tiles were asked for; an empty grid draws nothing and succeeds.
    if (mask == nullptr && tiles != 0) return Error::OutOfMemory;
    if (tiles == 0) return {};
    std::memset(mask, 0, tiles);
    markRangeTiles({mask, tiles}, width, height, reach, footprint);
    for (std::size_t at = 0; at < tiles; ++at)
        if (mask[at] != 0) HV_TRY(fillTile(canvas, at % width, at / width, colour));
    return {};
}

Status drawEffectRange(const TileCanvas& canvas, const BattleState& battle, script::runtime::ScriptObject& weapon,
                       const AimTile& aim, float alpha) {
    const rules::PatternRow* pattern = battle::immunity::attackZoneValue(weapon);
    // A weapon without a zone pattern simply has no effect range to draw.
    if (pattern == nullptr) return {};
    std::array<ZoneTile, kMostZoneTiles> hit{};
    const std::size_t count = zoneTiles(battle.grid, *pattern, aim, hit);
    const SDL_FColor colour = overlays::tunedColour(kEffectRange, {210, 210, 0}, alpha);
    for (std::size_t i = 0; i < count; ++i) HV_TRY(fillTile(canvas, hit[i].x, hit[i].y, colour));
    return {};
}

// Writes the aimed zone's tiles to out and returns how many are valid; entries beyond that count
// are left untouched. An aim at (4, 6) with offset (-1, 2) gives (3, 8).
std::size_t zoneTiles(const battle::state::BattleGrid& grid, const rules::PatternRow& zone, const AimTile& aim,
                      std::span<ZoneTile, kMostZoneTiles> out) {
    // The variant selects one of the pattern's zones, so a value past the last one yields no tiles
    // instead of reading outside the array.
    if (aim.variant >= rules::patternZoneCount) return 0;
    std::size_t count = 0;
    for (const rules::PatternOffset& offset : zone.zones[aim.variant]) {
        if (count == out.size()) break;
        const std::int64_t x = std::int64_t{aim.x} + offset.dx, y = std::int64_t{aim.y} + offset.dy;
        // Skipped tiles take no slot in out, so the results stay packed from index 0.
        if (!insideGrid(grid, x, y) || blockedTile(grid, x, y)) continue;
        out[count++] = {x, y};
    }
    return count;
}

// The area grows right and down from the fighter's tile, as in markRangeTiles: footprint 2 at (3,
// 4) fills (3, 4), (4, 4), (3, 5) and (4, 5).
Status drawFighterArea(const TileCanvas& canvas, const FighterSlot& slot, float alpha) {
    const SDL_FColor colour = overlays::tunedColour(kFighterArea, {50, 50, 178}, alpha);
    for (std::uint32_t b = 0; b < slot.footprint; ++b)
        for (std::uint32_t i = 0; i < slot.footprint; ++i)
            HV_TRY(fillTile(canvas, std::int64_t{slot.tileX} + i, std::int64_t{slot.tileY} + b, colour));
    return {};
}

// Returns the view's own map, or null for a bad index or failed allocation. The pointer is
// borrowed and its contents change with the next refill, so it should be used at once.
const std::vector<float>* cachedFighterReach(world::state::LevelView& view, const BattleState& battle,
                                             std::uint16_t index) {
    world::state::ReachCache& cache = view.overlays.reach;
    const std::size_t tiles = std::size_t{battle.grid.width} * battle.grid.height;
    if (index >= battle.fighters.size()) return nullptr;
    const FighterSlot slot = battle.fighters[index];
    // A fighter that cannot move this turn gets a budget of zero. The budget is part of the cache
    // key, so a change in walking range leads to a new map.
    const float budget = combat::ai::canMoveThisTurn(slot) ? static_cast<float>(combat::ai::walkRangeThisTurn(slot)) : 0.0f;
    if (cache.map.size() != tiles) {
        // Cleared before the allocation, so a failure cannot leave the old key marked valid beside
        // an empty map.
        cache.valid = 0;
        try {
            // Negative means unreached, which is how markRangeTiles reads the map.
            cache.map.assign(tiles, -1.0f);
        } catch (const std::bad_alloc&) {
            cache.map = {};
            return nullptr;
        }
    } else if (cache.valid != 0 && cache.index == index && cache.tile_x == slot.tileX && cache.tile_y == slot.tileY &&
               cache.budget == budget) {
        // Reused only if fighter, tile and budget all match. Changes elsewhere on the grid are not
        // part of the key; trackHover covers a new hover by clearing valid.
        return &cache.map;
    }
    combat::ai::fillReach(combat::ai::gridViewOf(battle.grid), cache.map, slot.tileX, slot.tileY, slot.footprint, index,
                          budget, kReachDiagonal);
    // The key is stored after the fill so that it describes the map now held.
    cache.index = index;
    cache.valid = 1;
    cache.tile_x = slot.tileX;
    cache.tile_y = slot.tileY;
    cache.budget = budget;
    return &cache.map;
}

Status drawBattleOverlays(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    if (view.world == nullptr || !view.world->battle) return {};
    const world::state::World& world = *view.world;
    const BattleState& battle = *world.battle;
    world::state::OverlayState& state = view.overlays;
    raster::FrameArena& arena = overlays::overlayScratch();
    // Resetting the shared scratch arena ends the life of everything taken from it before, so no
    // mask may be kept from one call to the next.
    arena.reset();
    const TileCanvas canvas{world, renderer, input.scrollX, input.scrollY};
    const std::uint64_t tick = world.tick;
    // 1-4. The flash, the hover tile and fighter, and how long it has been hovered.
    const float flash = tileFlashLevel(config::tunableFloat("tile_flash_speed", 0.15f) * static_cast<float>(tick));
    const battle::TileRef hoverTile = view.hover_suppressed != 0 ? battle::TileRef{}
                                      : battle::tileAtScreenPoint(world, input.pointerX + input.scrollX,
                                                                  input.pointerY + input.scrollY);
    const std::optional<std::uint16_t> hovered = hoveredFighter(battle, hoverTile);
    // Runs in every phase and before any drawing, because drawWalkRanges relies on the hover age
    // and on a reach cache that was cleared for a new fighter.
    trackHover(state.hover, state.reach, hovered, tick);
    // 5-6. The player's controls, the selected fighter and its attack range.
    const bool controls = (battle.phase == BattlePhase::player || battle.phase == BattlePhase::counter) &&
                          !battle.busy() && view.hover_suppressed == 0;
    // The selection is an index too; one that is unset or past the list counts as no selection.
    const FighterSlot* selected = battle.selection.set && battle.selection.fighter < battle.fighters.size()
                                      ? &battle.fighters[battle.selection.fighter]
                                      : nullptr;
    state.attack_range_shown = attackRangeShown(battle, controls, selected, input.attackMode != 0) ? 1 : 0;
    // 7. What the player's controls show.
    if (controls) {
        if (battle.aim_armed) HV_TRY(drawFacingArrows(view, renderer, input));
        if (view.targeting_mode != 0 && selected != nullptr) HV_TRY(drawTargetCross(canvas, battle, *selected, flash));
        // Walk ranges are the resting display: they give way to aim candidates, to an armed aim
        // and to targeting mode.
        if (state.attack_range_shown == 0 && !battle.aim_armed && view.targeting_mode == 0)
            HV_TRY(drawWalkRanges(view, canvas, battle, selected, flash, arena));
        if (state.attack_range_shown != 0) HV_TRY(drawAimCandidates(canvas, battle, selected, hoverTile, flash));
    }
    // 8. The acting enemy's plan, with or without the player's controls.
    if (battle.phase == BattlePhase::enemy && battle.runner_pause.active) HV_TRY(drawEnemyPlan(canvas, battle, flash, arena));
    // 9-10. The hovered fighter's area and the frame round a free tile.
    if (hovered) HV_TRY(drawFighterArea(canvas, battle.fighters[*hovered], flash));
    if (hoverTile.found && !blockedTile(battle.grid, hoverTile.column, hoverTile.row))
        HV_TRY(drawFreeTileFrame(canvas, hoverTile.column, hoverTile.row));
    // 11. The comets round the selected fighter's tile.
    if (controls && selected != nullptr && !selected->gone && view.draw_context != nullptr)
        HV_TRY(drawSelectedTileComets(view, input));
    return {};
}

}  // namespace halvren::render
