/*
 * Calls the battle's tile walk and spawn hooks directly on a world built in memory by BattleRig,
 * then reads the results back from the objects and the world. The walk is judged by the route,
 * position and animation left on the fighter's object, the spawn by the object returned and the
 * world's spawn counter. That counter carries over between the calls of the spawn test, so their
 * order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/battle_rig.h"
#include "support/script_rig.h"
#include "world/levels/battle_tiles.h"

namespace halvren::world {
namespace {

using script::runtime::ScriptObject;
using test::BattleRig;

TEST(WalkFighterToTile, OneStraightPointAtTheWalkSpeed) {
    BattleRig r;
    auto& wolf = r.object("wolf");
    script::runtime::setPosition(wolf, {0.0f, 0.0f, 0.0f});
    // Leftovers of an earlier walk, which the new route must replace rather than extend.
    wolf.engine->walk_route.points.push_back({9.0f, 9.0f});
    wolf.engine->walk_route.nextPoint = 1;
    wolf.engine->walk_route.facedPoint = 4;
    r.fighter(0).footprint = 2;  // wolf at (1, 1)
    walkFighterToTile(*r.world, r.fighter(0), 3, 2);
    const script::runtime::Point3 at = script::runtime::positionOf(wolf);
    // The centre lies half a footprint past the tile: 1 + 2 / 2 = 2 cells, so x is 164 and y is
    // 232. The height goes from 0 to 3 as well.
    EXPECT_FLOAT_EQ(at.x, 100.0f + 2.0f * 32.0f);  // its own footprint's centre first
    EXPECT_FLOAT_EQ(at.y, 200.0f + 2.0f * 16.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    const state::WalkRoute& route = wolf.engine->walk_route;
    ASSERT_EQ(route.points.size(), 1u);
    // The target is centred in the same way: tile (3, 2) gives 4 and 3 cells, so the point is
    // (228, 248).
    EXPECT_FLOAT_EQ(route.points[0].x, 100.0f + 4.0f * 32.0f);
    EXPECT_FLOAT_EQ(route.points[0].y, 200.0f + 3.0f * 16.0f);
    // Heights and link tags keep one entry per point; the height here is NaN, which equals
    // nothing, itself included, hence isnan.
    ASSERT_EQ(route.heights.size(), 1u);
    EXPECT_TRUE(std::isnan(route.heights[0]));
    EXPECT_EQ(route.linkTags.size(), 1u);
    EXPECT_EQ(route.nextPoint, 0u);
    EXPECT_EQ(route.facedPoint, -1);
    EXPECT_FLOAT_EQ(route.walkSpeed, 1.0f);
    EXPECT_EQ(wolf.engine->placed, 1);
    EXPECT_EQ(wolf.engine->current_animation, "walk");
    EXPECT_EQ(wolf.engine->anim_loops, 1);
    EXPECT_EQ(wolf.engine->anim_blocking, 0);

    // Without a grid nothing moves.
    BattleRig flat(true, false);
    auto& fox = flat.object("fox");
    script::runtime::setPosition(fox, {5.0f, 6.0f, 7.0f});
    walkFighterToTile(*flat.world, flat.fighter(2), 3, 2);
    // Position, route and animation are all untouched, so the call gives up before its first
    // change.
    EXPECT_FLOAT_EQ(script::runtime::positionOf(fox).x, 5.0f);
    EXPECT_TRUE(fox.engine->walk_route.points.empty());
    EXPECT_EQ(fox.engine->anim_changes, 0u);
}

TEST(BattleSpawnHooks, ABlockWithItsStartCallsAtThePoint) {
    // Each hook appends a digit to steps, which records the order: OnCreate makes 0 into 1, then
    // OnStart makes it 12. The other order would give 21.
    BattleRig r(true, true,
                "component Ticker for fighter {\n"
                "    var int steps = 0;\n"
                "    fn OnCreate() { steps = steps * 10 + 1; }\n"
                "    fn OnStart() { steps = steps * 10 + 2; }\n"
                "}\n"
                "fighter lure { hp = 1; attach Ticker(); }\n");
    state::WorldObject record;
    record.device_number = 3;
    r.world->spawn_counter = 6;
    auto made = battleSpawnHooks(*r.world, "lure_", "lure", record, {10.0f, 20.0f, 30.0f});
    // Two checks, because a result without an error may still hold a null object.
    ASSERT_TRUE(made);
    ASSERT_NE(*made, nullptr);
    // The counter is raised from 6 before it is used, so the name ends in 7.
    EXPECT_EQ((*made)->name, "lure_7");
    EXPECT_EQ(r.world->spawn_counter, 7);
    ASSERT_EQ((*made)->components.size(), 1u);
    EXPECT_EQ(test::valueString(script::runtime::findObjectVariable(*(*made)->components[0], *script::lookupSymbol("steps"))->value),
              "12");
    EXPECT_FLOAT_EQ(script::runtime::positionOf(**made).y, 20.0f);
    EXPECT_EQ((*made)->engine->placed, 1);
    EXPECT_NE((*made)->engine->anim_changes, 0u);  // its idle started

    // An archetype no block names makes nothing and is no error; nor is a missing class file.
    auto none = battleSpawnHooks(*r.world, "lure_", "nowhere", record, {});
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, nullptr);
    r.world->block_hook = nullptr;
    auto noClass = battleSpawnHooks(*r.world, "lure_", "ft_nowhere.ss", record, {});
    ASSERT_TRUE(noClass);
    EXPECT_EQ(*noClass, nullptr);
    // The two calls that made nothing still used up a number each, from 7 to 9.
    EXPECT_EQ(r.world->spawn_counter, 9);
    // A prefix too long for a name is the maker's error.
    auto tooLong = battleSpawnHooks(*r.world, std::string(31, 'x'), "lure", record, {});
    // The prefix alone takes 31 characters, before the counter's digits are added. Unlike an
    // unknown archetype, this comes back as an error and not as a null object.
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::world
