// World picking: party heroes at a point (exclusive bounds), areas by the
// first outline of their name, ground items by drawn box or distance, the
// objects' screen points and the hero under the pointer in a battle.
#include "world/interact/point_hits.h"

#include <gtest/gtest.h>

#include <limits>

#include "battle/controls/tile_placement.h"
#include "support/battle_rig.h"
#include "support/native_rig.h"
#include "world/view/screen_point.h"

namespace halvren::world {
namespace {

using script::VarKind;
using script::runtime::ScriptObject;
using state::ObjectKind;
using rigs::num;
using rigs::txt;

// Places objects by the screen point at which they should appear, so expected hits are written in
// the same coordinates as the queries. The helpers supply what a pick needs; a test then takes one
// condition away to show that it counts.
class WorldPicking : public rigs::NativeRig {
protected:
    // Puts the object where the isometric projection shows it at (sx, sy).
    void standAt(ScriptObject& object, float sx, float sy) {
        // The background point is turned back into ground coordinates at height 0. Just x and y
        // are stored, so an object whose z is not 0 would show somewhere else.
        const state::Vec3 at = state::backgroundToWorldAt({}, sx, sy, 0.0f);
        set(object, "x", rigs::flo(at.x));
        set(object, "y", rigs::flo(at.y));
    }
    ScriptObject& hero(std::string_view name, float sx, float sy) {
        ScriptObject& made = make(name, ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->placed = 1;
        standAt(made, sx, sy);
        return made;
    }
    // Lies on the ground (place 0), has a model name and a classic id that is not negative. Tests
    // spoil one of these to show that groundItemAt asks for it.
    ScriptObject& groundItem(std::string_view name, float sx, float sy) {
        ScriptObject& made = make(name, ObjectKind::item);
        var(made, "place", num(0), VarKind::int_);
        var(made, "meshmorph", txt("crate"), VarKind::string);
        var(made, "classic_id", num(3), VarKind::int_);
        standAt(made, sx, sy);
        return made;
    }
    // The areaname, not the object's own name, links the object to an outline added with addArea.
    // A classic id of -1 keeps the area out of picking.
    ScriptObject& area(std::string_view name, std::string_view areaname, std::int32_t classicId = 0) {
        ScriptObject& made = make(name, ObjectKind::area);
        var(made, "areaname", txt(areaname), VarKind::string);
        var(made, "classic_id", num(classicId), VarKind::int_);
        return made;
    }
    ScriptObject* heroAt(float x, float y) { return actorAtPoint(world, {x, y}); }
};

TEST_F(WorldPicking, APartyHeroIsFoundInsideItsExclusiveBounds) {
    ScriptObject& ann = hero("ann", 100.0f, 200.0f);
    ScriptObject& stranger = make("stranger", ObjectKind::actor);  // not of the party
    standAt(stranger, 300.0f, 200.0f);
    struct Case {
        float x, y;
        bool found;
    };
    // 118 = 100 + 18, 206 = 200 + 6 and 110 = 200 - 90 are the right, lower and upper edges of the
    // hero's box, and a point exactly on one misses. The left edge has just a hit at 82.1, which
    // is 17.9 from the hero.
    const Case cases[] = {{117.9f, 205.9f, true}, {100.0f, 110.1f, true}, {82.1f, 200.0f, true},
                          {118.0f, 200.0f, false}, {100.0f, 206.0f, false}, {100.0f, 110.0f, false}};
    for (const Case& c : cases) EXPECT_EQ(heroAt(c.x, c.y), c.found ? &ann : nullptr) << c.x << "," << c.y;
    EXPECT_EQ(heroAt(300.0f, 195.0f), nullptr) << "only party heroes";
    ann.engine->placed = 0;
    EXPECT_EQ(heroAt(100.0f, 195.0f), nullptr) << "an unplaced hero";
    ann.engine->placed = 1;
    ann.active = 0;
    EXPECT_EQ(heroAt(100.0f, 195.0f), nullptr) << "a disabled script object";
}

TEST_F(WorldPicking, AreasUseTheFirstOutlineOfTheirNameOnly) {
    addArea("Door", {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}});
    addArea("door", {{100, 0, 0}, {150, 0, 0}, {150, 50, 0}, {100, 50, 0}});  // never tried
    addArea("", {{200, 0, 0}, {250, 0, 0}, {250, 50, 0}, {200, 50, 0}});
    // The spellings Door, door and DOOR count as one name, so the area gets the first of the two
    // outlines, and the point inside the second, (125, 25), finds nothing.
    ScriptObject& door = area("door_area", "DOOR");
    ScriptObject& unnamed = area("unnamed", "");
    area("hidden", "", -1);
    EXPECT_EQ(areaAtPoint(world, {25, 25}), &door);
    EXPECT_EQ(areaAtPoint(world, {125, 25}), nullptr);
    EXPECT_EQ(areaAtPoint(world, {225, 25}), &unnamed);
    unnamed.active = 0;
    EXPECT_EQ(areaAtPoint(world, {225, 25}), nullptr) << "classic id -1 is never picked, nor a disabled area";
}

TEST_F(WorldPicking, GroundItemsByTheLastDrawnBoxElseTheNearestWithin28) {
    ScriptObject& near = groundItem("near", 100.0f, 100.0f);
    ScriptObject& tie = groundItem("tie", 100.0f, 100.0f);  // as near: the earlier one stays
    // The boxed items stand hundreds of units from the points queried, far beyond the limit of 28,
    // so their boxes alone can make them hits.
    ScriptObject& boxed = groundItem("boxed", 500.0f, 500.0f);
    ScriptObject& boxedLater = groundItem("boxed_later", 600.0f, 600.0f);
    (void)tie;
    EXPECT_EQ(groundItemAt(world, {100.0f, 127.9f}), &near);
    EXPECT_EQ(groundItemAt(world, {100.0f, 128.0f}), nullptr);
    // Floored boxes, edges included; the later box wins and any box beats a nearer item.
    boxed.engine->screen_box = {90.2f, 90.7f, 110.9f, 110.1f, 1};
    boxedLater.engine->screen_box = {95.0f, 95.0f, 130.0f, 130.0f, 1};
    EXPECT_EQ(groundItemAt(world, {100.0f, 100.0f}), &boxedLater);
    // Left 90.2 and top 90.7 floor to 90, so (90, 90) is inside although it lies outside the
    // unrounded box. The later box starts at 95 and does not interfere.
    EXPECT_EQ(groundItemAt(world, {90.0f, 90.0f}), &boxed);
    EXPECT_EQ(groundItemAt(world, {111.9f, 110.9f}), &boxedLater);
    boxedLater.engine->screen_box.valid = 0;
    // The point is floored too: y 110.99 becomes 110, which is the floored lower edge and counts
    // as inside.
    EXPECT_EQ(groundItemAt(world, {90.5f, 110.99f}), &boxed);
    EXPECT_EQ(groundItemAt(world, {111.0f, 100.0f}), &near) << "outside every box: the nearest";
    // A box corner that is not a number holds nothing.
    boxed.engine->screen_box.left = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(groundItemAt(world, {100.0f, 100.0f}), &near);
}

TEST_F(WorldPicking, OnlyItemsOnTheGroundWithAModelAreGroundItems) {
    ScriptObject& carried = groundItem("carried", 100.0f, 100.0f);
    set(carried, "place", num(1));
    ScriptObject& bare = make("bare", ObjectKind::item);
    var(bare, "place", num(0), VarKind::int_);
    standAt(bare, 100.0f, 100.0f);
    ScriptObject& negative = groundItem("negative", 100.0f, 100.0f);
    set(negative, "classic_id", num(-1));
    // All three stand exactly on the queried point, so distance cannot be the reason for the miss.
    // Each fails a condition instead: place 1, no model name or classic id, a negative classic id.
    EXPECT_EQ(groundItemAt(world, {100.0f, 100.0f}), nullptr);
    EXPECT_FALSE(objectScreenPoint(world, carried).found);
    EXPECT_FALSE(objectScreenPoint(world, bare).found);
    EXPECT_TRUE(objectScreenPoint(world, negative).found) << "the screen point skips the classic id test";
}

TEST_F(WorldPicking, ScreenPointsByKind) {
    ScriptObject& ann = hero("ann", 150.0f, 250.0f);
    ScriptObject& torch = make("torch", ObjectKind::anim);
    var(torch, "pos_x", txt(" 120 "), VarKind::any);
    var(torch, "pos_y", num(45), VarKind::int_);
    ScriptObject& door = area("door", "door");
    const ObjectPoint heroPoint = objectScreenPoint(world, ann);
    ASSERT_TRUE(heroPoint.found);
    EXPECT_NEAR(heroPoint.point.x, 150.0f, 0.01f);
    EXPECT_NEAR(heroPoint.point.y, 250.0f, 0.01f);
    const ObjectPoint torchPoint = objectScreenPoint(world, torch);
    EXPECT_TRUE(torchPoint.found);
    // The anim's own numbers come back unprojected, with text read as a number despite its blanks,
    // hence the exact comparison. The hero's point went through the projection and back and gets a
    // tolerance.
    EXPECT_EQ(torchPoint.point, (state::Vec2{120.0f, 45.0f}));
    const ObjectPoint areaPoint = objectScreenPoint(world, door);
    EXPECT_FALSE(areaPoint.found);
    EXPECT_EQ(areaPoint.point, (state::Vec2{0.0f, 0.0f}));
}

TEST(WorldPickingBattle, ThePointerFindsOnlyHeroesOnTheirTiles) {
    test::BattleRig rig;
    state::World& world = *rig.world;
    // The pointer over a tile's centre, zoomed 2 × 1 with a margin and a scroll.
    const PointerView base{0, 0, 2.0f, 1.0f, 30.0f, 40.0f, -20.0f};
    const auto pointerOver = [&](std::int32_t column, std::int32_t row) {
        const auto centre = battle::tilePoint(world, column + 0.5f, row + 0.5f);
        const state::Vec2 screen =
            state::projectToBackground(world.projection, {centre->x, centre->y, world.geometry.grid.centerZ});
        PointerView view = base;
        // Runs the mapping of backgroundPointOf backwards: the distance from the centre (320, 240)
        // after scrolling is doubled for the zoom, and the margin is taken off y last. A
        // background x of 320 + scrollX thus gives pointer x 320 whatever the zoom.
        view.pointerX = (screen.x - 320.0f - base.scrollX) * 2.0f + 320.0f;
        view.pointerY = (screen.y - 240.0f - base.scrollY) * 2.0f + 240.0f - base.marginY;
        const state::Vec2 back = backgroundPointOf(view);
        // Guards the cases below: were the pointer not over the tile asked for, an expected null
        // would pass for the wrong reason.
        EXPECT_NEAR(back.x, screen.x, 0.01f);
        EXPECT_NEAR(back.y, screen.y, 0.01f);
        return view;
    };
    EXPECT_EQ(objectUnderPointer(world, pointerOver(1, 1)), &rig.object("wolf"));  // the hero
    EXPECT_EQ(objectUnderPointer(world, pointerOver(4, 1)), nullptr);             // an enemy
    EXPECT_EQ(objectUnderPointer(world, pointerOver(2, 2)), nullptr);             // the neutral owl
    EXPECT_EQ(objectUnderPointer(world, pointerOver(6, 4)), nullptr);             // a free tile
    EXPECT_EQ(objectUnderPointer(world, pointerOver(9, 1)), nullptr);             // off the grid
    // The selection does not matter.
    world.selected_hero = "fox";
    EXPECT_EQ(objectUnderPointer(world, pointerOver(1, 1)), &rig.object("wolf"));
}

}  // namespace
}  // namespace halvren::world
