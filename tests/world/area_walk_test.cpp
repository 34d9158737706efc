#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "world/tick/area_outline.h"
#include "world/tick/area_walk.h"

namespace halvren::world {
namespace {

// Random outlines, some with corners on cell-centre rows and columns, upright
// and flat edges and crossing sides, over a grid of 8-pixel cells; the fill
// must close and open exactly the cells whose centres pointInPolygon finds
// inside.
TEST(AreaWalk, TheFillFindsTheCellsThatPointInPolygonFinds) {
    std::mt19937 random(20261216);
    constexpr std::uint32_t kWidth = 23, kHeight = 17;
    auto coordinate = [&](float span) -> float {
        switch (random() % 4) {
            case 0: return 8.0f * float(random() % std::uint32_t(span / 8 + 2)) + 4.0f;  // a centre
            case 1: return 8.0f * float(random() % std::uint32_t(span / 8 + 2));         // a cell edge
            case 2: return float(int(random() % std::uint32_t(span + 40)) - 20);
            default: return std::uniform_real_distribution<float>(-12.0f, span + 12.0f)(random);
        }
    };
    for (int round = 0; round < 400; ++round) {
        std::vector<std::array<float, 3>> points;
        const std::size_t corners = 1 + random() % 12;
        for (std::size_t i = 0; i < corners; ++i) {
            float x = coordinate(8.0f * kWidth), y = coordinate(8.0f * kHeight);
            // Now and then an upright or flat edge from the last corner.
            if (!points.empty() && random() % 4 == 0) x = points.back()[0];
            else if (!points.empty() && random() % 4 == 0) y = points.back()[1];
            points.push_back({x, y, 0});
        }
        for (const bool allowed : {false, true}) {
            state::World world;
            world.geometry.areas.push_back({"area", points, {}});
            data::WalkMap& grid = world.geometry.walkMap;
            grid.width = kWidth;
            grid.height = kHeight;
            grid.present = true;
            grid.cells.assign(kWidth * kHeight, {0, static_cast<std::uint8_t>(allowed ? 0 : 1)});
            ASSERT_TRUE(setAreaWalkable(world, "area", allowed, 0));
            for (std::uint32_t r = 0; r < kHeight; ++r)
                for (std::uint32_t c = 0; c < kWidth; ++c) {
                    const bool inside = pointInPolygon(points, 8.0f * (float(c) + 0.5f), 8.0f * (float(r) + 0.5f));
                    const bool walkable = (grid.cells[r * kWidth + c].flags & 1) != 0;
                    ASSERT_EQ(walkable, allowed == inside)
                        << "round " << round << " cell " << c << "," << r << " allowed " << allowed;
                }
        }
    }
}

// Outlines reaching past the grid on every side, and ones beyond it.
TEST(AreaWalk, OutlinesPastTheGridTouchOnlyItsCells) {
    struct Case {
        std::vector<std::array<float, 3>> points;
        std::size_t closed;
    };
    const std::vector<Case> cases{
        {{{-100, -100, 0}, {1000, -100, 0}, {1000, 1000, 0}, {-100, 1000, 0}}, 12},
        {{{-100, 4, 0}, {12, 4, 0}, {12, 12, 0}, {-100, 12, 0}}, 1},  // (1,0) lies on the right side
        {{{200, 200, 0}, {300, 200, 0}, {300, 300, 0}}, 0},
        {{{-1e30f, -1e30f, 0}, {1e30f, -1e30f, 0}, {0, 1e30f, 0}}, 0},  // corners beyond 2^63 read 0
    };
    for (const Case& test : cases) {
        state::World world;
        world.geometry.areas.push_back({"area", test.points, {}});
        data::WalkMap& grid = world.geometry.walkMap;
        grid.width = 4;
        grid.height = 3;
        grid.present = true;
        grid.cells.assign(12, {0, 1});
        ASSERT_TRUE(setAreaWalkable(world, "area", false, 0));
        std::size_t closed = 0;
        for (std::uint32_t i = 0; i < 12; ++i) {
            const bool inside =
                pointInPolygon(test.points, 8.0f * (float(i % 4) + 0.5f), 8.0f * (float(i / 4) + 0.5f));
            EXPECT_EQ((grid.cells[i].flags & 1) == 0, inside) << "cell " << i;
            closed += (grid.cells[i].flags & 1) == 0 ? 1 : 0;
        }
        EXPECT_EQ(closed, test.closed);
    }
}

}  // namespace
}  // namespace halvren::world
