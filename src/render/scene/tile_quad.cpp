/*
 * Turns one battle tile into four projected corners and draws them as two triangles of a single
 * colour.
 */
#include "render/scene/tile_quad.h"

#include <array>

#include "base/log.h"
#include "battle/controls/tile_placement.h"
#include "world/state/view/projected_point.h"

namespace halvren::render {

Status drawTileQuad(const world::state::World& world, SDL_Renderer* renderer, float offsetX, float offsetY,
                    std::uint32_t column, std::uint32_t row, SDL_FColor colour) {
    const float c = static_cast<float>(column), r = static_cast<float>(row);
    const std::array<std::array<float, 2>, 4> corners{{{c, r}, {c + 1.0f, r}, {c + 1.0f, r + 1.0f}, {c, r + 1.0f}}};
    std::array<SDL_Vertex, 4> vertices{};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto at = battle::tilePoint(world, corners[i][0], corners[i][1]);
        // A corner without a point ends the call as a success before the renderer is touched.
        if (!at) return {};
        const world::state::ProjectedPoint p = world::state::projectWorldPoint(world.projection, *at);
        vertices[i] = SDL_Vertex{{p.x - offsetX, p.y - offsetY}, colour, {0.0f, 0.0f}};
    }
    // The corners run round the tile, so column 3, row 5 gives (3,5), (4,5), (4,6), (3,6), and
    // both triangles share the diagonal from 0 to 2.
    constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    if (!SDL_RenderGeometry(renderer, nullptr, vertices.data(), 4, kIndices, 6)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace halvren::render
