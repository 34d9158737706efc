#include "world/tick/area_walk.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/value.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/area_outline.h"
#include "world/objects/names.h"
#include "world/tick/placement.h"

namespace halvren::world {

namespace {

constexpr std::uint8_t kWalkable = 1;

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
        if (n > bestCount) {
            best = heights[i];
            bestCount = n;
        }
    }
    return best;
}

// The area's outline with its corners already truncated to whole numbers,
// as pointInPolygon reads them.
struct WholeOutline {
    std::vector<std::int64_t> x, y;
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

WholeOutline wholeOutline(const std::vector<std::array<float, 3>>& points) {
    WholeOutline out;
    out.x.reserve(points.size());
    out.y.reserve(points.size());
    for (const auto& p : points) {
        out.x.push_back(script::floatAsInt64(p[0]));
        out.y.push_back(script::floatAsInt64(p[1]));
    }
    if (!points.empty()) {
        out.minX = *std::min_element(out.x.begin(), out.x.end());
        out.maxX = *std::max_element(out.x.begin(), out.x.end());
        out.minY = *std::min_element(out.y.begin(), out.y.end());
        out.maxY = *std::max_element(out.y.begin(), out.y.end());
    }
    return out;
}

// The x positions where the outline crosses the row at y, by the crossing
// rule of pointInPolygon: a point of the row is inside when an odd number of
// them lie to its right.
void rowCrossings(const WholeOutline& outline, std::int64_t py, std::vector<std::int64_t>& out) {
    out.clear();
    const std::size_t n = outline.x.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t ax = outline.x[i], ay = outline.y[i];
        const std::int64_t bx = outline.x[(i + 1) % n], by = outline.y[(i + 1) % n];
        const std::int64_t cy = outline.y[(i + 2) % n];
        if (ay == by) continue;
        if (by == py) {
            if ((ay < py) != (cy < py)) out.push_back(bx);
            continue;
        }
        if (std::min(ay, by) < py && py < std::max(ay, by)) {
            const double k = (static_cast<double>(bx) - static_cast<double>(ax)) /
                             (static_cast<double>(by) - static_cast<double>(ay));
            const double at = k * static_cast<double>(py) + (static_cast<double>(ax) - k * static_cast<double>(ay));
            const std::int64_t xi = script::floatAsInt64(static_cast<float>(at));
            if ((std::min(ax, bx) <= xi && xi < std::max(ax, bx)) || (ax == bx && xi == ax)) out.push_back(xi);
        }
    }
    std::sort(out.begin(), out.end());
}

// The whole background coordinate of the centre of cell i of 8 pixels.
std::int64_t cellCentre(std::uint32_t i) { return script::floatAsInt64(8.0f * (float(i) + 0.5f)); }

// The first cell in [0, count] whose centre lies above v (the centres only
// grow with the index, also where floats round).
std::uint32_t firstCellAbove(std::int64_t v, std::uint32_t count) {
    std::uint32_t lo = 0, hi = count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (cellCentre(mid) > v) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// Calls visit(c, r) for every cell whose centre pointInPolygon finds inside
// the outline, row by row and left to right: per row the outline's crossings
// are found once and the cells between them filled.
template <class Visit>
void forCellsInOutline(const WholeOutline& outline, std::uint32_t width, std::uint32_t height, Visit&& visit) {
    if (outline.x.empty()) return;
    std::vector<std::int64_t> crossings;
    // Rows with a centre in [minY, maxY], columns likewise in [minX, maxX]
    // (a whole coordinate stays above the least int64, so minY - 1 is safe).
    const std::uint32_t r0 = firstCellAbove(outline.minY - 1, height), r1 = firstCellAbove(outline.maxY, height);
    const std::uint32_t c0 = firstCellAbove(outline.minX - 1, width), c1 = firstCellAbove(outline.maxX, width);
    for (std::uint32_t r = r0; r < r1; ++r) {
        rowCrossings(outline, cellCentre(r), crossings);
        // Between crossings k-1 and k (of m, ascending) a point has m - k
        // crossings to its right, counting those equal to it as not right.
        const std::size_t m = crossings.size();
        for (std::size_t k = 0; k < m; ++k) {
            if ((m - k) % 2 == 0) continue;
            // Cells whose centre v has crossings[k-1] <= v < crossings[k].
            std::uint32_t from = k == 0 ? c0 : std::max(c0, firstCellAbove(crossings[k - 1] - 1, width));
            const std::uint32_t to = std::min(c1, firstCellAbove(crossings[k] - 1, width));
            for (; from < to; ++from) visit(from, r);
        }
    }
}

}  // namespace

Status setAreaWalkable(state::World& world, std::string_view area, bool allowed, std::int32_t layer) {
    data::WalkMap& grid = layer == 1 ? world.geometry.walkMap2 : world.geometry.walkMap;
    if (!grid.present || world.geometry.areas.empty()) return {};
    const data::LevelArea* found = findAreaOutline(world.geometry.areas, area);
    if (found == nullptr) return {};
    return withMemoryBoundary([&]() -> Status {
        const std::size_t cellCount = std::size_t(grid.width) * grid.height;
        if (grid.width > 0 && grid.height > 0 && grid.cells.size() >= cellCount) {
            std::vector<std::uint8_t> opened;
            std::vector<std::size_t> order;
            if (allowed) opened.assign(cellCount, 0);
            forCellsInOutline(wholeOutline(found->points), grid.width, grid.height, [&](std::uint32_t c, std::uint32_t r) {
                const std::size_t at = std::size_t(r) * grid.width + c;
                data::WalkCell& cell = grid.cells[at];
                if (!allowed) {
                    cell.flags = static_cast<std::uint8_t>(cell.flags & ~kWalkable);
                    return;
                }
                if (cell.value == 0 && (cell.flags & kWalkable) == 0) {
                    opened[at] = 1;
                    order.push_back(at);
                }
                cell.flags = static_cast<std::uint8_t>(cell.flags | kWalkable);
            });
            for (std::size_t at : order) {
                const auto c = static_cast<std::uint32_t>(at % grid.width), r = static_cast<std::uint32_t>(at / grid.width);
                grid.cells[at].value = static_cast<std::uint16_t>(neighbourHeight(grid, opened, c, r));
            }
        }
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
