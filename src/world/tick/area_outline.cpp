/*
 * Decides whether a point lies inside a level area's outline and looks an outline up by name. The
 * point test truncates coordinates to whole numbers, rejects points outside the bounding box, then
 * counts how many edges cross the point's row to its right. An odd count means inside.
 */
#include "world/tick/area_outline.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "script/value.h"

namespace halvren::world {

bool pointInPolygon(std::span<const std::array<float, 3>> points, float x, float y) {
    const std::size_t n = points.size();
    if (n == 0) return false;
    auto whole = [](float v) { return script::floatAsInt64(v); };
    const std::int64_t px = whole(x), py = whole(y);
    std::int64_t minX = whole(points[0][0]), maxX = minX, minY = whole(points[0][1]), maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, whole(p[0]));
        maxX = std::max(maxX, whole(p[0]));
        minY = std::min(minY, whole(p[1]));
        maxY = std::max(maxY, whole(p[1]));
    }
    if (px < minX || px > maxX || py < minY || py > maxY) return false;
    std::uint64_t crossings = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t ax = whole(points[i][0]), ay = whole(points[i][1]);
        const std::int64_t bx = whole(points[(i + 1) % n][0]), by = whole(points[(i + 1) % n][1]);
        // The point after the edge's end is needed because a vertex on the row is judged at the
        // edge that ends there; the edge starting there fails the strict test below.
        const std::int64_t cy = whole(points[(i + 2) % n][1]);
        if (ay == by) continue;
        if (by == py) {
            // A vertex on the row counts once where the outline passes
            // through it, never where it only touches the row.
            if (bx > px && ((ay < py) != (cy < py))) ++crossings;
            continue;
        }
        if (std::min(ay, by) < py && py < std::max(ay, by)) {
            // Differences in double: coordinates near 2^63 would overflow.
            const double k = (static_cast<double>(bx) - static_cast<double>(ax)) /
                             (static_cast<double>(by) - static_cast<double>(ay));
            const double at = k * static_cast<double>(py) + (static_cast<double>(ax) - k * static_cast<double>(ay));
            const std::int64_t xi = whole(static_cast<float>(at));
            // For x from 0 to 10, px 0 counts only the side at 10, while px 10 counts neither. A
            // vertical edge has an empty half-open span, hence its own case.
            if (xi > px && ((std::min(ax, bx) <= xi && xi < std::max(ax, bx)) || (ax == bx && xi == ax))) ++crossings;
        }
    }
    return crossings % 2 == 1;
}

const data::LevelArea* findAreaOutline(const std::vector<data::LevelArea>& areas, std::string_view name) {
    // The result points into the caller's vector, so it lasts only until that vector changes.
    for (const data::LevelArea& area : areas)
        if (text::equalsNoCase(area.name, name)) return &area;
    return nullptr;
}

}  // namespace halvren::world
