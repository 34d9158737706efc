/*
 * Checks the building blocks around an actor's order queue: making and queueing orders, the tick
 * that adds one and runs the queue, the test for an idle actor, the walk speed and placing an
 * actor on an area's outline. Several tests work on bare vectors or records, so no world has to
 * run. The others share the fixture's world, where an actor is a script object tied to an engine
 * record, and read results from that record and the object's position variables.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/tick/actor_orders.h"
#include "world/tick/placement.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::ActorOrder;
using state::ActorOrderKind;

// Actors start at -1 for x, y, z and angle, so a coordinate written by a placement, such as a
// height of 25, differs from the starting value.
class ActorOrders : public ::testing::Test {
protected:
    // The rules outlive the fixture. The walk speed test switches project mode on, and without
    // this reset the setting would leak into tests that run later in the same process.
    void TearDown() override { rules::resetRules(); }

    ScriptObject& actor(std::string_view name) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        world.engineRecords.back()->kind = state::ObjectKind::actor;
        made->engine = world.engineRecords.back().get();
        for (std::string_view axis : {"x", "y", "z", "angle"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(-1.0f), VarKind::float_}));
        return *made;
    }

    state::World world;
};

TEST_F(ActorOrders, QueueKeepsItsOrderAndItsOwnTexts) {
    std::vector<ActorOrder> queue;
    {
        // The order must keep its own copy of the text: this string is first overwritten and then
        // destroyed at the end of the block, before the queue is read.
        std::string scriptletText = "walk_fast";
        ASSERT_TRUE(appendActorOrder(queue, ActorOrder::animation(scriptletText)));
        scriptletText.assign("overwritten");
    }
    ASSERT_TRUE(appendActorOrder(queue, ActorOrder::wait(3)));
    // Going in last but at the front, the call pushes the animation to index 1 and the wait to
    // index 2.
    ASSERT_TRUE(pushActorOrderFront(queue, ActorOrder::call("door", "open")));
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].kind, ActorOrderKind::call);
    EXPECT_EQ(queue[0].name, "door");
    EXPECT_EQ(queue[0].second, "open");
    EXPECT_EQ(queue[1].name, "walk_fast");
    EXPECT_EQ(queue[2].ticks, 3u);
}

TEST_F(ActorOrders, TheEighteenKindsCarryTheirPayloads) {
    struct Case {
        ActorOrder order;
        ActorOrderKind kind;
    };
    // The row order matters: the loop below expects row n to have the numeric kind n, from 0 to
    // 17, and the payload checks pick rows by index. A kind inserted in the middle shifts both.
    const Case cases[] = {
        {ActorOrder::animation("a"), ActorOrderKind::animation},
        {ActorOrder::clearIdle(), ActorOrderKind::clear_idle},
        {ActorOrder::wait(1), ActorOrderKind::wait},
        {ActorOrder::call("o", "f"), ActorOrderKind::call},
        {ActorOrder::asyncAnimation("a", 1), ActorOrderKind::async_animation},
        {ActorOrder::animationEx("a", 3, 1, 1), ActorOrderKind::animation_ex},
        {ActorOrder::idle(""), ActorOrderKind::idle},
        {ActorOrder::walkAnimation("run", 2.0f, 1), ActorOrderKind::walk_animation},
        {ActorOrder::walk(10.0f, 20.0f), ActorOrderKind::walk},
        {ActorOrder::turnTo(1.5f), ActorOrderKind::angle},
        {ActorOrder::markMoved(), ActorOrderKind::mark_moved},
        {ActorOrder::justify(), ActorOrderKind::justify},
        {ActorOrder::place("area", 2), ActorOrderKind::place},
        {ActorOrder::setStance(4), ActorOrderKind::stance},
        {ActorOrder::clearLinks(), ActorOrderKind::clear_links},
        {ActorOrder::link("hand", "gun"), ActorOrderKind::link},
        {ActorOrder::waitCrossfade(), ActorOrderKind::wait_crossfade},
        {ActorOrder::idleDefer(1), ActorOrderKind::idle_defer},
    };
    int kind = 0;
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(c.order.kind), kind++);
    EXPECT_EQ(cases[5].order.repeats, 3);
    EXPECT_EQ(cases[7].order.speed, 2.0f);
    EXPECT_EQ(cases[8].order.y, 20.0f);
    EXPECT_EQ(cases[12].order.pointIndex, 2u);
    EXPECT_EQ(cases[15].order.second, "gun");
}

TEST_F(ActorOrders, TickAppendsThenRunsTheQueue) {
    ScriptObject& a = actor("guard");
    // The order is appended and taken in the same tick, so the queue is already empty and the 2
    // has moved to order_wait. The tick that takes a wait does not count it down.
    ASSERT_TRUE(tickActorOrders(world, a, ActorOrder::wait(2)));
    EXPECT_TRUE(a.engine->order_queue.empty());
    EXPECT_EQ(a.engine->order_wait, 2u);
    // The wait counts down one per run; the walk waits behind it.
    ASSERT_TRUE(tickActorOrders(world, a, ActorOrder::walk(5.0f, 6.0f)));
    ASSERT_EQ(a.engine->order_queue.size(), 1u);
    EXPECT_EQ(a.engine->order_queue[0].kind, ActorOrderKind::walk);
    EXPECT_EQ(a.engine->order_wait, 1u);
}

TEST_F(ActorOrders, IdleOnlyWhenNothingIsLeftToDo) {
    struct Case {
        const char* what;
        void (*busy)(state::WorldObject&);
        bool idle;
    };
    // A blocking animation alone keeps the actor busy, but done, async or frozen each lift that. A
    // route counts only while nextPoint is short of its end, so one point with nextPoint 1 is
    // finished.
    const Case cases[] = {
        {"fresh", [](state::WorldObject&) {}, true},
        {"blocking animation", [](state::WorldObject& r) { r.anim_blocking = 1; }, false},
        {"blocking but done", [](state::WorldObject& r) { r.anim_blocking = 1, r.anim_done = 1; }, true},
        {"blocking but async", [](state::WorldObject& r) { r.anim_blocking = 1, r.anim_async = 1; }, true},
        {"blocking but frozen", [](state::WorldObject& r) { r.anim_blocking = 1, r.frozen = 1; }, true},
        {"route left", [](state::WorldObject& r) { r.walk_route.points.push_back({1, 1}); }, false},
        {"route walked", [](state::WorldObject& r) { r.walk_route.points.push_back({1, 1}), r.walk_route.nextPoint = 1; }, true},
        {"orders queued", [](state::WorldObject& r) { r.order_queue.push_back(ActorOrder::markMoved()); }, false},
        {"order wait", [](state::WorldObject& r) { r.order_wait = 1; }, false},
        {"turning", [](state::WorldObject& r) { r.turning = 1; }, false},
    };
    for (const Case& c : cases) {
        state::WorldObject record;
        c.busy(record);
        EXPECT_EQ(isActorIdle(record), c.idle) << c.what;
    }
}

TEST_F(ActorOrders, WalkSpeedOfTheLook) {
    state::WorldObject record;
    record.walk_speed_by_anim[state::kClassicWalkState] = 2.5f;
    EXPECT_FLOAT_EQ(lookWalkSpeed(record), 2.5f);
    // In project mode the speed comes from the named entries instead. None is filled in yet, so
    // the result is the default 1.0 and not the 2.5 set above.
    rules::setProjectMode(true);
    EXPECT_FLOAT_EQ(lookWalkSpeed(record), 1.0f);
    // The text goes into a fixed array without a terminator, so length is what marks its end. The
    // text must fit the array, as the copy does not check.
    auto name = [](state::WalkSpeedByName& entry, std::string_view text, float speed) {
        std::copy(text.begin(), text.end(), entry.name.begin());
        entry.length = static_cast<std::uint8_t>(text.size());
        entry.speed = speed;
    };
    // "walker" must not match as a longer name that begins with "walk". "WALK" matches regardless
    // of case and, coming before "walk", wins with 3.0 over 4.0.
    name(record.walk_speed_by_name[0], "walker", 9.0f);
    name(record.walk_speed_by_name[1], "WALK", 3.0f);
    name(record.walk_speed_by_name[2], "walk", 4.0f);
    EXPECT_FLOAT_EQ(lookWalkSpeed(record), 3.0f);
}

TEST_F(ActorOrders, PutOnPathWalksTheOutlineFromTheStartPoint) {
    // Outline points are x, y and the angle the actor takes there.
    world.geometry.areas.push_back({"track", {{0, 0, 0.5f}, {16, 0, 1.0f}, {32, 8, 1.5f}, {48, 8, 2.0f}}, {}});
    world.geometry.areas.push_back({"empty", {}, {}});
    ScriptObject& level = **world.runtime->createObject("level", nullptr);
    ASSERT_TRUE(setObjectVar(level, "speed_scale", {ScriptValue::ofFloat(2.0f), VarKind::float_}));
    world.level_object = &level;
    ScriptObject& car = actor("car");
    car.engine->walk_speed_by_anim[state::kClassicWalkState] = 1.5f;
    car.engine->walk_route.walkAnim = "drive";
    // Leftovers of an earlier route: the placement has to put facedPoint back to -1 and nextPoint
    // to 0, but keep walkAnim.
    car.engine->walk_route.facedPoint = 3;
    car.engine->walk_route.nextPoint = 7;

    // Start index 1 places the car at (16, 0) with angle 1.0, and the two points after it become
    // the route. The area is found although its name is written in another case.
    ASSERT_TRUE(putActorOnPath(world, car, "TRACK", 25.0f, 1));
    const Point3 start = positionOf(car);
    const state::Vec3 expected = state::backgroundToWorldAt(world.projection, 16, 0, 25.0f);
    EXPECT_FLOAT_EQ(start.x, expected.x);
    EXPECT_FLOAT_EQ(start.z, 25.0f);  // the given height, not a walk map's
    EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(car)->value), 1.0f);
    const state::WalkRoute& route = car.engine->walk_route;
    ASSERT_EQ(route.points.size(), 2u);
    const state::Vec3 last = state::backgroundToWorldAt(world.projection, 48, 8, 25.0f);
    EXPECT_FLOAT_EQ(route.points[1].x, last.x);
    EXPECT_FLOAT_EQ(route.points[1].y, last.y);
    EXPECT_TRUE(route.heights.empty());
    EXPECT_TRUE(route.linkTags.empty());
    EXPECT_EQ(route.nextPoint, 0u);
    EXPECT_EQ(route.facedPoint, -1);
    EXPECT_EQ(route.walkAnim, "drive");
    // The actor's walk speed 1.5 times the level's speed_scale 2.0.
    EXPECT_FLOAT_EQ(route.walkSpeed, 3.0f);
    EXPECT_EQ(route.pathWalk, 1);
    EXPECT_EQ(car.engine->order_wait, 1u);
    EXPECT_EQ(car.engine->placed, 1);

    // Beyond the outline: its last point and an empty route; negative: the first.
    ASSERT_TRUE(putActorOnPath(world, car, "track", 0.0f, 99));
    EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(car)->value), 2.0f);
    EXPECT_TRUE(car.engine->walk_route.points.empty());
    ASSERT_TRUE(putActorOnPath(world, car, "track", 0.0f, -4));
    EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(car)->value), 0.5f);
    EXPECT_EQ(car.engine->walk_route.points.size(), 3u);

    // No outline or one without points: nothing changes.
    car.engine->placed = 0;
    ASSERT_TRUE(putActorOnPath(world, car, "empty", 0.0f, 0));
    ASSERT_TRUE(putActorOnPath(world, car, "missing", 0.0f, 0));
    EXPECT_EQ(car.engine->placed, 0);
    EXPECT_EQ(car.engine->walk_route.points.size(), 3u);
}

}  // namespace
}  // namespace halvren::world
