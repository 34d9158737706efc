// The battle grid's path distance over small drawn grids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "combat/ai/reach.h"

namespace halvren::combat::ai {
namespace {

using battle::state::BattleGrid;
using battle::state::kFreeTile;

// Rows of '.' free, '#' blocked and digits (the slot standing there).
BattleGrid drawn(const std::vector<std::string>& rows) {
    BattleGrid grid;
    grid.width = static_cast<std::uint32_t>(rows[0].size());
    grid.height = static_cast<std::uint32_t>(rows.size());
    for (const std::string& row : rows)
        for (char c : row) {
            grid.flags.push_back(c == '#' ? 1 : 0);
            grid.cells.push_back(c >= '0' && c <= '9' ? static_cast<std::uint16_t>(c - '0') : kFreeTile);
        }
    return grid;
}

struct Search {
    explicit Search(const BattleGrid& grid, std::size_t queueRoom = 0)
        : view(gridViewOf(grid)),
          queue(queueRoom != 0 ? queueRoom : view.tiles() * 8 + 1),
          done(view.tiles()),
          cache(view.tiles(), distanceUnknown()) {}
    double from(std::uint32_t footprint, std::int32_t tx, std::int32_t ty, std::int32_t sx, std::int32_t sy) {
        return pathDistance(view, footprint, queue, done, cache, tx, ty, sx, sy);
    }
    GridView view;
    std::vector<PathQueueEntry> queue;
    std::vector<std::uint8_t> done;
    std::vector<float> cache;
};

TEST(PathDistance, StepOrderDistancesFootprintsAndWalls) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::uint32_t footprint;
        std::int32_t tx, ty, sx, sy;
        double distance;
    };
    const std::vector<std::string> open = {"......", "......", "......", "......", "......"};
    const Case cases[] = {
        {"next to the block", open, 1, 3, 2, 2, 2, 0.0},
        {"under the block", open, 2, 3, 3, 2, 2, 0.0},
        {"diagonally next", open, 1, 1, 1, 2, 2, 0.0},
        {"two straight steps", open, 1, 5, 2, 2, 2, 2.0},
        // Two diagonal steps are found before any three-step path.
        {"two diagonals", open, 1, 4, 3, 1, 0, 3.0},
        // A 2 x 2 block touches the target from one tile further away.
        {"a wide block", open, 2, 5, 2, 1, 2, 2.0},
        // Footprint 0: the target within x - 1 .. x and y - 1 .. y only.
        {"no footprint, target behind", open, 0, 1, 2, 2, 2, 0.0},
        {"no footprint, target ahead", open, 0, 3, 2, 2, 2, 1.0},
        // Blocked tiles stop a block but not a footprint of 0; diagonal steps cost 1.5.
        {"around a wall", {"..#...", "..#...", "..#...", "......"}, 1, 4, 0, 0, 0, 6.5},
        {"no footprint, through the wall", {"..#...", "..#...", "..#...", "......"}, 0, 4, 0, 0, 0, 4.0},
        // Another fighter takes its tiles; so does the walker's own index.
        {"past a fighter", {"......", "..3...", "..3...", "..3..."}, 1, 5, 2, 0, 2, 5.5},
        {"its own index is taken", {"0.....", "00....", "......"}, 1, 5, 0, 0, 0, 4.0},
        {"enclosed", {"......", "..###.", "..#.#.", "..###."}, 1, 3, 2, 0, 0, -1.0},
        {"outside the grid", open, 1, 3, 2, 6, 2, -1.0},
        {"a negative start", open, 1, 3, 2, -1, 2, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BattleGrid grid = drawn(c.rows);
        Search search(grid);
        EXPECT_DOUBLE_EQ(search.from(c.footprint, c.tx, c.ty, c.sx, c.sy), c.distance);
    }
}

TEST(PathDistance, AnswersAreCachedPerStartTile) {
    BattleGrid grid = drawn({"......", "..###.", "..#.#.", "..###."});
    Search search(grid);
    EXPECT_DOUBLE_EQ(search.from(1, 3, 2, 0, 0), -1.0);
    EXPECT_FLOAT_EQ(search.cache[0], -1.0f);
    // Opening the wall changes nothing for that start: the cached -1 answers without a search.
    grid.flags[2 * 6 + 2] = 0;
    EXPECT_DOUBLE_EQ(search.from(1, 3, 2, 0, 0), -1.0);
    // Another start tile searches, and finds the way in.
    EXPECT_DOUBLE_EQ(search.from(1, 3, 2, 0, 2), 2.0);
    EXPECT_TRUE(std::isnan(search.cache[1]));
    // A start outside the grid leaves the cache alone.
    Search outside(grid);
    EXPECT_DOUBLE_EQ(outside.from(1, 3, 2, 9, 9), -1.0);
    for (float cell : outside.cache) EXPECT_TRUE(std::isnan(cell));
}

TEST(PathDistance, AFullQueueDropsNeighbours) {
    const BattleGrid grid = drawn({"......", "......", "......"});
    // Room for the start and its first four neighbours only: the search
    // runs dry before the far target.
    Search small(grid, 5);
    EXPECT_DOUBLE_EQ(small.from(1, 5, 0, 0, 0), -1.0);
    Search roomy(grid);
    EXPECT_DOUBLE_EQ(roomy.from(1, 5, 0, 0, 0), 4.0);
}

TEST(DistanceCache, UnknownIsTheQuietNan) {
    std::vector<float> cache(4, 1.0f);
    clearDistanceCache(cache);
    for (float cell : cache) EXPECT_EQ(std::bit_cast<std::uint32_t>(cell), kDistanceUnknownBits);
}

}  // namespace
}  // namespace halvren::combat::ai
