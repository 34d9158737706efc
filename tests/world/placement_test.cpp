/*
 * Checks the chain that turns background pixels into world places and puts actors there. The first
 * tests pin the projection in both directions, with and without a camera, then the floor height a
 * walk map gives for a pixel. The placement tests build on both: a pixel from a named area gets
 * its height from a walk map, is projected back into the world and is written into an actor's
 * script variables, while the flags and orders live in its engine record. Polygon hit tests, the
 * line-up in view, the selected actor and the reset of animation states follow. Both fixtures own
 * a world whose records must outlive the script objects' raw pointers to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/tick/area_outline.h"
#include "world/interact/click_support.h"
#include "world/view/camera_projection.h"
#include "world/tick/placement.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::CameraProjection;
using state::Vec2;
using state::Vec3;

// A walk map of `width` × `height` cells, each cell's height given row by row.
data::WalkMap walkMap(std::uint32_t width, std::uint32_t height, const std::vector<std::int16_t>& heights,
                      std::uint8_t flags = 1) {
    // Heights are signed but the cells store them as unsigned 16-bit patterns: -10 goes in as
    // 65526 and has to be read back as signed. Pass width × height values, since nothing here
    // checks the number.
    data::WalkMap map;
    map.width = width;
    map.height = height;
    map.present = true;
    for (std::int16_t h : heights) map.cells.push_back({static_cast<std::uint16_t>(h), flags});
    return map;
}

// A camera looking down the world's y axis from above and behind.
CameraProjection tiltedCamera() {
    // The eye stands 5 up and 10 back from a target at the origin, in camera units. One world unit
    // is 0.01 of these, so the floor offset of 0.5 amounts to 50 world units.
    CameraFields fields;
    fields.perspective = 1;
    fields.eyeX = 0.0f;
    fields.eyeY = 5.0f;
    fields.eyeZ = -10.0f;
    fields.targetX = 0.0f;
    fields.targetY = 0.0f;
    fields.targetZ = 0.0f;
    fields.fov = 60.0f;
    fields.cameraScale = 0.01f;
    fields.floorZ = 0.5f;
    return makeCameraProjection(fields, BackgroundSize{640.0f, 480.0f});
}

// Rules are reset after each test so that state held outside the fixture does not reach the next
// one.
class Placement : public ::testing::Test {
protected:
    void TearDown() override { rules::resetRules(); }

    // An actor with float position variables and an angle of the kind.
    ScriptObject& actor(std::string_view name, bool hero = false, VarKind angleKind = VarKind::float_) {
        // The world owns the record through a unique_ptr, so the raw pointer in the script object
        // stays good when more actors make the vector grow.
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        state::WorldObject& record = *world.engineRecords.back();
        record.kind = state::ObjectKind::actor;
        record.hero = hero ? 1 : 0;
        // The position starts at -1 on each axis, which the tests below read as "not moved".
        made->engine = &record;
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(-1.0f), VarKind::float_}));
        // The variable's kind decides what a placement leaves in it: a float keeps the whole
        // angle, an int loses the fraction.
        EXPECT_TRUE(setObjectVar(*made, "angle", {zeroOfKind(angleKind), angleKind}));
        return *made;
    }
    static Point3 at(ScriptObject& object) { return positionOf(object); }
    static float angleOf(ScriptObject& object) { return valueAsFloat(angleSlot(object)->value); }
    // The third number of a point is the angle an actor takes there, not a height. The control
    // point has no angle of its own.
    void addArea(std::string name, std::vector<std::array<float, 3>> points, std::array<float, 2> control = {}) {
        world.geometry.areas.push_back({std::move(name), std::move(points), control});
    }

    state::World world;
};

TEST(ScreenPosition, IsometricProjectionAndItsInverse) {
    // A default projection has no camera, which selects the fixed isometric formula. For x = 100
    // it gives 100 × 0.8660254 across and 100 × 0.5 / 1.4121 = 35.408 down.
    const CameraProjection none;
    const Vec2 origin = state::projectToBackground(none, {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_FLOAT_EQ(origin.y, 0.0f);
    const Vec2 east = state::projectToBackground(none, {100.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(east.x, 86.60254f);
    EXPECT_FLOAT_EQ(east.y, 35.408257f);
    const Vec2 raised = state::projectToBackground(none, {100.0f, 0.0f, 14.121f});
    // Height is divided by the same 1.4121, so 14.121 lifts the point by 10 pixels; y grows
    // downwards on the background.
    EXPECT_NEAR(raised.y, east.y - 10.0f, 1e-4);

    // A pixel alone does not fix a world point, so the way back needs the height the point started
    // from. The tolerance grows with the coordinate because the floats lose absolute precision
    // there.
    const Vec3 points[] = {{10.0f, 20.0f, 0.0f}, {-300.0f, 45.5f, 12.0f}, {1000.0f, -7.0f, -30.0f}};
    for (const Vec3& p : points) {
        const Vec2 b = state::projectToBackground(none, p);
        const Vec3 back = state::backgroundToWorldAt(none, b.x, b.y, p.z);
        EXPECT_NEAR(back.x, p.x, 1e-3 * (1 + std::fabs(p.x)));
        EXPECT_NEAR(back.y, p.y, 1e-3 * (1 + std::fabs(p.y)));
        EXPECT_FLOAT_EQ(back.z, p.z);
    }
}

TEST(ScreenPosition, CameraProjectionAndItsInverse) {
    const CameraProjection camera = tiltedCamera();
    ASSERT_EQ(camera.present, 1);
    // The target is seen at the background's centre.
    const Vec2 centre = state::projectToBackground(camera, {0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(centre.x, 320.0f, 1e-3);
    EXPECT_NEAR(centre.y, 240.0f, 1e-3);
    // Back at a height: the point on that height's plane, raised by the floor offset.
    const Vec3 floor = state::backgroundToWorldAt(camera, 400.0f, 300.0f, 0.0f);
    // Height 0 was asked for and 50 comes back, so a caller must take z from the result and not
    // reuse the height it passed in.
    EXPECT_NEAR(floor.z, 0.5f / 0.01f, 1e-2);
    // The raised point projects to the pixel it came from, so the offset must not be added a
    // second time on the way forward.
    const Vec2 again = state::projectToBackground(camera, floor);
    EXPECT_NEAR(again.x, 400.0f, 1e-2);
    EXPECT_NEAR(again.y, 300.0f, 1e-2);
    // A point behind the eye lands far off screen rather than failing.
    const Vec2 behind = state::projectToBackground(camera, {0.0f, -5000.0f, 100.0f});
    // At scale 0.01, with y and z swapped, the world point (0, -5000, 100) is (0, 1, -50) for the
    // camera, well behind the eye at z = -10.
    EXPECT_TRUE(std::isfinite(behind.x) && std::isfinite(behind.y));
    EXPECT_GT(std::fabs(behind.y - 240.0f), 10000.0f);
}

TEST(ScreenPosition, ARayAlongTheFloorGivesTheEyesPoint) {
    CameraProjection camera;
    camera.present = 1;
    camera.eye = {2.0f, 3.0f, 4.0f};
    camera.forward = {0.0f, 0.0f, 1.0f};
    camera.right = {1.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 1.0f, 0.0f};
    camera.scale = {100.0f, 100.0f};
    camera.centre = {320.0f, 240.0f};
    camera.worldScale = 0.5f;
    // Pixel 240 is the vertical centre, so the ray has no upward part and meets no horizontal
    // plane; the height 7 goes unused. The eye (2, 3, 4) divided by the scale 0.5 is (4, 6, 8),
    // and swapping y and z makes it the world point (4, 8, 6).
    const Vec3 point = state::backgroundToWorldAt(camera, 500.0f, 240.0f, 7.0f);
    EXPECT_FLOAT_EQ(point.x, 4.0f);
    EXPECT_FLOAT_EQ(point.y, 8.0f);
    EXPECT_FLOAT_EQ(point.z, 6.0f);
}

TEST_F(Placement, ScreenPosOfReadsThePositionVariables) {
    ScriptObject& a = actor("a");
    setPosition(a, {100.0f, 0.0f, 0.0f});
    Vec2 p = screenPosOf(world, a);
    EXPECT_FLOAT_EQ(p.x, 86.60254f);
    // The projection is read from the world at each call, so replacing it changes the next answer
    // without touching the actor.
    world.projection = tiltedCamera();
    setPosition(a, {0.0f, 0.0f, 0.0f});
    p = screenPosOf(world, a);
    EXPECT_NEAR(p.x, 320.0f, 1e-3);
    EXPECT_NEAR(p.y, 240.0f, 1e-3);
}

TEST(WalkHeight, CellsInsideAndOutsideTheMap) {
    // 2 × 2 cells of 8 × 8 pixels; the last cell is not walkable.
    data::WalkMap map = walkMap(2, 2, {5, -10, 300, -32768});
    // Cells lie row by row, so index 3 is column 1 of row 1, the cell that holds -32768.
    map.cells[3].flags = 0;
    struct Case {
        float x, y, height;
    };
    // A pixel is divided by 8 to find its cell: 7.9 is still column 0, 8 is column 1 and 16 is
    // past the last. The value -0.1 must count as outside although cutting off its fraction would
    // give column 0. Huge values are outside too, while NaN gets the height of the first cell.
    const Case cases[] = {
        {0.0f, 0.0f, 5.0f},     {7.9f, 7.9f, 5.0f},    {8.0f, 0.0f, -10.0f}, {0.0f, 8.0f, 300.0f},
        {15.9f, 15.9f, -32768.0f},  // an unwalkable cell keeps its height
        {-0.1f, 0.0f, 0.0f},    {0.0f, -3.0f, 0.0f},   {16.0f, 0.0f, 0.0f},  {0.0f, 16.0f, 0.0f},
        {1e30f, 0.0f, 0.0f},    {-1e30f, 0.0f, 0.0f},  {std::numeric_limits<float>::quiet_NaN(), 0.0f, 5.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(walkHeightAt(map, c.x, c.y), c.height) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(walkHeightAt(data::WalkMap{}, 0.0f, 0.0f), 0.0f);
}

TEST_F(Placement, BackgroundToWorldStandsOnTheChosenWalkMap) {
    // No walk map: height 0.
    Vec3 p = backgroundToWorld(world, false, 4.0f, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // One cell covers pixels 0 to 8, so the point (4, 4) stands on it.
    world.geometry.walkMap = walkMap(1, 1, {20});
    p = backgroundToWorld(world, false, 4.0f, 4.0f);
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    // The second layer when asked and present, else the first.
    EXPECT_FLOAT_EQ(backgroundToWorld(world, true, 4.0f, 4.0f).z, 20.0f);
    world.geometry.walkMap2 = walkMap(1, 1, {-7});
    EXPECT_FLOAT_EQ(backgroundToWorld(world, true, 4.0f, 4.0f).z, -7.0f);
    EXPECT_FLOAT_EQ(backgroundToWorld(world, false, 4.0f, 4.0f).z, 20.0f);
    const Vec3 expected = state::backgroundToWorldAt(world.projection, 4.0f, 4.0f, -7.0f);
    // The two numbers are background pixels here as well. Taken as cell indexes, (4, 4) would lie
    // outside this 1 × 1 map and give height 0 instead of -7.
    const Vec3 cell = walkCellToWorld(world, world.geometry.walkMap2, 4.0f, 4.0f);
    EXPECT_EQ(cell, expected);
}

TEST(NamedEntries, FirstOfTheNameIgnoringCase) {
    const std::vector<data::ScriptletPoint> points{
        {"door", 1, 2, 0.5f}, {"Door", 3, 4, 0}, {"", 5, 6, 1}, {"doorway", 7, 8, 0}, {"", 9, 9, 9}};
    struct Case {
        std::string_view name;
        bool found;
        float x;
    };
    // An empty name is looked up like any other and finds the first unnamed entry, with x = 5. A
    // mere beginning of a name, such as "doo", finds nothing.
    const Case cases[] = {{"DOOR", true, 1}, {"doorway", true, 7}, {"", true, 5}, {"doo", false, 0}, {"window", false, 0}};
    for (const Case& c : cases) {
        const FoundNamedEntry found = findNamedEntry(points, c.name);
        EXPECT_EQ(found.found, c.found) << c.name;
        EXPECT_FLOAT_EQ(found.entry.x, c.x) << c.name;
        // A miss hands back a blank entry, so its zeros look like a real position unless the
        // caller tests the found flag.
        if (!c.found) {
            EXPECT_TRUE(found.entry.name.empty() && found.entry.y == 0 && found.entry.angle == 0);
        }
    }
    EXPECT_EQ(findNamedEntry(points, "DOOR").entry.name, "door");
}

TEST_F(Placement, NamedPointPlacementStopsTheActorFirst) {
    addArea("start", {{16.0f, 8.0f, 1.5f}, {100.0f, 50.0f, 2.0f}});
    // Four cells of 8 pixels cover 32 × 32 pixels: the area's first point (16, 8) is on the map
    // and its second (100, 50) is not.
    world.geometry.walkMap = walkMap(4, 4, std::vector<std::int16_t>(16, 12));
    ScriptObject& a = actor("hero", false, VarKind::int_);
    state::WorldObject& record = *a.engine;
    // Gives the actor pending orders, a wait, a turn, a blocking animation and a route, so that
    // each later check sees a value the placement had to change.
    auto busy = [&] {
        record.order_queue.push_back(state::ActorOrder::wait(3));
        record.order_wait = 4;
        record.turning = 1;
        record.turn_target = 2.0f;
        record.anim_blocking = 1;
        record.anim_done = 0;
        record.walk_route.points = {{1.0f, 1.0f}};
    };

    struct Case {
        std::string_view area;
        std::int64_t index;
        bool moves;
    };
    // The last three cases have no point to go to: an index past the end, a negative one and an
    // unknown area. The actor is still stopped, but its position and placed flag stay as they
    // were.
    const Case cases[] = {{"START", 0, true}, {"start", 2, false}, {"start", -1, false}, {"nowhere", 0, false}};
    for (const Case& c : cases) {
        busy();
        setPosition(a, {-1.0f, -1.0f, -1.0f});
        // Cleared in each round, otherwise the flag from the first case would hide a wrong result
        // in the later ones.
        record.placed = 0;
        placeActorAtNamedPoint(world, a, c.area, c.index, 0);
        EXPECT_TRUE(record.order_queue.empty()) << c.area << c.index;
        EXPECT_EQ(record.order_wait, 0u);
        EXPECT_EQ(record.turning, 0);
        EXPECT_FLOAT_EQ(record.turn_target, 0.0f);
        // The blocking animation is ended by marking it done, not by leaving the flag at 0.
        EXPECT_EQ(record.anim_done, 1);
        EXPECT_TRUE(record.walk_route.points.empty());
        EXPECT_EQ(record.placed, c.moves ? 1 : 0) << c.area << c.index;
        EXPECT_EQ(at(a).x == -1.0f, !c.moves) << c.area << c.index;
    }
    // The point on the walk map's floor, the angle truncated into the int variable.
    placeActorAtNamedPoint(world, a, "start", 1, 0);
    const Vec3 expected = state::backgroundToWorldAt(world.projection, 100.0f, 50.0f, 0.0f);
    EXPECT_FLOAT_EQ(at(a).x, expected.x);
    EXPECT_FLOAT_EQ(at(a).z, 0.0f);  // (100, 50) lies outside the 4 × 4 map
    placeActorAtNamedPoint(world, a, "start", 0, 0);
    EXPECT_FLOAT_EQ(at(a).z, 12.0f);
    EXPECT_EQ(angleSlot(a)->value.kind, ValueKind::int_);
    // The point's angle of 1.5 becomes 1 in the int variable.
    EXPECT_EQ(angleSlot(a)->value.payload.i, 1);
    EXPECT_EQ(record.second_walk_grid, 0);
    // Mode 1: the second walk map.
    world.geometry.walkMap2 = walkMap(4, 4, std::vector<std::int16_t>(16, -4));
    placeActorAtNamedPoint(world, a, "start", 0, 1);
    // The mode is stored in the actor's record as well as used for this placement, so later
    // placements that go by the record stay on the same layer.
    EXPECT_EQ(record.second_walk_grid, 1);
    EXPECT_FLOAT_EQ(at(a).z, -4.0f);
}

TEST_F(Placement, PartyOnTheAreasPoints) {
    addArea("arrival", {{8.0f, 8.0f, 0.25f}, {24.0f, 8.0f, 0.75f}}, {40.0f, 16.0f});
    // 8 × 4 cells cover 64 × 32 pixels, enough for both points and the control point at (40, 16).
    world.geometry.walkMap = walkMap(8, 4, std::vector<std::int16_t>(32, 3));
    world.geometry.walkMap2 = walkMap(8, 4, std::vector<std::int16_t>(32, 9));
    ScriptObject& first = actor("first", true);
    ScriptObject& away = actor("away", true);
    ScriptObject& third = actor("third", true);
    ScriptObject& bystander = actor("bystander");
    away.active = 0;  // not active in the level: keeps its place, uses up point 1
    first.engine->order_queue.push_back(state::ActorOrder::markMoved());
    first.engine->order_wait = 2;

    // Heroes are paired with points by their place in world order. "first" takes point 0, the
    // inactive "away" still counts for point 1, and "third" has index 2, past the two points, so
    // it falls back to the control point.
    placeActorsAtNamedPoints(world, "ARRIVAL", 0);
    const Vec3 p0 = backgroundToWorld(world, false, 8.0f, 8.0f);
    EXPECT_FLOAT_EQ(at(first).x, p0.x);
    EXPECT_FLOAT_EQ(at(first).z, 3.0f);
    EXPECT_FLOAT_EQ(angleOf(first), 0.25f);
    EXPECT_TRUE(first.engine->order_queue.empty());
    EXPECT_EQ(first.engine->order_wait, 0u);
    EXPECT_EQ(first.engine->placed, 1);
    EXPECT_FLOAT_EQ(at(away).x, -1.0f);
    EXPECT_EQ(away.engine->placed, 0);
    // The third hero stands on the control point, facing like the first point.
    const Vec3 control = backgroundToWorld(world, false, 40.0f, 16.0f);
    EXPECT_FLOAT_EQ(at(third).x, control.x);
    EXPECT_FLOAT_EQ(at(third).y, control.y);
    // The control point carries no angle, so the first point's 0.25 is used and not the 0.75 of
    // the last one.
    EXPECT_FLOAT_EQ(angleOf(third), 0.25f);
    EXPECT_FLOAT_EQ(at(bystander).x, -1.0f);

    // Mode 1: marked for the second walk map and standing on its floor.
    placeActorsAtNamedPoints(world, "arrival", 1);
    EXPECT_EQ(first.engine->second_walk_grid, 1);
    EXPECT_FLOAT_EQ(at(first).z, 9.0f);
    // An unknown area moves nobody.
    setPosition(first, {-1.0f, -1.0f, -1.0f});
    placeActorsAtNamedPoints(world, "elsewhere", 0);
    EXPECT_FLOAT_EQ(at(first).x, -1.0f);
}

TEST_F(Placement, AnAreaWithoutPointsPutsEveryoneOnItsControlPoint) {
    addArea("gate", {}, {16.0f, 0.0f});
    ScriptObject& hero = actor("h", true);
    angleSlot(hero)->value = ScriptValue::ofFloat(2.0f);
    placeActorsAtNamedPoints(world, "gate", 0);
    EXPECT_FLOAT_EQ(at(hero).x, backgroundToWorld(world, false, 16.0f, 0.0f).x);
    // With no first point to borrow an angle from, the old 2.0 is overwritten with 0 and not kept.
    EXPECT_FLOAT_EQ(angleOf(hero), 0.0f);
}

TEST_F(Placement, PointPlacementUsesTheActorsOwnWalkMap) {
    world.geometry.walkMap = walkMap(2, 2, {1, 1, 1, 1});
    world.geometry.walkMap2 = walkMap(2, 2, {6, 6, 6, 6});
    ScriptObject& a = actor("a");
    // This placement takes no mode: the layer comes from the record, which is why the actor lands
    // at height 6 and not 1.
    a.engine->second_walk_grid = 1;
    a.engine->order_queue.push_back(state::ActorOrder::wait(1));
    a.engine->turning = 1;
    a.engine->walk_route.points = {{1.0f, 1.0f}};
    placeActorAtPoint(world, a, {"p", 4.0f, 4.0f, 3.0f});
    EXPECT_FLOAT_EQ(at(a).z, 6.0f);
    EXPECT_FLOAT_EQ(angleOf(a), 3.0f);
    EXPECT_EQ(a.engine->placed, 1);
    EXPECT_TRUE(a.engine->order_queue.empty());
    EXPECT_EQ(a.engine->turning, 0);
    EXPECT_TRUE(a.engine->walk_route.points.empty());
}

TEST(AreaOutline, SquareAndItsEdges) {
    const std::vector<std::array<float, 3>> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    struct Case {
        float x, y;
        bool inside;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Edges are half open: the sides at x = 0 and y = 10 belong to the square, those at x = 10 and
    // y = 0 do not, so two areas sharing a side do not both claim it. Coordinates lose their
    // fraction towards zero first, and NaN gives the same answer as x = 0.
    const Case cases[] = {
        {5, 5, true},     {0, 5, true},     {10, 5, false},   {5, 0, false},  {5, 10, true},
        {5.9f, 5.9f, true}, {-0.5f, 3, true},  // read as (5, 5) and (0, 3)
        {11, 5, false},   {5, -1, false},   {nan, 5, true},   {5, 1e30f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(pointInPolygon(square, c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(AreaOutline, VerticesOnThePointsRow) {
    // The outline passes through (8, 5): counted once.
    const std::vector<std::array<float, 3>> through{{0, 0, 0}, {8, 5, 0}, {0, 10, 0}};
    // Row 5 meets the outline at x = 0 and x = 8, one on each side of the point. Counting the
    // shared corner for both of its edges would make the number even and turn the answer to
    // outside.
    EXPECT_TRUE(pointInPolygon(through, 2, 5));
    // (8, 5) only touches row 5 from below: not counted, and the left side
    // crosses at 0, left of the point.
    const std::vector<std::array<float, 3>> touching{{0, 10, 0}, {8, 5, 0}, {16, 10, 0}};
    EXPECT_FALSE(pointInPolygon(touching, 2, 5));
    // One and two points: nothing but what the crossings give.
    const std::vector<std::array<float, 3>> one{{3, 3, 0}};
    EXPECT_FALSE(pointInPolygon(one, 3, 3));
    // Two points make one line walked there and back. Both passes cross row 5 at x = 5, and an
    // even count means outside.
    const std::vector<std::array<float, 3>> two{{0, 0, 0}, {10, 10, 0}};
    EXPECT_FALSE(pointInPolygon(two, 2, 5));
    EXPECT_FALSE(pointInPolygon({}, 0, 0));
}

TEST(AreaOutline, CoordinatesNearTheIntegerLimitDoNotOverflow) {
    // Each corner fits a 64-bit integer, but the distance between them, 1.8e19, does not, so the
    // edge arithmetic has to be done in something wider.
    const std::vector<std::array<float, 3>> wide{{-9e18f, -10, 0}, {9e18f, -10, 0}, {9e18f, 10, 0}, {-9e18f, 10, 0}};
    EXPECT_TRUE(pointInPolygon(wide, 0, 0));
    EXPECT_FALSE(pointInPolygon(wide, 0, 20));
}

TEST(AreaOutline, FoundByNameIgnoringCase) {
    const std::vector<data::LevelArea> areas{{"Exit", {}, {}}, {"", {}, {}}, {"exit", {}, {}}};
    // The result points into the caller's vector, so it lasts no longer than that vector stays
    // unchanged.
    EXPECT_EQ(findAreaOutline(areas, "EXIT"), &areas[0]);
    EXPECT_EQ(findAreaOutline(areas, ""), &areas[1]);
    EXPECT_EQ(findAreaOutline(areas, "exi"), nullptr);
}

}  // namespace
}  // namespace halvren::world

namespace halvren::world {
namespace {

// Like the fixture above, but the caller picks the kind of record, and the hero flag is left at
// its default because the line-up does not go by it.
class PartyInView : public ::testing::Test {
protected:
    ScriptObject& object(std::string_view name, state::ObjectKind kind, VarKind angleKind = VarKind::float_) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        world.engineRecords.back()->kind = kind;
        made->engine = world.engineRecords.back().get();
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(-1.0f), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(*made, "angle", {zeroOfKind(angleKind), angleKind}));
        return *made;
    }
    state::World world;
};

TEST_F(PartyInView, UnplacedActiveActorsLineUpOnceInWorldOrder) {
    ScriptObject& first = object("first", state::ObjectKind::actor);
    ScriptObject& placed = object("placed", state::ObjectKind::actor);
    placed.engine->placed = 1;
    ScriptObject& gone = object("gone", state::ObjectKind::actor);
    gone.active = 0;
    object("lamp", state::ObjectKind::anim);
    ScriptObject& second = object("second", state::ObjectKind::actor, VarKind::int_);
    placePartyInView(world, 100.0f, 20.0f);
    // The first place is 280 right and 300 down from the given corner: 100 + 280 and 20 + 300.
    // Each further actor stands 40 right and 10 down. Actors passed over use up no place, so
    // "second" gets the very next one.
    const state::Vec3 a = state::backgroundToWorldAt(world.projection, 380.0f, 320.0f, 0.0f);
    const state::Vec3 b = state::backgroundToWorldAt(world.projection, 420.0f, 330.0f, 0.0f);
    // The isometric inverse without a camera.
    EXPECT_NEAR(a.x, 0.8660254f * 380.0f + 0.5f * 1.4121f * 320.0f, 1e-2);
    EXPECT_NEAR(a.y, 0.8660254f * 1.4121f * 320.0f - 0.5f * 380.0f, 1e-2);
    EXPECT_EQ(positionOf(first).x, a.x);
    EXPECT_EQ(positionOf(first).y, a.y);
    EXPECT_EQ(positionOf(first).z, 0.0f);
    EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(first)->value), 0.8f);
    EXPECT_EQ(positionOf(second).x, b.x);
    EXPECT_EQ(angleSlot(second)->value.payload.i, 0);  // 0.8 in an int variable
    EXPECT_EQ(positionOf(placed).x, -1.0f);
    EXPECT_EQ(positionOf(gone).x, -1.0f);
    // The placed flag set here is what makes the second call below leave both actors alone.
    EXPECT_EQ(first.engine->placed + second.engine->placed, 2);
    // A second line-up moves nobody.
    setPosition(first, {5.0f, 5.0f, 5.0f});
    placePartyInView(world, 0.0f, 0.0f);
    EXPECT_EQ(positionOf(first).x, 5.0f);
    EXPECT_EQ(positionOf(second).x, b.x);
}

TEST_F(PartyInView, SelectedActorAndActiveAnimStates) {
    ScriptObject& hero = object("hero", state::ObjectKind::actor);
    object("door", state::ObjectKind::item);
    // No hero has been selected yet, which gives null just like an unknown name or the name of an
    // object that is not an actor.
    EXPECT_EQ(selectedActor(world), nullptr);
    world.selected_hero = "hero";
    EXPECT_EQ(selectedActor(world), &hero);
    world.selected_hero = "door";
    EXPECT_EQ(selectedActor(world), nullptr);
    world.selected_hero = "nobody";
    EXPECT_EQ(selectedActor(world), nullptr);

    const int states[] = {0, 1, 2, 3, 4};
    std::vector<ScriptObject*> anims;
    for (int s : states) {
        ScriptObject& a = object(text::cat("anim", s), state::ObjectKind::active_anim);
        EXPECT_TRUE(setObjectVar(a, "state", {ScriptValue::ofInt(s), VarKind::int_}));
        anims.push_back(&a);
    }
    ScriptObject& plain = object("plain", state::ObjectKind::anim);
    // Has the same state 1 that changes for an active animation, to show that the object's kind
    // decides and not the presence of the variable.
    EXPECT_TRUE(setObjectVar(plain, "state", {ScriptValue::ofInt(1), VarKind::int_}));
    resetActiveAnimStates(world);
    std::vector<int> after;
    for (ScriptObject* a : anims) after.push_back(static_cast<int>(valueAsFloat(stateSlot(*a)->value)));
    // States 0 and 3 end as 1, states 1 and 2 end as 3, and 4 stays. The reset is not repeatable:
    // a second run would turn the 3s into 1s and the 1s into 3s.
    EXPECT_EQ(after, (std::vector<int>{1, 3, 3, 1, 4}));
    EXPECT_EQ(stateSlot(plain)->value.payload.i, 1);
}

}  // namespace
}  // namespace halvren::world
