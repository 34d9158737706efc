/*
 * Checks how a script object, its engine-side state and its model become a ModelInstance, and how
 * an object's own visible variable is looked up. A shared fixture supplies a one-clip model and a
 * level view; the tests make their objects and compare the results with values worked out by hand.
 * The last test alternates between objects with different variable layouts, so the order of its
 * look-ups matters.
 */
#include "render/raster/model_instance.h"

#include <gtest/gtest.h>

#include <numbers>

#include "support/native_rig.h"

namespace halvren::render::raster {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

class ModelInstanceOf : public world::rigs::NativeRig {
protected:
    data::Model model;
    world::state::LevelView view;
    // The view holds a pointer to the rig's world, so what a test sets there later, such as
    // level_object, is seen through it.
    void SetUp() override {
        data::ModelClip walk;
        walk.name = "walk";
        walk.firstFrame = 10;
        walk.lastFrame = 13;
        model.clips = {walk};
        view.world = &world;
        view.model_scale = 1.5f;
    }
};

TEST_F(ModelInstanceOf, PlacesTheObjectWithItsAnimationsOffsetTurnScaleAndFrame) {
    ScriptObject& level = make("level", world::state::ObjectKind::level);
    var(level, "actor_scale", ScriptValue::ofFloat(0.5f), VarKind::float_);
    world.level_object = &level;
    ScriptObject& hero = make("hero", world::state::ObjectKind::actor);
    set(hero, "x", ScriptValue::ofFloat(1));
    set(hero, "y", ScriptValue::ofFloat(2));
    set(hero, "z", ScriptValue::ofFloat(3));
    world::state::WorldObject& r = *hero.engine;
    r.model_offsets = {0.5f, 0, -1};
    r.angle = 0.25f;
    r.scale = 2;
    // The clip starts at frame 10 and the clock stands at 2, which gives frame 12, within the
    // clip's 10 to 13.
    r.current_animation = "walk";
    r.anim_clock = 2;

    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        ScriptValue angle;
        VarKind kind;
        float yaw;
    };
    // A quarter turn comes off the script's angle and the engine's 0.25 is added. Text is read as
    // a number despite blanks around it; text that is no number counts as 0, so "east" gives about
    // -1.32.
    const Case cases[] = {
        {ScriptValue::ofFloat(1), VarKind::float_, 1 - quarter + 0.25f},
        {ScriptValue::ofInt(3), VarKind::int_, 3 - quarter + 0.25f},
        {world::rigs::txt(" 2.5 "), VarKind::string, 2.5f - quarter + 0.25f},
        {world::rigs::txt("east"), VarKind::string, -quarter + 0.25f},
        {ScriptValue::ofBool(true), VarKind::bool_, 1 - quarter + 0.25f},
    };
    for (const Case& c : cases) {
        *script::runtime::findObjectVariable(hero, *script::lookupSymbol("angle")) = {c.angle, c.kind};
        const ModelInstance instance = modelInstanceOf(view, hero, model);
        EXPECT_FLOAT_EQ(instance.yaw, c.yaw);
        EXPECT_FLOAT_EQ(instance.x, 1.5f);
        EXPECT_FLOAT_EQ(instance.y, 2);
        EXPECT_FLOAT_EQ(instance.base, 2);
        // The level's actor_scale, the object's scale and the view's model_scale multiply to 1.5.
        EXPECT_FLOAT_EQ(instance.scale, 0.5f * 2 * 1.5f);
        EXPECT_EQ(instance.frame, 12u);
        EXPECT_EQ(instance.valid, 1);
        EXPECT_EQ(instance.opacity, 1.0f);
        EXPECT_EQ(instance.depth_write, 1);
        // The OR is 0 only if all three flags are 0.
        EXPECT_EQ(instance.tint_on | instance.skip_main | instance.held.present, 0);
        EXPECT_TRUE(instance.attachments.empty());
    }
}

TEST_F(ModelInstanceOf, WithoutAnAngleEveryFieldIsZero) {
    ScriptObject& bare = **world.runtime->createObject("bare", nullptr);
    const ModelInstance instance = modelInstanceOf(view, bare, model);
    EXPECT_EQ(instance.valid, 0);
    // Zero even though the view's model_scale is 1.5: the instance is not left partly filled.
    EXPECT_EQ(instance.scale, 0.0f);
    EXPECT_EQ(instance.opacity, 0.0f);
    EXPECT_EQ(instance.depth_write, 0);
    EXPECT_EQ(instance.frame, 0u);
}

// The slot index a look-up keeps is checked before it is trusted.
TEST_F(ModelInstanceOf, TheVisibleSlotIsTheObjectsOwnWhereverItsIndex) {
    ScriptObject& late = make("late", world::state::ObjectKind::actor);  // x, y, z, angle, visible
    var(late, "visible", ScriptValue::ofInt(1), VarKind::int_);
    ScriptObject& early = **world.runtime->createObject("early", nullptr);  // visible first
    var(early, "visible", ScriptValue::ofInt(0), VarKind::int_);
    ScriptObject& none = make("none", world::state::ObjectKind::actor);  // hp where late has visible
    var(none, "hp", ScriptValue::ofInt(5), VarKind::int_);
    // The second round starts with whatever index the first one left behind, so late is also
    // looked up after objects laid out differently.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(visibleSlot(late), nullptr);
        EXPECT_EQ(script::valueAsInt(visibleSlot(late)->value), 1);
        ASSERT_NE(visibleSlot(early), nullptr);
        EXPECT_EQ(script::valueAsInt(visibleSlot(early)->value), 0);
        // An index kept from late would land on hp here; the answer has to be null, not another
        // variable's slot.
        EXPECT_EQ(visibleSlot(none), nullptr);
    }
}

}  // namespace
}  // namespace halvren::render::raster
