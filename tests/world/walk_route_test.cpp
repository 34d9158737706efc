// Walk-grid routes: the goal and start snaps, the search over cells and walk
// path links, the route's points, heights and tags, and the two open lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "data/level/level_geometry.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "support/level_fixtures.h"
#include "world/tick/actor_anim.h"
#include "world/tick/walk_open_list.h"
#include "world/tick/walk_route.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

data::WalkMap mapOf(const std::vector<std::string>& rows) {
    auto parsed = data::parseWalkMap(testing::walkMapOfRows(rows));
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? std::move(parsed).value() : data::WalkMap{};
}

std::vector<data::LevelPath> pathsOf(const std::vector<testing::PathSpec>& specs) {
    auto parsed = data::parsePathsFile(testing::pathsText(specs));
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? std::move(parsed).value() : std::vector<data::LevelPath>{};
}

std::string fixed(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

class WalkRoutes : public ::testing::Test {
protected:
    void TearDown() override { rules::resetRules(); }

    // An actor standing at a background point on the floor of height 0.
    ScriptObject& actorAt(float x, float y) {
        const std::string name = "walker" + std::to_string(world.engineRecords.size());
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        state::WorldObject& record = *world.engineRecords.back();
        record.kind = state::ObjectKind::actor;
        made->engine = &record;
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(0.0f), VarKind::float_}));
        const state::Vec3 at = state::backgroundToWorldAt(world.projection, x, y, 0.0f);
        setPosition(*made, {at.x, at.y, at.z});
        return *made;
    }

    // Each route point as the background point it projects to at its
    // height, then the height and the tag: "x,y z" or "x,y z P:N:fwd".
    std::vector<std::string> route(ScriptObject& actor) const {
        const state::WalkRoute& r = actor.engine->walk_route;
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.points.size(); ++i) {
            const bool hasHeight = i < r.heights.size() && !std::isnan(r.heights[i]);
            const float z = hasHeight ? r.heights[i] : 0.0f;
            const state::Vec2 b = state::projectToBackground(world.projection, {r.points[i].x, r.points[i].y, z});
            std::string line = fixed(b.x) + "," + fixed(b.y) + " " + (hasHeight ? fixed(z) : std::string("-"));
            if (i < r.linkTags.size() && r.linkTags[i].present != 0)
                line += " " + std::to_string(r.linkTags[i].path) + ":" + std::to_string(r.linkTags[i].point) + ":" +
                        (r.linkTags[i].forward != 0 ? "fwd" : "back");
            out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> walk(float fromX, float fromY, float toX, float toY) {
        ScriptObject& actor = actorAt(fromX, fromY);
        EXPECT_TRUE(findWalkRoute(world, actor, {toX, toY}));
        return route(actor);
    }

    state::World world;
};

using Route = std::vector<std::string>;

TEST_F(WalkRoutes, GoalIsTheTargetCellOrTheNearestWalkableCellOfItsWindow) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        float fromX, fromY, toX, toY;
        std::string last;  // empty: no route
    };
    const Case cases[] = {
        {"a walkable target cell", {"......"}, 44.0f, 4.0f, 12.0f, 4.0f, "12.00,4.00 0.00"},
        {"five cells along the row", {"#####......."}, 92.0f, 4.0f, 4.0f, 4.0f, "44.00,4.00 0.00"},
        {"six cells along the row", {"######......"}, 92.0f, 4.0f, 4.0f, 4.0f, ""},
        {"equals: the upper row first", {"#.#", ".#.", "#.#"}, 12.0f, 20.0f, 12.0f, 12.0f, "12.00,4.00 0.00"},
        {"equals in a row: the left one", {"###", ".#.", "#.#"}, 12.0f, 20.0f, 12.0f, 12.0f, "4.00,12.00 0.00"},
        {"a target left of the map by less than a cell", {"...", "..."}, 20.0f, 12.0f, -5.0f, 3.0f, "4.00,4.00 0.00"},
    };
    for (const Case& c : cases) {
        world.geometry.walkMap = mapOf(c.rows);
        const Route route = walk(c.fromX, c.fromY, c.toX, c.toY);
        if (c.last.empty()) {
            EXPECT_TRUE(route.empty()) << c.what;
        } else {
            ASSERT_FALSE(route.empty()) << c.what;
            EXPECT_EQ(route.back(), c.last) << c.what;
        }
    }
}

TEST_F(WalkRoutes, StartSnapsToTheNearestCellOrTheWindowTowardTheGoal) {
    // Through the nearest cell of the 5 x 5 window: (1, 1), 30 high, is the
    // only walkable cell near (3, 3). The first step, 25 pixels, is walked in
    // four parts at the start cell's height; the diagonal after it is one point.
    world.geometry.walkMap = mapOf({"##.###", "#3####", "######", "######", "######", "######"});
    EXPECT_EQ(walk(30.0f, 30.0f, 20.0f, 4.0f),
              (Route{"25.50,25.50 30.00", "21.00,21.00 30.00", "16.50,16.50 30.00", "12.00,12.00 30.00",
                     "20.00,4.00 0.00"}));
    // Through the 33 x 33 window: 30 pixels below the only walkable cell.
    world.geometry.walkMap = mapOf({"###", "#3#", "###", "###", "###", "###"});
    EXPECT_EQ(walk(12.0f, 42.0f, 12.0f, 12.0f),
              (Route{"12.00,34.50 30.00", "12.00,27.00 30.00", "12.00,19.50 30.00", "12.00,12.00 30.00"}));
    // Left of the map by less than a cell: floored to cell -1 (truncation
    // would give 0), whose nearest walkable cell is (0, 0); a 9-pixel step.
    world.geometry.walkMap = mapOf({"...", "..."});
    EXPECT_EQ(walk(-5.0f, 4.0f, 4.0f, 4.0f), (Route{"-0.50,4.00 0.00", "4.00,4.00 0.00"}));
    // 15 cells out the window still reaches the map; 20 cells out it does not.
    EXPECT_FALSE(walk(-15.0f * 8.0f + 4.0f, 4.0f, 4.0f, 4.0f).empty());
    EXPECT_TRUE(walk(-20.0f * 8.0f + 4.0f, 4.0f, 4.0f, 4.0f).empty());
}

TEST_F(WalkRoutes, StandingOnTheGoalGivesItsCentreAndALinkEndsPath) {
    world.geometry.walkMap = mapOf({"....", ".S.4", "...."});
    world.geometry.paths = pathsOf({{"ramp", {1, 1, 3, 1}, {{16, 10, 0, 0}, {20, 10, 0, 5}}}});
    EXPECT_EQ(walk(20.0f, 4.0f, 22.0f, 6.0f), (Route{"20.00,4.00 0.00"}));
    EXPECT_EQ(walk(12.0f, 12.0f, 13.0f, 13.0f),
              (Route{"12.00,12.00 0.00", "16.00,10.00 0.00 0:0:fwd", "20.00,10.00 5.00 0:1:fwd",
                     "28.00,12.00 40.00 0:2:fwd"}));
}

TEST_F(WalkRoutes, CrossingALinkWalksItsPathForwardOrBackward) {
    world.geometry.walkMap = mapOf({"....##......", "..S.##...D..", "....##......"});
    // A path elsewhere with the same destination: the last path of an end wins.
    world.geometry.paths = pathsOf({{"old", {0, 0, 9, 1}, {{1, 1, 0, 0}}},
                                    {"bridge", {2, 1, 9, 1}, {{36, 4, 0, 0}, {52, 4, 0, 2}}}});
    EXPECT_EQ(walk(4.0f, 12.0f, 92.0f, 12.0f),
              (Route{"4.00,12.00 0.00", "12.00,12.00 0.00", "20.00,12.00 0.00", "36.00,4.00 0.00 1:0:fwd",
                     "52.00,4.00 2.00 1:1:fwd", "76.00,12.00 0.00 1:2:fwd", "76.00,12.00 0.00", "84.00,12.00 0.00",
                     "92.00,12.00 0.00"}));
    EXPECT_EQ(walk(92.0f, 12.0f, 4.0f, 12.0f),
              (Route{"92.00,12.00 0.00", "84.00,12.00 0.00", "76.00,12.00 0.00", "76.00,12.00 0.00 1:2:back",
                     "52.00,4.00 2.00 1:1:back", "36.00,4.00 0.00 1:0:back", "20.00,12.00 0.00", "12.00,12.00 0.00",
                     "4.00,12.00 0.00"}));
}

TEST_F(WalkRoutes, WithoutAWalkMapTheTargetIsTheOnePoint) {
    ScriptObject& actor = actorAt(10.0f, 10.0f);
    ASSERT_TRUE(findWalkRoute(world, actor, {100.0f, 50.0f}));
    EXPECT_EQ(route(actor), (Route{"100.00,50.00 -"}));
    EXPECT_TRUE(actor.engine->walk_route.heights.empty());
    EXPECT_TRUE(actor.engine->walk_route.linkTags.empty());
}

TEST_F(WalkRoutes, TheWalkStartsWithTheLooksSpeedOrTheOverride) {
    world.geometry.walkMap = mapOf({"...."});
    ScriptObject* level = *world.runtime->createObject("level", nullptr);
    ASSERT_TRUE(setObjectVar(*level, "speed_scale", {ScriptValue::ofFloat(2.0f), VarKind::float_}));
    world.level_object = level;
    ScriptObject& actor = actorAt(4.0f, 4.0f);
    state::WorldObject& record = *actor.engine;
    record.walk_speed_by_anim[state::kClassicWalkState] = 1.5f;
    record.anim_blocking = 1;
    record.walk_held = 1;  // left from a walk whose pending animation never ended
    record.walk_route.pathWalk = 1;
    record.walk_route.walkAnim = "sneak";
    ASSERT_TRUE(findWalkRoute(world, actor, {28.0f, 4.0f}));
    EXPECT_EQ(record.walk_held, 0);
    EXPECT_EQ(record.walk_route.walkAnim, "walk");
    EXPECT_FLOAT_EQ(record.walk_route.walkSpeed, 3.0f);
    EXPECT_EQ(record.anim_blocking, 0);
    EXPECT_EQ(record.walk_route.pathWalk, 0);
    EXPECT_EQ(record.current_animation, "walk");
    EXPECT_EQ(record.anim_loops, 1);
    EXPECT_EQ(record.anim_blocking, 0);
    // A blocking animation played during this walk does not hold the walker.
    const Point3 from = positionOf(actor);
    record.anim_blocking = 1;
    animateActor(world, actor, nullptr, 24.0f);
    const Point3 now = positionOf(actor);
    EXPECT_TRUE(now.x != from.x || now.y != from.y);

    record.walk_route.walkOverride = {"run", 4.0f, 1, 1};
    ASSERT_TRUE(findWalkRoute(world, actor, {20.0f, 4.0f}));
    EXPECT_EQ(record.walk_route.walkAnim, "run");
    EXPECT_FLOAT_EQ(record.walk_route.walkSpeed, 8.0f);
    EXPECT_EQ(record.current_animation, "run");
    record.walk_route.walkOverride.speedGiven = 0;
    ASSERT_TRUE(findWalkRoute(world, actor, {20.0f, 4.0f}));
    EXPECT_FLOAT_EQ(record.walk_route.walkSpeed, 3.0f);
}

TEST_F(WalkRoutes, TheBuffersAreReusedUntilAMapNeedsMore) {
    const data::WalkMap small = mapOf({"....", "...."});
    const data::WalkMap large = mapOf({"......", "......", "......"});
    state::PathSearchBuffers& buffers = world.path_search;
    // Each search kind's cell map: where it lies and how many cells it has.
    const auto cellMap = [&](RouteSearchKind kind) {
        return kind == RouteSearchKind::fast
                   ? std::pair<const void*, std::size_t>{buffers.routeCells.data(), buffers.routeCells.size()}
                   : std::pair<const void*, std::size_t>{buffers.cells.data(), buffers.cells.size()};
    };
    for (const RouteSearchKind kind : {RouteSearchKind::fast, RouteSearchKind::sorted_list}) {
        SCOPED_TRACE(kind == RouteSearchKind::fast ? "fast" : "sorted list");
        buffers = {};
        ASSERT_TRUE(searchRouteSteps(small, {}, {0, 0}, {3, 1}, buffers, kind));
        const auto first = cellMap(kind);
        EXPECT_EQ(first.second, 8u);
        const PathSearchNode* nodes = buffers.nodes.data();
        const state::OpenListBlock* blocks = buffers.open.pool.data();
        const std::uint32_t* blockOf = buffers.open.blockOf.data();
        ASSERT_TRUE(searchRouteSteps(small, {}, {3, 1}, {0, 0}, buffers, kind));
        EXPECT_EQ(cellMap(kind), first);
        EXPECT_EQ(buffers.nodes.data(), nodes);
        EXPECT_EQ(buffers.open.pool.data(), blocks);
        EXPECT_EQ(buffers.open.blockOf.data(), blockOf);
        ASSERT_TRUE(searchRouteSteps(large, {}, {0, 0}, {5, 2}, buffers, kind));
        const auto grown = cellMap(kind);
        EXPECT_EQ(grown.second, 18u);
        const std::size_t nodeRoom = buffers.nodes.capacity();
        auto again = searchRouteSteps(small, {}, {0, 0}, {3, 1}, buffers, kind);
        ASSERT_TRUE(again);
        EXPECT_EQ(cellMap(kind), grown);
        EXPECT_EQ(buffers.nodes.capacity(), nodeRoom);
        // The old search's entries do not leak in.
        ASSERT_TRUE(again->has_value());
        EXPECT_EQ((*again)->back(), (RouteStep{RouteStep::Kind::cell, 28.0f, 12.0f, 0, 0}));
        // Nor do they when the generation wraps and the maps are cleared.
        buffers.generation = 0x7FFFFFFFu;
        auto wrapped = searchRouteSteps(small, {}, {3, 1}, {0, 0}, buffers, kind);
        ASSERT_TRUE(wrapped);
        EXPECT_EQ(buffers.generation, 1u);
        ASSERT_TRUE(wrapped->has_value());
        EXPECT_EQ((*wrapped)->size(), 4u);
        EXPECT_EQ((*wrapped)->back(), (RouteStep{RouteStep::Kind::cell, 4.0f, 4.0f, 0, 0}));
    }
}

// One generation serves both cell maps: when one kind's map grows, the
// other's marks of earlier searches must still read as none.
TEST_F(WalkRoutes, TheTwoSearchKindsShareTheGenerationSafely) {
    const data::WalkMap small = mapOf({"....", "....", "...."});
    const data::WalkMap larger = mapOf({".....", ".....", "....."});
    state::PathSearchBuffers buffers;
    for (const RouteSearchKind kind : {RouteSearchKind::fast, RouteSearchKind::sorted_list}) {
        const RouteSearchKind other = kind == RouteSearchKind::fast ? RouteSearchKind::sorted_list : RouteSearchKind::fast;
        buffers = {};
        ASSERT_TRUE(searchRouteSteps(small, {}, {0, 0}, {3, 2}, buffers, kind));
        ASSERT_TRUE(searchRouteSteps(small, {}, {3, 2}, {0, 0}, buffers, kind));
        ASSERT_TRUE(searchRouteSteps(larger, {}, {0, 0}, {4, 2}, buffers, other));  // grows the other map
        auto found = searchRouteSteps(small, {}, {3, 2}, {0, 0}, buffers, kind);
        state::PathSearchBuffers fresh;
        auto expected = searchRouteSteps(small, {}, {3, 2}, {0, 0}, fresh, kind);
        ASSERT_TRUE(found && expected);
        ASSERT_TRUE(found->has_value());
        EXPECT_EQ(**found, **expected);
    }
}

// The fast search's heuristic matches the written one wherever it is used:
// every small offset, then random ones up to 2^22 and those just beside a
// whole root (k², k² + 1, and (k - 1)² + b² with b² near 2k, just below k²),
// where a float root rounds across.
TEST(WalkHeuristic, TheNearFormTruncatesLikeTheDoubleRoot) {
    for (std::int64_t dx = -300; dx <= 300; ++dx)
        for (std::int64_t dy = -300; dy <= 300; ++dy) ASSERT_EQ(nearCellDistance(dx, dy), cellDistance(dx, dy)) << dx << "," << dy;
    // Every root up to past 2^12, where a squared distance leaves 2^24: each
    // square, one past it and just below the next.
    for (std::int64_t k = 2; k <= 4200; ++k) {
        const auto b = static_cast<std::int64_t>(std::sqrt(static_cast<double>(2 * k - 1)));
        const std::pair<std::int64_t, std::int64_t> offsets[] = {{k, 0}, {k, 1}, {k - 1, b}, {k - 1, b - 1}};
        for (const auto& [dx, dy] : offsets) ASSERT_EQ(nearCellDistance(dx, dy), cellDistance(dx, dy)) << dx << "," << dy;
    }
    std::mt19937_64 random(3);
    constexpr std::int64_t kMost = std::int64_t{1} << 22;
    for (int i = 0; i < 200000; ++i) {
        const auto k = 2 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kMost - 2));
        const auto other = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kMost));
        const auto b = static_cast<std::int64_t>(std::sqrt(static_cast<double>(2 * k - 1)));
        const std::pair<std::int64_t, std::int64_t> offsets[] = {{k, 0}, {k, 1}, {k - 1, b}, {-k, -other}, {kMost, kMost}};
        for (const auto& [dx, dy] : offsets) ASSERT_EQ(nearCellDistance(dx, dy), cellDistance(dx, dy)) << dx << "," << dy;
    }
}

// Random inserts, drops of open nodes' f and pops: both lists hand out the
// same nodes in the same order. The kinds: few distinct f values (many ties)
// and frequent drops, where long runs of inserts make the tree split its
// blocks; f rising with the pops as in a search, with a rare drop, so that
// the list moves into the tree and back into buckets again and again; f
// values wider apart than the buckets' window, or below the head's; and a
// list long enough that the tree's block order grows and moves its blocks
// back to the front.
TEST(WalkOpenLists, TheTreeKeepsTheSortedListsOrder) {
    struct Kind {
        const char* what;
        int rounds, ops;
        std::uint32_t inserts, drops;  // of 1000 ops; the rest pop
        std::uint32_t spread;          // of the f values above the base
        std::int32_t rise;             // the base rises by this every 64 pops
        std::uint32_t longInserts;     // of 1000 in the later half of the rounds
    };
    const Kind kinds[] = {
        {"ties and drops", 60, 600, 500, 400, 12, 0, 800},
        {"rising f, rare drops", 30, 3000, 600, 4, 9, 5, 600},
        {"f wider than the window", 30, 1500, 550, 0, 150, 0, 700},
        {"f below the head", 30, 1500, 550, 0, 50, -3, 700},
        {"a long list", 4, 6000, 900, 20, 40, 1, 900},
    };
    std::mt19937 random(7);
    state::OpenListBlocks blocks;  // reused by every round, as a World does
    bool backInBuckets = false;
    for (const Kind& kind : kinds)
        for (int round = 0; round < kind.rounds; ++round) {
            std::vector<PathSearchNode> nodes;
            SortedOpenList list;
            PositionTreeOpenList tree(blocks);
            std::vector<std::uint32_t> open;
            const std::uint32_t inserts = round < kind.rounds / 2 ? kind.inserts : kind.longInserts;
            std::int32_t base = 0;
            std::uint32_t pops = 0;
            for (int op = 0; op < kind.ops; ++op) {
                const std::uint32_t pick = random() % 1000;
                if (pick < inserts || open.empty()) {
                    PathSearchNode node;
                    node.f = base + static_cast<std::int32_t>(random() % kind.spread);
                    const auto index = static_cast<std::uint32_t>(nodes.size());
                    nodes.push_back(node);
                    list.insert(nodes, index);
                    tree.insert(index, node.f);
                    open.push_back(index);
                } else if (pick < inserts + kind.drops) {
                    const std::uint32_t index = open[random() % open.size()];
                    const auto drop = static_cast<std::int32_t>(random() % 4);
                    nodes[index].f -= drop;
                    tree.lowered(index, drop);
                } else {
                    const std::uint32_t fromList = list.popHead(nodes);
                    ASSERT_EQ(tree.popHead(), fromList) << kind.what << " round " << round << " op " << op;
                    std::erase(open, fromList);
                    if (++pops % 64 == 0) base += kind.rise;
                }
                // Every block spare while the list holds nodes: they are in buckets.
                if (!blocks.pool.empty() && blocks.spare.size() == blocks.pool.size() && open.size() > 8)
                    backInBuckets = true;
            }
            if (round == kind.rounds - 1) {
                SCOPED_TRACE(kind.what);
                EXPECT_GT(blocks.pool.size(), 4u);  // the blocks did split
            }
            // The odd rounds leave their nodes for the next round's tree to take back.
            if (round % 2 == 1) continue;
            while (!list.empty()) {
                ASSERT_FALSE(tree.empty());
                const std::uint32_t fromList = list.popHead(nodes);
                ASSERT_EQ(tree.popHead(), fromList) << kind.what;
            }
            EXPECT_TRUE(tree.empty());
        }
    EXPECT_TRUE(backInBuckets);
    EXPECT_GT(blocks.order.size(), 64u);  // the block order grew
}

// Random grids with walls, link ends and heights: the route of every walk,
// its heights and tags, is the same whichever search found it. The kinds of
// grid: mixed; wide open fields, where most nodes tie on f and the open list
// grows long; small fields crowded with links (an end cell's
// two far ends, far ends off the grid or unwalkable, links to their own
// cell), where closed nodes are improved and the improvement spreads; and
// open fields whose links all join a few hub cells, so that an improvement
// reaches a node with eight neighbours and two far ends, of which it keeps
// only nine; and corridors (a wall every few rows with a gap or two, stubs
// off the walls making dead ends), where the open list stays a handful of
// nodes, a new node often goes first or second and a corridor's nodes tie
// on f, with and without links joining corridors; and long fields whose
// links join far cells, so that a far end's f falls further below the
// others' than the open list's buckets reach.
TEST_F(WalkRoutes, BothSearchesFindTheSameRoutes) {
    struct Kind {
        const char* what;
        int rounds;
        std::uint32_t width, widthSpread, height, heightSpread, wallPercent, links, linkSpread;
        std::uint32_t hubs = 0;       // when set, every link joins two of this many cells
        std::uint32_t corridors = 0;  // when set, a wall every this many rows
    };
    const Kind kinds[] = {
        {"mixed", 120, 8, 40, 6, 30, 28, 0, 6},
        {"open fields", 24, 40, 60, 30, 40, 3, 0, 3},
        {"crowded links", 120, 6, 10, 5, 8, 10, 8, 14},
        {"link hubs", 150, 20, 20, 15, 15, 0, 3, 4, 3},
        {"corridors", 60, 20, 60, 12, 30, 0, 0, 1, 0, 3},
        {"wide corridors", 30, 40, 60, 20, 30, 0, 0, 1, 0, 5},
        {"links in corridors", 80, 16, 40, 12, 24, 0, 2, 6, 0, 4},
        {"long links", 16, 120, 60, 12, 12, 3, 2, 4},
    };
    std::mt19937 random(11);
    for (const Kind& kind : kinds)
        for (int round = 0; round < kind.rounds; ++round) {
            const std::uint32_t width = kind.width + random() % kind.widthSpread;
            const std::uint32_t height = kind.height + random() % kind.heightSpread;
            std::vector<std::string> rows(height, std::string(width, '.'));
            for (std::string& row : rows)
                for (char& c : row) {
                    const std::uint32_t roll = random() % 100;
                    c = roll < kind.wallPercent ? '#' : roll < kind.wallPercent + 6 ? static_cast<char>('0' + random() % 10) : '.';
                }
            if (kind.corridors != 0)
                for (std::uint32_t y = kind.corridors - 1; y < height; y += kind.corridors) {
                    rows[y].assign(width, '#');
                    for (std::uint32_t gap = 1 + random() % 2; gap > 0; --gap) rows[y][random() % width] = '.';
                    // A stub down from the wall: a dead end beside it.
                    for (std::uint32_t stub = y + 1, x = random() % width; stub < std::min(height, y + kind.corridors - 1); ++stub)
                        rows[stub][x] = '#';
                }
            std::vector<testing::PathSpec> paths;
            const std::uint32_t links = kind.links + random() % kind.linkSpread;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> hubs;
            for (std::uint32_t i = 0; i < kind.hubs; ++i) hubs.emplace_back(1 + random() % (width - 2), 1 + random() % (height - 2));
            for (std::uint32_t i = 0; i < links; ++i) {
                std::uint32_t sx = random() % width, sy = random() % height;
                std::int64_t dx = random() % width, dy = random() % height;
                if (!hubs.empty()) {
                    std::tie(sx, sy) = hubs[random() % hubs.size()];
                    std::tie(dx, dy) = hubs[random() % hubs.size()];
                } else if (random() % 8 == 0) {
                    dx = random() % 2 == 0 ? -1 : width + 2;  // off the grid
                } else if (random() % 8 == 0) {
                    dx = sx, dy = sy;  // its own cell
                }
                rows[sy][sx] = rows[sy][sx] == 'D' || rows[sy][sx] == 'B' ? 'B' : 'S';
                if (dx >= 0 && dx < width) {
                    char& end = rows[dy][static_cast<std::size_t>(dx)];
                    end = end == 'S' || end == 'B' ? 'B' : 'D';
                }
                testing::PathSpec spec{"p" + std::to_string(i),
                                       {static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(dx),
                                        static_cast<float>(dy)},
                                       {}};
                for (std::uint32_t k = random() % 4; k > 0; --k)
                    spec.points.push_back({static_cast<float>(random() % (width * 8)),
                                           static_cast<float>(random() % (height * 8)), 0.0f,
                                           static_cast<float>(random() % 20)});
                paths.push_back(spec);
            }
            world.geometry.walkMap = mapOf(rows);
            world.geometry.paths = pathsOf(paths);
            // Some link ends are walled up: the link is not taken, the path still named.
            for (data::WalkCell& cell : world.geometry.walkMap.cells)
                if ((cell.flags & 6) != 0 && kind.hubs == 0 && random() % 10 == 0) cell.flags &= static_cast<std::uint8_t>(~1u);
            for (int trip = 0; trip < 4; ++trip) {
                const float fromX = static_cast<float>(random() % (width * 8 + 40)) - 20.0f;
                const float fromY = static_cast<float>(random() % (height * 8 + 40)) - 20.0f;
                const float toX = static_cast<float>(random() % (width * 8)), toY = static_cast<float>(random() % (height * 8));
                ScriptObject& byList = actorAt(fromX, fromY);
                ScriptObject& byFast = actorAt(fromX, fromY);
                ASSERT_TRUE(findWalkRoute(world, byList, {toX, toY}, RouteSearchKind::sorted_list));
                ASSERT_TRUE(findWalkRoute(world, byFast, {toX, toY}, RouteSearchKind::fast));
                const state::WalkRoute& a = byList.engine->walk_route;
                const state::WalkRoute& b = byFast.engine->walk_route;
                ASSERT_EQ(a.points, b.points) << kind.what << " round " << round << " trip " << trip;
                ASSERT_EQ(a.linkTags, b.linkTags);
                ASSERT_EQ(a.heights.size(), b.heights.size());
                for (std::size_t i = 0; i < a.heights.size(); ++i) EXPECT_EQ(a.heights[i], b.heights[i]);
            }
        }
}

}  // namespace
}  // namespace halvren::world
