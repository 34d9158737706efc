/*
 * Opens or closes the walk cells whose centres lie inside an area's outline, on one of two grids.
 * Closing clears the walkable bit; opening sets it, then a second pass gives cells that had
 * neither bit nor height a height taken from their walkable neighbours. The setting is also kept
 * in the World as a rule for that area and layer.
 */
#include "world/area_walk.h"

#include <array>
#include <string>
#include <vector>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "world/actor_anim.h"
#include "world/actor_orders.h"
#include "world/area_outline.h"
#include "world/names.h"
#include "world/placement.h"

namespace halvren::world {

namespace {

// Bit 0 of a cell's flags; the other bits are preserved when it is set or cleared.
constexpr std::uint8_t kWalkable = 1;

// The unsigned cell value is read as a signed height, so 65535 means -1.
std::int16_t heightOf(const data::WalkCell& cell) { return static_cast<std::int16_t>(cell.value); }

// The most frequent of the neighbours' heights, the first collected winning
// a tie; 0 when none was collected or one of them is 0.
std::int16_t neighbourHeight(const data::WalkMap& grid, const std::vector<std::uint8_t>& opened, std::uint32_t c,
                             std::uint32_t r) {
    std::array<std::int16_t, 8> heights{};
    std::size_t count = 0;
    static constexpr std::array<std::array<int, 2>, 8> kOffsets{
        {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};
    for (const auto& [dc, dr] : kOffsets) {
        const std::int64_t nc = std::int64_t(c) + dc, nr = std::int64_t(r) + dr;
        if (nc < 0 || nr < 0 || nc >= std::int64_t(grid.width) || nr >= std::int64_t(grid.height)) continue;
        const std::size_t at = std::size_t(nr) * grid.width + std::size_t(nc);
        // Cells opened by this call already carry the walkable bit, so `opened` is needed to keep
        // them from voting with heights that are missing or only just borrowed.
        if ((grid.cells[at].flags & kWalkable) == 0 || opened[at] != 0) continue;
        const std::int16_t h = heightOf(grid.cells[at]);
        if (h == 0) return 0;
        heights[count++] = h;
    }
    std::int16_t best = 0;
    std::size_t bestCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t n = 0;
        for (std::size_t j = 0; j < count; ++j) n += heights[j] == heights[i] ? 1 : 0;
        // The strict comparison keeps the earlier height on a tie: 3, 5, 5, 3 gives 3, as 5 also
        // counts two.
        if (n > bestCount) {
            best = heights[i];
            bestCount = n;
        }
    }
    return best;
}

}  // namespace

Status setAreaWalkable(state::World& world, std::string_view area, bool allowed, std::int32_t layer) {
    // Layer 1 picks the second grid and any other number the first; the rule below stores the
    // number as passed.
    data::WalkMap& grid = layer == 1 ? world.geometry.walkMap2 : world.geometry.walkMap;
    if (!grid.present || world.geometry.areas.empty()) return {};
    const data::LevelArea* found = findAreaOutline(world.geometry.areas, area);
    if (found == nullptr) return {};
    return withMemoryBoundary([&]() -> Status {
        const std::size_t cellCount = std::size_t(grid.width) * grid.height;
        // Guards the cell indexing below. A grid that fails it is left alone, but the rule is
        // still recorded.
        if (grid.width > 0 && grid.height > 0 && grid.cells.size() >= cellCount) {
            std::vector<std::uint8_t> opened;
            std::vector<std::size_t> order;
            if (allowed) opened.assign(cellCount, 0);
            for (std::uint32_t r = 0; r < grid.height; ++r)
                for (std::uint32_t c = 0; c < grid.width; ++c) {
                    // Cells are 8 units wide and tested by their centre: column 2 gives x = 20.
                    const float x = 8.0f * (float(c) + 0.5f), y = 8.0f * (float(r) + 0.5f);
                    if (!pointInPolygon(found->points, x, y)) continue;
                    data::WalkCell& cell = grid.cells[std::size_t(r) * grid.width + c];
                    if (!allowed) {
                        cell.flags = static_cast<std::uint8_t>(cell.flags & ~kWalkable);
                        continue;
                    }
                    // Must be tested before the bit is set below. A cell that was already walkable
                    // keeps its height, even 0.
                    if (cell.value == 0 && (cell.flags & kWalkable) == 0) {
                        opened[std::size_t(r) * grid.width + c] = 1;
                        order.push_back(std::size_t(r) * grid.width + c);
                    }
                    cell.flags = static_cast<std::uint8_t>(cell.flags | kWalkable);
                }
            for (std::size_t at : order) {
                const auto c = static_cast<std::uint32_t>(at % grid.width), r = static_cast<std::uint32_t>(at / grid.width);
                // The order of this pass does not matter, since opened cells never serve as
                // neighbours.
                grid.cells[at].value = static_cast<std::uint16_t>(neighbourHeight(grid, opened, c, r));
            }
        }
        // A rule with the same layer and name, ignoring case, is overwritten in place, so repeated
        // toggling does not grow the list.
        for (state::AreaWalkRule& rule : world.area_walk_rules)
            if (rule.layer == layer && text::equalsNoCase(rule.area, area)) {
                rule.allowed = allowed ? 1 : 0;
                return {};
            }
        world.area_walk_rules.push_back({std::string(area), layer, static_cast<std::uint8_t>(allowed ? 1 : 0)});
        return {};
    });
}

}  // namespace halvren::world
