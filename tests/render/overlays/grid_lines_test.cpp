// The grid lines' edge list, its animation and its colour steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render/overlays/grid_lines.h"

namespace halvren {
namespace {

using world::state::GridEdge;

// A grid drawn by rows: '.' free, '#' blocked.
data::GridMap gridOf(const std::vector<std::string>& rows) {
    data::GridMap grid;
    grid.present = true;
    grid.height = static_cast<std::uint32_t>(rows.size());
    grid.width = static_cast<std::uint32_t>(rows.front().size());
    for (const std::string& row : rows)
        for (char c : row) grid.cells.push_back(c == '#' ? 1 : 0);
    return grid;
}

std::vector<GridEdge> edgesOf(const data::GridMap& grid) {
    std::vector<GridEdge> edges;
    EXPECT_TRUE(render::buildGridEdges(edges, grid));
    return edges;
}

using Side = std::tuple<int, int, int>;  // column, row, side

std::set<Side> sidesOf(const std::vector<GridEdge>& edges) {
    std::set<Side> sides;
    for (const GridEdge& e : edges) sides.insert({e.column, e.row, e.side});
    return sides;
}

// Every side of a reached tile is listed once: a shared side by the tile
// taken first, an outer or blocked side by its own tile; nothing of tiles
// the search never reaches.
TEST(GridEdges, EachSideOfTheReachedAreaOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::size_t edges;
        Side first;  // the start tile's first side
    };
    const Case cases[] = {
        // One tile: its four sides, up, right, down, left.
        {"single", {"."}, 4, {0, 0, 1}},
        // 3 x 2 free: 7 inner sides and 10 outer ones.
        {"open", {"...", "..."}, 17, {0, 0, 1}},
        // The corner is blocked: the nearest free tile by distance starts, (1, 0) before (0, 1).
        {"blocked corner", {"#..", "..."}, 15, {1, 0, 1}},
        // Two areas split by a blocked column: only the start's area, a 1 x 2 strip.
        {"two areas", {".#..", ".#.."}, 7, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<GridEdge> edges = edgesOf(gridOf(c.rows));
        ASSERT_EQ(edges.size(), c.edges);
        EXPECT_EQ(sidesOf(edges).size(), edges.size()) << "a side listed twice";
        EXPECT_EQ((Side{edges[0].column, edges[0].row, edges[0].side}), c.first);
        for (const GridEdge& e : edges) EXPECT_EQ(e.level, 0);
    }
}

TEST(GridEdges, TwoAreasOutlineOnlyTheStartTilesArea) {
    const std::vector<GridEdge> edges = edgesOf(gridOf({".#..", ".#.."}));
    for (const GridEdge& e : edges) EXPECT_EQ(e.column, 0) << "an edge of the far area";
    // The blocked column's side is an edge of the strip.
    EXPECT_TRUE(sidesOf(edges).count({0, 0, 2}));
    EXPECT_TRUE(sidesOf(edges).count({0, 1, 2}));
}

TEST(GridEdges, BreadthFirstOrderFromTheStart) {
    // The start's four sides, then its neighbours' in the order they were queued.
    const std::vector<GridEdge> edges = edgesOf(gridOf({"..", ".."}));
    std::vector<Side> order;
    for (const GridEdge& e : edges) order.push_back({e.column, e.row, e.side});
    const std::vector<Side> expected = {
        {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4},  // (0,0): right and down are not done yet
        {1, 0, 1}, {1, 0, 2}, {1, 0, 3},             // (1,0): left is done
        {0, 1, 2}, {0, 1, 3}, {0, 1, 4},             // (0,1): up is done; right not yet
        {1, 1, 2}, {1, 1, 3},                        // (1,1): up and left are done
    };
    EXPECT_EQ(order, expected);
}

TEST(GridEdges, NoFreeTileNearTheCornerMeansNoLines) {
    // 150 x 150 blocked but the far corner (149, 149), 210.7 tiles away.
    data::GridMap grid;
    grid.present = true;
    grid.width = grid.height = 150;
    grid.cells.assign(150 * 150, 1);
    grid.cells.back() = 0;
    EXPECT_TRUE(edgesOf(grid).empty());
    // (99, 99) is 140.007 away: within reach.
    grid.cells[99 * 150 + 99] = 0;
    const std::vector<GridEdge> near = edgesOf(grid);
    ASSERT_EQ(near.size(), 4u);
    EXPECT_EQ(near[0].column, 99);
    EXPECT_EQ(near[0].row, 99);
}

TEST(GridEdges, CellsShorterThanTheGridGiveNoLines) {
    data::GridMap grid = gridOf({"...", "..."});
    grid.cells.resize(4);
    EXPECT_TRUE(edgesOf(grid).empty());
}

std::vector<GridEdge> flat(std::size_t count, std::int32_t level) { return std::vector<GridEdge>(count, GridEdge{level, 0, 0, 1}); }

std::vector<std::int32_t> levels(const std::vector<GridEdge>& edges) {
    std::vector<std::int32_t> out;
    for (const GridEdge& e : edges) out.push_back(e.level);
    return out;
}

// The budget grows by 4 a step up to 80; each edge costs 0.25 of it and the
// step ends before the budget would reach 0: a budget B changes 4B - 1 edges.
TEST(GridLineAnimation, ShowingGrowsFromTheFirstEdge) {
    render::GridDisplay display{1, 0};
    std::vector<GridEdge> edges = flat(40, 0);
    render::stepGridLines(edges, display);
    EXPECT_EQ(display.reveal_speed, 4);
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const GridEdge& e) { return e.level == 1; }), 15);
    EXPECT_EQ(edges[14].level, 1);
    EXPECT_EQ(edges[15].level, 0);
    render::stepGridLines(edges, display);  // budget 8: 31 edges
    EXPECT_EQ(display.reveal_speed, 8);
    EXPECT_EQ(edges[0].level, 2);
    EXPECT_EQ(edges[14].level, 2);
    EXPECT_EQ(edges[15].level, 1);
    EXPECT_EQ(edges[30].level, 1);
    EXPECT_EQ(edges[31].level, 0);
    for (int i = 0; i < 40; ++i) render::stepGridLines(edges, display);
    EXPECT_EQ(display.reveal_speed, 80);
    for (const GridEdge& e : edges) EXPECT_EQ(e.level, 16);
    EXPECT_EQ(display.display, 1);
}

TEST(GridLineAnimation, FullEdgesCostNothingWhileShowing) {
    render::GridDisplay display{1, 0};
    std::vector<GridEdge> edges = flat(30, 16);
    edges.push_back({0, 0, 0, 1});
    render::stepGridLines(edges, display);
    EXPECT_EQ(edges.back().level, 1);
}

TEST(GridLineAnimation, HidingLowersFromTheLastEdge) {
    render::GridDisplay display{2, 0};
    std::vector<GridEdge> edges = flat(20, 16);
    render::stepGridLines(edges, display);
    EXPECT_EQ(edges[19].level, 15);
    EXPECT_EQ(edges[5].level, 15);
    EXPECT_EQ(edges[4].level, 16);
    EXPECT_EQ(display.display, 2);
}

TEST(GridLineAnimation, AToggleWhileGrowingShrinksFromTheFarEndWithTheSpeedFromFour) {
    render::GridDisplay display{1, 0};
    std::vector<GridEdge> edges = flat(100, 0);
    for (int i = 0; i < 3; ++i) render::stepGridLines(edges, display);  // 15 + 31 + 47 edges raised
    EXPECT_EQ(display.reveal_speed, 12);
    render::toggleGridDisplay(display);
    EXPECT_EQ(display.display, 2);
    EXPECT_EQ(display.reveal_speed, 0);
    const std::vector<std::int32_t> before = levels(edges);
    render::stepGridLines(edges, display);
    EXPECT_EQ(display.reveal_speed, 4);
    // The 15 last raised edges, from the far end: edges 46 down to 32.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const bool lowered = i >= 32 && i <= 46;
        EXPECT_EQ(edges[i].level, before[i] - (lowered ? 1 : 0)) << i;
    }
    render::toggleGridDisplay(display);
    EXPECT_EQ(display.display, 1);
}

TEST(GridLineAnimation, HidingNothingLeftTurnsTheLinesOff) {
    for (std::size_t count : {std::size_t{0}, std::size_t{5}}) {
        render::GridDisplay display{2, 0};
        std::vector<GridEdge> edges = flat(count, 0);
        render::stepGridLines(edges, display);
        EXPECT_EQ(display.display, 0) << count;
        // Hidden: no further step changes anything.
        render::stepGridLines(edges, display);
        EXPECT_EQ(display.reveal_speed, 4);
    }
}

TEST(GridLineAnimation, TheToggle) {
    struct Case {
        std::uint8_t from, to;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 1}}) {
        render::GridDisplay display{c.from, 37};
        render::toggleGridDisplay(display);
        EXPECT_EQ(display.display, c.to) << int(c.from);
        EXPECT_EQ(display.reveal_speed, 0);
    }
}

TEST(GridLineColour, SixteenSteps) {
    struct Case {
        config::TunableColor colour;
        std::int32_t level;
        float red, green, blue;
    };
    const Case cases[] = {
        {{255, 255, 255}, 8, 127, 127, 127},
        {{255, 255, 255}, 16, 255, 255, 255},
        {{32, 48, 32}, 1, 2, 3, 2},
        {{32, 48, 32}, 15, 30, 45, 30},
    };
    for (const Case& c : cases) {
        const SDL_FColor tint = render::gridEdgeTint(c.colour, c.level);
        EXPECT_FLOAT_EQ(tint.r, c.red / 255.0f) << c.level;
        EXPECT_FLOAT_EQ(tint.g, c.green / 255.0f) << c.level;
        EXPECT_FLOAT_EQ(tint.b, c.blue / 255.0f) << c.level;
        EXPECT_EQ(tint.a, 1.0f);
    }
}

}  // namespace
}  // namespace halvren
