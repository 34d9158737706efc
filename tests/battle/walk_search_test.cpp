/*
 * Checks searchWalkPath on hand-made and random grids: what a step costs, which tiles stop a walk
 * and how long a path may grow. Each case fills a fresh grid from openGrid by changing its flags
 * or cells directly, then searches it. The search has a literal and a pruned mode, and the pruned
 * one must give the same path and, on the random grids, visit no more nodes. Paths are compared as
 * text from pathText, so two different routes of equal cost count as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "battle/controls/walk_search.h"

namespace halvren::battle {
namespace {

state::BattleGrid openGrid(std::uint32_t w, std::uint32_t h) {
    state::BattleGrid grid;
    grid.width = w;
    grid.height = h;
    grid.flags.assign(std::size_t{w} * h, 0);
    grid.cells.assign(std::size_t{w} * h, state::kFreeTile);
    return grid;
}

std::string pathText(const WalkSearchResult& r) {
    std::string out;
    for (const PathTile& t : r.path) out += std::to_string(t.x) + "," + std::to_string(t.y) + " ";
    return out;
}

TEST(WalkSearch, CostsAndLimits) {
    struct Case {
        const char* what;
        PathTile to;
        float budget;
        std::size_t tiles;  // 0: not reached
        float left;
    };
    // A straight step costs 1 and a diagonal 1.51, so (1,1) to (2,3) leaves 2.49 of 5. The
    // remainders are written as the same float subtractions because EXPECT_EQ allows no rounding
    // difference. An unreached target gives an empty path and -1.
    const Case cases[] = {
        {"two diagonals cost 3.02, more than 3", {3, 3}, 3.0f, 0, -1.0f},
        {"two diagonals with 3.02", {3, 3}, 3.02f, 3, 3.02f - 1.51f - 1.51f},
        {"a straight step", {2, 1}, 1.0f, 2, 0.0f},
        {"a knight's move: a diagonal and a straight step", {2, 3}, 5.0f, 3, 5.0f - 1.51f - 1.0f},
        {"the start itself", {1, 1}, 2.0f, 1, 2.0f},
        {"no budget at all", {2, 1}, -0.5f, 0, -1.0f},
    };
    const state::BattleGrid grid = openGrid(6, 6);
    for (const Case& c : cases) {
        for (bool pruned : {false, true}) {
            const WalkSearchResult r = searchWalkPath(grid, {1, 1}, c.to, c.budget, pruned);
            EXPECT_EQ(r.path.size(), c.tiles) << c.what << (pruned ? " pruned" : " literal");
            EXPECT_EQ(r.budgetLeft, c.left) << c.what;
        }
    }
}

TEST(WalkSearch, GoesRoundBlockedAndTakenTilesButNotThroughThem) {
    // Tiles are stored row by row, index y * 5 + x: 2 and 7 are (2,0) and (2,1), and 12 is the gap
    // at (2,2).
    state::BattleGrid grid = openGrid(5, 3);
    // A wall at x = 2 with a gap at the bottom, held by a fighter: no way through.
    grid.flags[2] = grid.flags[5 + 2] = state::kTileBlocked;
    grid.cells[10 + 2] = 7;
    EXPECT_TRUE(searchWalkPath(grid, {0, 0}, {4, 0}, 20.0f).path.empty());
    grid.cells[10 + 2] = state::kFreeTile;
    const WalkSearchResult r = searchWalkPath(grid, {0, 0}, {4, 0}, 20.0f);
    // Both diagonals at (2,2) pass the corner of the blocked (2,1), so a blocked tile beside a
    // diagonal does not stop it.
    EXPECT_EQ(pathText(r), "0,0 1,1 2,2 3,1 4,0 ");
    // The target's own occupant is not tested here: walkToTile refuses a taken target first.
}

// Random small grids with blocked and taken tiles, and corridor grids whose
// paths run past 100 tiles: the pruned search answers the literal one's path.
TEST(WalkSearch, PrunedSearchFindsTheLiteralPath) {
    // The fixed seed repeats the same grids in every run, so a reported round can be replayed; an
    // added or reordered draw changes the rounds after it.
    std::mt19937 random(55);
    int reachedCount = 0;
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t w = 3 + random() % 5, h = 3 + random() % 5;
        state::BattleGrid grid = openGrid(w, h);
        for (std::size_t i = 0; i < grid.flags.size(); ++i) {
            const unsigned roll = random() % 10;
            if (roll < 2) grid.flags[i] = state::kTileBlocked;
            else if (roll == 2) grid.cells[i] = 3;
        }
        const PathTile from{std::int32_t(random() % w), std::int32_t(random() % h)};
        const PathTile to{std::int32_t(random() % w), std::int32_t(random() % h)};
        const float budget = static_cast<float>(random() % 90) / 10.0f;
        const WalkSearchResult literal = searchWalkPath(grid, from, to, budget, false);
        const WalkSearchResult pruned = searchWalkPath(grid, from, to, budget, true);
        ASSERT_EQ(pathText(pruned), pathText(literal)) << "round " << round;
        ASSERT_EQ(pruned.budgetLeft, literal.budgetLeft) << "round " << round;
        EXPECT_LE(pruned.nodes, literal.nodes);
        reachedCount += literal.path.empty() ? 0 : 1;
    }
    // Two empty paths also agree, so enough rounds must really reach their target for the
    // comparison to mean something.
    EXPECT_GT(reachedCount, 50);

    // A serpentine corridor: rows of 20 tiles joined at alternate ends.
    struct Corridor {
        std::uint32_t rows;
        float budget;
        std::size_t tiles;  // 0: past the 100-tile depth
    };
    for (const Corridor c : {Corridor{9, 150.0f, 0}, Corridor{9, 99.0f, 0}, Corridor{5, 120.0f, 96}, Corridor{5, 30.0f, 0}}) {
        state::BattleGrid grid = openGrid(20, c.rows * 2 - 1);
        // Walls fill the odd rows except for one gap: wall 1 opens at x = 19, wall 3 at x = 0, and
        // so on.
        for (std::uint32_t wall = 1; wall < c.rows * 2 - 1; wall += 2)
            for (std::uint32_t x = 0; x < 20; ++x)
                if (x != ((wall / 2) % 2 == 0 ? 19u : 0u)) grid.flags[std::size_t(wall) * 20 + x] = state::kTileBlocked;
        const PathTile to{(c.rows - 1) % 2 == 0 ? 19 : 0, std::int32_t(c.rows * 2 - 2)};
        const WalkSearchResult literal = searchWalkPath(grid, {0, 0}, to, c.budget, false);
        const WalkSearchResult pruned = searchWalkPath(grid, {0, 0}, to, c.budget, true);
        EXPECT_EQ(pathText(pruned), pathText(literal)) << c.rows << " rows";
        // Five rows and four gaps make 104 tiles; cutting both corners at each gap saves 8,
        // leaving 96. That walk costs 87 + 8 * 1.51 = 99.08, within 120 but not within 30.
        EXPECT_EQ(literal.path.size(), c.tiles) << c.rows << " rows, budget " << c.budget;
    }
}

}  // namespace
}  // namespace halvren::battle
