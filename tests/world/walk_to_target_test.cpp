// The walks of the world clicks: the snap to a floor cell, the party's
// followers staying or picking spots of the follow window, their waits and
// draws, the hero's walk alone, and the party's walk to a named target.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/program_random.h"
#include "base/program_state.h"
#include "data/level/level_geometry.h"
#include "support/level_fixtures.h"
#include "support/native_rig.h"
#include "world/tick/actor_orders.h"
#include "world/tick/placement.h"
#include "world/tick/walk_route.h"
#include "world/tick/walk_to_target.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using rigs::num;

data::WalkMap targetMapOf(const std::vector<std::string>& rows) {
    auto parsed = data::parseWalkMap(halvren::testing::walkMapOfRows(rows));
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? std::move(parsed).value() : data::WalkMap{};
}

// Rows of `width` cells, floor left of column `wall` and wall from it on.
std::vector<std::string> floorThenWall(std::size_t width, std::size_t height, std::size_t wall) {
    std::string row(width, '#');
    for (std::size_t x = 0; x < wall && x < width; ++x) row[x] = '.';
    return std::vector<std::string>(height, row);
}

state::Vec2 cellCentre(std::int64_t x, std::int64_t y) {
    return {(static_cast<float>(x) + 0.5f) * 8.0f, (static_cast<float>(y) + 0.5f) * 8.0f};
}

class WalkToTarget : public rigs::NativeRig {
protected:
    void SetUp() override { world.geometry.walkMap = targetMapOf(floorThenWall(60, 40, 60)); }
    void TearDown() override {
        resetProgramState();
        NativeRig::TearDown();
    }
    ScriptObject& hero(std::string_view name, state::Vec2 at) {
        ScriptObject& made = make(name, state::ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->in_party = 1;
        const state::Vec3 point = backgroundToWorld(world, false, at.x, at.y);
        setPosition(made, {point.x, point.y, point.z});
        return made;
    }
    // Where the actor is sent: its queued walk order, else its route's end.
    std::optional<state::Vec2> target(ScriptObject& actor) const {
        for (const state::ActorOrder& order : actor.engine->order_queue)
            if (order.kind == state::ActorOrderKind::walk) return state::Vec2{order.x, order.y};
        const state::WalkRoute& route = actor.engine->walk_route;
        if (route.points.empty()) return std::nullopt;
        const float z = route.heights.empty() || std::isnan(route.heights.back()) ? 0.0f : route.heights.back();
        return state::projectToBackground(world.projection, {route.points.back().x, route.points.back().y, z});
    }
    // The wait before its walk: a queued wait order, else the wait it started.
    std::uint32_t waitOf(ScriptObject& actor) const {
        const auto& queue = actor.engine->order_queue;
        if (!queue.empty() && queue.front().kind == state::ActorOrderKind::wait) return queue.front().ticks;
        return actor.engine->order_wait;
    }
    // How many draws took the generator from `from` to its state now.
    static std::uint64_t drawsSince(std::uint32_t from) {
        std::uint32_t at = from;
        for (std::uint64_t n = 0; n < 5000; ++n) {
            if (at == programRandomState()) return n;
            at = randomStep(at);
        }
        return 5000;
    }
};

void expectNear(std::optional<state::Vec2> got, state::Vec2 want) {
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, want.x, 0.01f);
    EXPECT_NEAR(got->y, want.y, 0.01f);
}

TEST_F(WalkToTarget, TheDiscTakesTheCellsWithinFourOfACell) {
    FollowWindow window;
    window.fill(1);
    const WalkCell d{100, 100};
    removeFormationDisc(window, d, d);
    const int spans[] = {1, 5, 7, 7, 9, 7, 7, 5, 1};
    for (int dy = -4; dy <= 4; ++dy) {
        int taken = 0;
        for (int dx = -15; dx < 15; ++dx) taken += window[std::size_t((dy + 15) * 30 + (dx + 15))] == 0 ? 1 : 0;
        EXPECT_EQ(taken, spans[dy + 4]) << dy;
    }
    // Cells outside the window are skipped, not wrapped.
    window.fill(1);
    removeFormationDisc(window, d, {d.x + 14, d.y - 15});
    std::size_t taken = 0;
    for (std::uint8_t cell : window) taken += cell == 0 ? 1 : 0;
    EXPECT_EQ(taken, 17u);  // the quarter of the disc inside: 5 + 4 + 4 + 3 + 1
    EXPECT_EQ(window[std::size_t(0 * 30 + 29)], 0);
    EXPECT_EQ(window[std::size_t(0 * 30 + 28)], 0);
    EXPECT_EQ(window[std::size_t(1 * 30 + 29)], 0);
}

TEST_F(WalkToTarget, AWallClickSnapsToTheNearestFloorOfItsBlockOrStaysAsClicked) {
    world.geometry.walkMap = targetMapOf(floorThenWall(60, 40, 10));
    ScriptObject& leader = hero("leader", cellCentre(2, 5));
    // Cell (11, 5) is a wall; (9, 5), two cells left, the nearest floor.
    auto accepted = walkToTarget(world, leader, cellCentre(11, 5));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(world.walk_target_valid, 1);
    expectNear(target(leader), cellCentre(9, 5));
    // Deep in the wall no floor lies within the block: the point stays and
    // the route search finds its own goal, as for a plain walk there.
    ScriptObject& other = hero("other", cellCentre(2, 5));
    other.engine->in_party = 0;
    ASSERT_TRUE(findWalkRoute(world, other, cellCentre(30, 5)));
    ASSERT_TRUE(walkToTarget(world, leader, cellCentre(30, 5)));
    EXPECT_EQ(target(leader).has_value(), target(other).has_value());
    if (target(other)) expectNear(target(leader), *target(other));
}

TEST_F(WalkToTarget, AnUnreachableTargetFarAwayIsNotAcceptedAndMovesNoFollower) {
    // A wall splits the floor; the leader stands left of it.
    std::vector<std::string> rows = floorThenWall(60, 40, 60);
    for (std::string& row : rows) row[20] = row[21] = row[22] = row[23] = row[24] = row[25] = row[26] = row[27] = row[28] = '#';
    world.geometry.walkMap = targetMapOf(rows);
    ScriptObject& leader = hero("leader", cellCentre(5, 5));
    ScriptObject& follower = hero("follower", cellCentre(8, 5));
    world.walk_target_valid = 1;
    auto accepted = walkToTarget(world, leader, cellCentre(40, 5));
    ASSERT_TRUE(accepted);
    EXPECT_FALSE(*accepted);
    EXPECT_EQ(world.walk_target_valid, 0);
    EXPECT_FALSE(target(follower));
    // A reachable point makes the flag valid again.
    auto near = walkToTarget(world, leader, cellCentre(5, 8));
    ASSERT_TRUE(near);
    EXPECT_TRUE(*near);
    EXPECT_EQ(world.walk_target_valid, 1);
}

TEST_F(WalkToTarget, FollowersStayCloseMoveWhenTooCloseOrFarAndKeepApart) {
    programRandomSeed(12345);
    const WalkCell d{30, 20};
    ScriptObject& leader = hero("leader", cellCentre(5, 20));
    ScriptObject& five = hero("five", cellCentre(d.x + 5, d.y));
    ScriptObject& four = hero("four", cellCentre(d.x + 4, d.y));
    ScriptObject& fifteen = hero("fifteen", cellCentre(d.x, d.y + 15));
    four.engine->order_wait = 3;  // busy: it walks without a wait
    ScriptObject& outside = hero("outside", cellCentre(d.x - 1, d.y));
    var(outside, "outside_party", num(1), VarKind::int_);
    ScriptObject& hidden = hero("hidden", cellCentre(d.x + 1, d.y));
    hidden.engine->drawn = 0;
    const std::uint32_t seed = programRandomState();
    auto accepted = walkToTarget(world, leader, cellCentre(d.x, d.y));
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(*accepted);
    expectNear(target(leader), cellCentre(d.x, d.y));
    // Five cells away on a free cell: it stays, whatever its draw.
    EXPECT_FALSE(target(five));
    EXPECT_EQ(waitOf(five), 0u);
    // Four away (the leader's disc) and fifteen away (past every radius) move.
    ASSERT_TRUE(target(four));
    ASSERT_TRUE(target(fifteen));
    for (const auto& queued : four.engine->order_queue) EXPECT_NE(queued.kind, state::ActorOrderKind::wait);
    const std::uint32_t wait = waitOf(fifteen);
    EXPECT_GE(wait, 15u);
    EXPECT_LE(wait, 49u);
    // Those not following get nothing.
    EXPECT_FALSE(target(outside));
    EXPECT_FALSE(target(hidden));
    // Every spot is more than 4 cells from the others and from the destination.
    std::vector<state::Vec2> spots{cellCentre(d.x, d.y), cellCentre(d.x + 5, d.y), *target(four), *target(fifteen)};
    for (std::size_t i = 0; i < spots.size(); ++i)
        for (std::size_t j = i + 1; j < spots.size(); ++j) {
            const float dx = (spots[i].x - spots[j].x) / 8.0f, dy = (spots[i].y - spots[j].y) / 8.0f;
            EXPECT_GT(dx * dx + dy * dy, 16.0f) << i << " " << j;
        }
    // One draw per stay test, two per try and one per wait: an even count in
    // all (1 + 1 + 2a + 1 + 2b + 1), the last of them the wait's.
    const std::uint64_t draws = drawsSince(seed);
    EXPECT_EQ(draws % 2, 0u);
    EXPECT_GE(draws, 6u);
    const std::uint32_t last = randomAdvance(seed, draws);
    EXPECT_EQ(wait, 15u + static_cast<std::uint32_t>(randomValue(last)) % 35u);
}

TEST_F(WalkToTarget, WithoutAWalkMapTheHeroWalksAloneAndIsAccepted) {
    world.geometry.walkMap = {};
    ScriptObject& leader = hero("leader", {40, 40});
    ScriptObject& follower = hero("follower", {60, 40});
    const std::uint32_t seed = programRandomState();
    auto accepted = walkToTarget(world, leader, {300, 200});
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(*accepted);
    EXPECT_FALSE(target(follower));
    EXPECT_EQ(programRandomState(), seed);
}

TEST_F(WalkToTarget, TheUseWalkGoesAloneAndLeavesTheValidFlag) {
    ScriptObject& leader = hero("leader", cellCentre(5, 5));
    ScriptObject& follower = hero("follower", cellCentre(8, 5));
    world.walk_target_valid = 0;
    auto accepted = walkToUseTarget(world, leader, cellCentre(40, 30));
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(world.walk_target_valid, 0);
    expectNear(target(leader), cellCentre(40, 30));
    EXPECT_FALSE(target(follower));
}

TEST_F(WalkToTarget, ThePartyWalksToANamedTargetAllToOnePoint) {
    data::LevelPath gate;
    gate.name = "Gate";
    gate.link = {0.0f, 0.0f, 50.0f, 30.0f};
    world.geometry.paths.push_back(gate);
    ScriptObject& leader = hero("leader", cellCentre(5, 5));
    ScriptObject& a = hero("a", cellCentre(8, 5));
    ScriptObject& b = hero("b", cellCentre(8, 9));
    b.engine->order_queue.push_back(state::ActorOrder::wait(9));
    ASSERT_TRUE(walkToPoint(world, leader, "nowhere"));
    EXPECT_FALSE(target(leader));
    ASSERT_TRUE(walkToPoint(world, leader, "gATE"));
    EXPECT_EQ(world.walk_target_valid, 1);
    for (ScriptObject* walker : {&leader, &a, &b}) expectNear(target(*walker), cellCentre(50, 30));
    EXPECT_TRUE(b.engine->order_queue.empty());
}

}  // namespace
}  // namespace halvren::world
