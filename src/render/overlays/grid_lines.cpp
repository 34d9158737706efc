/*
 * Turns the battle map into a list of tile edges, changes each edge's brightness over World ticks
 * and draws the lit ones as additive six-point strokes. drawGridLines is the entry for a frame: it
 * rebuilds the list when the map or battle behind it has changed, otherwise runs stepGridLines for
 * the elapsed ticks, then hands over to drawEdges. List order carries the animation, because
 * buildGridEdges lists edges outward from its start tile and the steps spend their budget along
 * that order.
 */
#include "render/overlays/grid_lines.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "battle/state/battle_state.h"
#include "render/overlays/overlay_common.h"
#include "render/overlays/scene_markers.h"
#include "render/scene/draw_context.h"
#include "render/scene/scene_passes.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

using world::state::GridEdge;
using world::state::GridLineState;

// sqrt(20,000): a start tile must lie nearer the corner than this.
constexpr double kStartReach = 141.4213562373095;
// Bounds the catch-up after a long gap between draws; the speed needs 20 steps to climb from 0 to
// its top.
constexpr std::uint64_t kMostSteps = 200;
constexpr std::int32_t kTopSpeed = 80;
constexpr std::int32_t kSpeedStep = 4;
constexpr float kEdgeCost = 0.25f;
// gridEdgeTint multiplies by 0.0625, one over this value, so the two have to change together.
constexpr std::int32_t kTopLevel = 16;

// What a built edge list depends on. The serials are needed because new cells can land at a freed
// address with the same size; the contents of the cells are not compared.
struct GridKey {
    const void* cells = nullptr;
    std::uint32_t width = 0, height = 0;
    std::uint64_t worldSerial = 0, battleSerial = 0;
};

GridKey keyOf(const world::state::World& world) {
    const data::GridMap& grid = world.geometry.grid;
    GridKey key{grid.cells.data(), grid.width, grid.height, world.serial, 0};
    if (world.battle) key.battleSerial = world.battle->serial;
    return key;
}

bool builtFor(const GridLineState& state, const GridKey& key) {
    return state.built != 0 && state.cells == key.cells && state.width == key.width && state.height == key.height &&
           state.world_serial == key.worldSerial && state.battle_serial == key.battleSerial;
}

Status rebuild(GridLineState& state, const world::state::World& world, const GridKey& key) {
    // The old list goes first; a failed build leaves the empty one until a later frame builds it.
    state = GridLineState{};
    HV_TRY(buildGridEdges(state.edges, world.geometry.grid));
    state.edges.shrink_to_fit();
    state.cells = key.cells;
    state.width = key.width;
    state.height = key.height;
    state.world_serial = key.worldSerial;
    state.battle_serial = key.battleSerial;
    state.built = 1;
    // Counting starts at the build, so ticks from before it are not replayed on the new edges.
    state.tick = world.tick;
    return {};
}

struct GridPoint {
    float u, v;
};

// The stroke's hexagon in grid units, P0 to P5.
std::array<GridPoint, 6> strokeOf(const GridEdge& edge, float w, float k) {
    const float c = edge.column, r = edge.row;
    // Sides 1 and 3 lie on the tile's two row lines, with the tips P0 and P3 on its corners. For
    // column 2, row 5, side 3 and w and k both 0.2, rl is 6: the stroke runs from (2, 6) over
    // (2.2, 5.8) and (2.8, 5.8) to (3, 6) and back through row 6.2.
    if (edge.side == 1 || edge.side == 3) {
        const float rl = edge.side == 1 ? r : r + 1.0f;
        return {{{c, rl}, {c + w, rl - k}, {c + 1.0f - w, rl - k}, {c + 1.0f, rl}, {c + 1.0f - w, rl + k}, {c + w, rl + k}}};
    }
    const float cl = edge.side == 2 ? c + 1.0f : c;
    return {{{cl, r}, {cl + w, r + k}, {cl + w, r + 1.0f - k}, {cl, r + 1.0f}, {cl - w, r + 1.0f - k}, {cl - w, r + k}}};
}

Status drawEdges(const GridLineState& state, const world::state::World& world, DrawContext& context,
                 SDL_Renderer* renderer, const SceneInput& input) {
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    SDL_Texture* texture = cachedTexture3df(context, row != nullptr ? row->grid : std::string_view("combatGrid.3df"));
    if (texture == nullptr) return {};
    if (!SDL_SetTextureBlendMode(texture, overlays::addBlendMode(context))) return overlays::sdlFailed();
    const data::GridMap& grid = world.geometry.grid;
    const float w = config::tunableFloat("grid_width", 0.2f);
    // Rescales the width for the other axis so that strokes are equally thick in world units: with
    // xSize 60, ySize 30 and w 0.2, k is 0.4 and both come to 12.
    const float k = grid.xSize * w / grid.ySize;
    const config::TunableColor colour = config::tunableColor("grid_color", {32, 48, 32});
    constexpr std::array<SDL_FPoint, 6> kTexels{{{0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}}};
    // Two quads sharing the spine P0 to P3, where the texture's middle column lies; its outer
    // columns fall on the long sides.
    constexpr int kIndices[12] = {0, 1, 3, 1, 2, 3, 3, 4, 5, 0, 3, 5};
    for (const GridEdge& edge : state.edges) {
        if (edge.level < 1) continue;
        const SDL_FColor tint = gridEdgeTint(colour, edge.level);
        const std::array<GridPoint, 6> stroke = strokeOf(edge, w, k);
        std::array<SDL_Vertex, 6> vertices{};
        for (std::size_t i = 0; i < stroke.size(); ++i) {
            const world::state::ProjectedPoint p =
                world::state::projectWorldPoint(world.projection, overlays::gridPlanePoint(grid, stroke[i].u, stroke[i].v));
            vertices[i] = SDL_Vertex{{p.x - input.scrollX, p.y - input.scrollY}, tint, kTexels[i]};
        }
        if (!SDL_RenderGeometry(renderer, texture, vertices.data(), 6, kIndices, 12)) return overlays::sdlFailed();
    }
    return {};
}

}  // namespace

SDL_FColor gridEdgeTint(config::TunableColor colour, std::int32_t level) {
    const float step = static_cast<float>(level) * 0.0625f;
    auto channel = [&](std::uint8_t value) { return std::trunc(static_cast<float>(value) * step) / 255.0f; };
    return {channel(colour.red), channel(colour.green), channel(colour.blue), 1.0f};
}

void toggleGridDisplay(GridDisplay& grid) {
    grid.display = grid.display == 1 ? 2 : 1;
    // Edge levels stay as they are, so a toggle in mid-animation carries on from the brightness
    // reached.
    grid.reveal_speed = 0;
}

Status buildGridEdges(std::vector<GridEdge>& edges, const data::GridMap& grid) {
    edges.clear();
    const std::uint32_t width = grid.width, height = grid.height;
    const std::size_t tiles = std::size_t{width} * height;
    // An edge names its tile in bytes; a grid that does not fit them, or lacks cells, has no lines.
    if (width > 256 || height > 256 || grid.cells.size() < tiles) return {};
    auto freeAt = [&](std::int64_t c, std::int64_t r) {
        return c >= 0 && r >= 0 && c < width && r < height && (grid.cells[std::size_t(r) * width + std::size_t(c)] & 1u) == 0;
    };
    double best = kStartReach;
    std::int64_t startC = -1, startR = -1;
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c) {
            if (!freeAt(c, r)) continue;
            const double distance = std::sqrt(double(c) * c + double(r) * r);
            // Only a strictly nearer tile replaces the best, so a tie goes to the lower row: of
            // (4, 3) and (3, 4), both 5 away, the search starts at column 4, row 3.
            if (distance < best) best = distance, startC = c, startR = r;
        }
    if (startC < 0) return {};
    // 0 is unseen, 1 queued, 2 finished with its sides listed.
    std::vector<std::uint8_t> visit;
    std::vector<std::uint32_t> queue;
    try {
        visit.assign(tiles, 0);
        queue.reserve(tiles);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    constexpr std::array<std::array<std::int32_t, 2>, 4> kSides{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
    queue.push_back(static_cast<std::uint32_t>(startR * width + startC));
    visit[queue.back()] = 1;
    try {
        for (std::size_t taken = 0; taken < queue.size(); ++taken) {
            const std::uint32_t at = queue[taken];
            const std::int64_t c = at % width, r = at / width;
            for (std::size_t s = 0; s < kSides.size(); ++s) {
                const std::int64_t nc = c + kSides[s][0], nr = r + kSides[s][1];
                if (freeAt(nc, nr)) {
                    const std::size_t n = std::size_t(nr) * width + std::size_t(nc);
                    if (visit[n] == 0) {
                        visit[n] = 1;
                        queue.push_back(static_cast<std::uint32_t>(n));
                    }
                    // A finished neighbour has already listed the shared side. A 2 by 1 grid of
                    // free tiles thus gives 4 edges and then 3, not 8; sides towards blocked tiles
                    // or the outside are always kept.
                    if (visit[n] == 2) continue;
                }
                edges.push_back({0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(s + 1)});
            }
            visit[at] = 2;
        }
    } catch (const std::bad_alloc&) {
        edges.clear();
        return Error::OutOfMemory;
    }
    return {};
}

void stepGridLines(std::span<GridEdge> edges, GridDisplay& display) {
    if (display.display == 0) return;
    if (display.reveal_speed < kTopSpeed) display.reveal_speed += kSpeedStep;
    float budget = static_cast<float>(display.reveal_speed);
    if (display.display == 1) {
        for (GridEdge& edge : edges) {
            if (edge.level >= kTopLevel) continue;
            // The last quarter is never spent: a budget of 4 raises 15 edges, one of 80 raises
            // 319. Edges already at the top cost nothing, which lets the front move along the
            // list.
            if (budget - kEdgeCost <= 0.0f) return;
            budget -= kEdgeCost;
            ++edge.level;
        }
        return;
    }
    bool changed = false;
    for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
        if (it->level < 1) continue;
        if (budget - kEdgeCost <= 0.0f) break;
        budget -= kEdgeCost;
        --it->level;
        changed = true;
    }
    // After a toggle the budget here is at least 4, enough for the first lit edge, so no change
    // means that every edge is dark.
    if (!changed) display.display = 0;
}

Status drawGridLines(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    if (view.world == nullptr || input.grid == nullptr) return {};
    const world::state::World& world = *view.world;
    GridLineState& state = view.overlays.grid_lines;
    GridDisplay& display = *input.grid;
    const GridKey key = keyOf(world);
    if (!builtFor(state, key)) {
        HV_TRY(rebuild(state, world, key));
    } else {
        const std::uint64_t now = world.tick, before = state.tick;
        // Updated even while the lines are hidden; otherwise the next toggle would replay the
        // hidden time at once.
        state.tick = now;
        if (now > before) {
            const std::uint64_t steps = std::min(now - before, kMostSteps);
            for (std::uint64_t i = 0; i < steps; ++i) stepGridLines(state.edges, display);
        }
    }
    if (display.display == 0 || view.draw_context == nullptr || state.edges.empty()) return {};
    return drawEdges(state, world, *view.draw_context, renderer, input);
}

}  // namespace halvren::render
