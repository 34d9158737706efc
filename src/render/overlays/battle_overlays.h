#pragma once

// The battle's coloured tiles over the background: walk ranges, aim
// candidates, strike zones, the acting enemy's plan, fighter areas and the
// frame round a free tile, all pulsing with one flash level.

#include <SDL3/SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "render/raster/frame_arena.h"
#include "rules/rows/pattern_row.h"

namespace halvren::world::state {
struct LevelView;
struct World;
}  // namespace halvren::world::state

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::render {

// tile_flash_min + (sin x + 1) × (tile_flash_max − tile_flash_min) × 0.5;
// the screens pulse their battle overlays with it too.
float tileFlashLevel(float x);

// The walk-range colours of the selected fighter and of a hovered enemy.
SDL_FColor playerWalkRangeColor();
SDL_FColor enemyWalkRangeColor();

// Where the tiles are drawn: the World's grid and projection, minus the scroll.
struct TileCanvas {
    const world::state::World& world;
    SDL_Renderer* renderer;
    float scrollX, scrollY;
};

// Marks in the mask (one byte per tile, cleared by the caller) every tile a
// fighter of that footprint covers standing on a reached tile (reach not
// below 0 and a number), within the grid.
void markRangeTiles(std::span<std::uint8_t> mask, std::uint32_t width, std::uint32_t height,
                    std::span<const float> reach, std::uint32_t footprint);

// Every tile markRangeTiles marks, each once, in one colour. The mask comes
// from the arena; OutOfMemory without it.
Status drawRangeTiles(const TileCanvas& canvas, const battle::state::BattleState& battle, std::span<const float> reach,
                      std::uint32_t footprint, SDL_FColor colour, raster::FrameArena& arena);

// The tiles a strike with the zone at the aim tile hits: the zone's list for
// the aim's hit index (none past 3), inside the grid and unblocked, in list
// order, at most 128.
inline constexpr std::size_t kMostZoneTiles = 128;
struct ZoneTile {
    std::int64_t x = 0, y = 0;
    bool operator==(const ZoneTile&) const = default;
};
std::size_t zoneTiles(const battle::state::BattleGrid& grid, const rules::PatternRow& zone,
                      const battle::state::AimTile& aim, std::span<ZoneTile, kMostZoneTiles> out);

// zoneTiles of the weapon's attack zone, filled in the effect-range colour.
Status drawEffectRange(const TileCanvas& canvas, const battle::state::BattleState& battle,
                       script::runtime::ScriptObject& weapon, const battle::state::AimTile& aim, float alpha);

// The footprint's tiles of a fighter, inside the grid or not.
Status drawFighterArea(const TileCanvas& canvas, const battle::state::FighterSlot& slot, float alpha);

// The fighter's reach for the hovered enemy's walk range, kept until the
// hover changes or the fighter's tile or budget does; none when the map
// cannot be had.
const std::vector<float>* cachedFighterReach(world::state::LevelView& view, const battle::state::BattleState& battle,
                                             std::uint16_t index);

}  // namespace halvren::render
