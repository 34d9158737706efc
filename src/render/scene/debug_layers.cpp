/*
 * Draws the developer's layers straight through the renderer, taking the scroll off background
 * positions; the grid's cells are left to drawTileQuad. The three passes do not depend on each
 * other and keep nothing between calls. They use view.world without testing it, so the caller must
 * have one. The first failed render call ends a pass with an error, and what was drawn before it
 * stays.
 */
#include "render/scene/debug_layers.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "base/log.h"
#include "render/scene/tile_quad.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

constexpr std::size_t kPathPoints = 64;
// One less than the point buffer holds, which leaves room for the repeated first point that closes
// an outline.
constexpr std::size_t kAreaPoints = 63;
constexpr std::size_t kMaxLabel = 127;

Status sdlFailed() {
    logSdlError();
    return Error::Sdl;
}

Status label(SDL_Renderer* renderer, std::string_view text, float x, float y) {
    // A longer name is left out whole, not cut, and that counts as success. The zero-filled buffer
    // also supplies the closing null, which a string_view need not have.
    if (text.size() > kMaxLabel) return {};
    std::array<char, kMaxLabel + 1> line{};
    std::memcpy(line.data(), text.data(), text.size());
    if (!SDL_RenderDebugText(renderer, x, y, line.data())) return sdlFailed();
    return {};
}

// Filled in the draw colour the caller has set. The box reaches 2 pixels to either side of the
// point's own: x = 10 covers 8 to 12.
Status square(SDL_Renderer* renderer, float x, float y) {
    const SDL_FRect box{x - 2.0f, y - 2.0f, 5.0f, 5.0f};
    if (!SDL_RenderFillRect(renderer, &box)) return sdlFailed();
    return {};
}

}  // namespace

Status drawCellLayer(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    const data::GridMap& grid = view.world->geometry.grid;
    for (std::uint32_t row = 0; row < grid.height; ++row) {
        for (std::uint32_t column = 0; column < grid.width; ++column) {
            // Cells are stored row by row: with a width of 40, row 2, column 3 is cell 83. A cell
            // past the end of the stored data counts as not blocked; otherwise bit 0 decides.
            const std::size_t at = std::size_t{row} * grid.width + column;
            const bool blocked = at < grid.cells.size() && (grid.cells[at] & 1u) != 0;
            const SDL_FColor colour = blocked ? SDL_FColor{1.0f, 0.2f, 0.2f, 0.3f} : SDL_FColor{0.2f, 1.0f, 0.3f, 0.25f};
            HV_TRY(drawTileQuad(*view.world, renderer, input.scrollX, input.scrollY, column, row, colour));
        }
    }
    return {};
}

Status drawWalkLayer(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    // The view keeps two of the four texture slots.
    const std::uint32_t slot = (static_cast<std::uint32_t>(view.walk_layer) - 1u) & 3u;
    // Layer 1 gives slot 0 and layer 2 slot 1. Slots 2 and 3 have no texture, and neither does
    // layer 0, which wraps round to slot 3; nothing is drawn for them.
    SDL_Texture* texture = slot == 0 ? view.walk_overlay.get() : slot == 1 ? view.walk2_overlay.get() : nullptr;
    if (texture == nullptr) return {};
    const data::WalkMap& map = view.walk_layer == 1 ? view.world->geometry.walkMap : view.world->geometry.walkMap2;
    // The texture is stretched to 8 pixels a map cell, whatever its own size: a map 100 cells wide
    // covers 800 pixels.
    const SDL_FRect target{-input.scrollX, -input.scrollY, 8.0f * static_cast<float>(map.width),
                           8.0f * static_cast<float>(map.height)};
    if (!SDL_RenderTexture(renderer, texture, nullptr, &target)) return sdlFailed();
    return {};
}

Status drawAreasAndPaths(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    const data::LevelGeometry& geometry = view.world->geometry;
    // One buffer serves both loops and is refilled for each shape, so only its first count points
    // are valid.
    std::array<SDL_FPoint, kPathPoints> points{};
    if (!SDL_SetRenderDrawColor(renderer, 80, 220, 255, 255)) return sdlFailed();
    for (const data::LevelPath& path : geometry.paths) {
        const std::size_t count = std::min(path.points.size(), kPathPoints);
        if (count == 0) continue;
        for (std::size_t i = 0; i < count; ++i)
            points[i] = {path.points[i].x - input.scrollX, path.points[i].y - input.scrollY};
        // A path of one point has no line to draw but still gets its square and name.
        if (count >= 2 && !SDL_RenderLines(renderer, points.data(), static_cast<int>(count))) return sdlFailed();
        for (std::size_t i = 0; i < count; ++i) HV_TRY(square(renderer, points[i].x, points[i].y));
        HV_TRY(label(renderer, path.name, points[0].x + 4.0f, points[0].y - 10.0f));
    }
    if (!SDL_SetRenderDrawColor(renderer, 255, 200, 40, 255)) return sdlFailed();
    for (const data::LevelArea& area : geometry.areas) {
        const std::size_t count = std::min(area.points.size(), kAreaPoints);
        if (count == 0) continue;
        for (std::size_t i = 0; i < count; ++i)
            points[i] = {area.points[i][0] - input.scrollX, area.points[i][1] - input.scrollY};
        // A triangle is so sent as 4 points, which gives its 3 sides.
        points[count] = points[0];
        if (!SDL_RenderLines(renderer, points.data(), static_cast<int>(count + 1))) return sdlFailed();
        HV_TRY(square(renderer, area.controlPoint[0] - input.scrollX, area.controlPoint[1] - input.scrollY));
        HV_TRY(label(renderer, area.name, points[0].x + 2.0f, points[0].y + 2.0f));
    }
    return {};
}

}  // namespace halvren::render
