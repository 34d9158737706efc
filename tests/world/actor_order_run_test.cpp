/*
 * Runs an actor's order queue by hand and checks what a single run changes. A test builds an actor
 * as a script object plus an engine record, queues orders, calls runActorOrders once per simulated
 * tick, then reads the record and the script variables. The tests themselves set the fields that
 * playing or walking would change, such as anim_done, crossfade_ticks and nextPoint, before the
 * next run. Later tests call neighbouring helpers directly: the state table, the route reset,
 * moving by a clip's root motion and focusing a fighter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/placement.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::ActorOrder;

// A fresh world is built for each test, so queues, records and the level object do not carry over.
// The rules live outside the fixture and need the reset in TearDown.
class ActorOrderRun : public ::testing::Test {
protected:
    void TearDown() override { rules::resetRules(); }

    // The engine record is owned by world.engineRecords. That vector holds unique_ptrs, so the raw
    // pointer in made->engine stays valid when later records make it grow.
    ScriptObject& object(std::string_view name, state::ObjectKind kind, ScriptClass* cls = nullptr) {
        ScriptObject* made = *world.runtime->createObject(name, cls);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        world.engineRecords.back()->kind = kind;
        made->engine = world.engineRecords.back().get();
        return *made;
    }
    ScriptObject& actor(std::string_view name = "guard") {
        ScriptObject& made = object(name, state::ObjectKind::actor);
        for (std::string_view axis : {"x", "y", "z", "angle"})
            EXPECT_TRUE(setObjectVar(made, axis, {ScriptValue::ofFloat(0.0f), VarKind::float_}));
        return made;
    }
    void combatLevel() {
        ScriptClass* cls = world.runtime->newClass();
        cls->sourcePath = "levels/combatlevel.lev";
        world.level_object = &object("arena", state::ObjectKind::level, cls);
    }
    // A failed ASSERT leaves this helper only; the calling test goes on with a shorter queue.
    void queue(ScriptObject& a, std::vector<ActorOrder> orders) {
        for (ActorOrder& order : orders) ASSERT_TRUE(appendActorOrder(a.engine->order_queue, std::move(order)));
    }
    // Ends the playing blocking animation as the animator does.
    static void endAnimation(state::WorldObject& r) {
        r.anim_blocking = 0;
        r.anim_done = 1;
    }
    // Sets the variable, replacing a value it already has.
    static void setVar(ScriptObject& object, std::string_view name, ScriptValue value, VarKind kind) {
        // Without a symbol there is no slot to search for, and the variable is added below. An
        // existing slot is overwritten together with its kind, so a float can become an int or a
        // string.
        const std::optional<SymbolId> id = lookupSymbol(name);
        if (VarSlot* slot = id ? findObjectVariable(object, *id) : nullptr) {
            *slot = {value, kind};
            return;
        }
        EXPECT_TRUE(setObjectVar(object, name, {value, kind}));
    }
    // A missing variable reads as -999, which no test expects, so the comparison fails instead of
    // a null slot being dereferenced.
    static float var(ScriptObject& object, std::string_view name) {
        const std::optional<SymbolId> id = lookupSymbol(name);
        const VarSlot* slot = id ? findObjectVariable(object, *id) : nullptr;
        return slot != nullptr ? valueAsFloat(slot->value) : -999.0f;
    }

    state::World world;
};

// The run that takes wait(3) off the queue only stores 3 in order_wait. The next three runs count
// it down to 0 without starting anything, and the fourth reaches the animation.
TEST_F(ActorOrderRun, AWaitHoldsTheQueueForItsTicks) {
    ScriptObject& a = actor();
    queue(a, {ActorOrder::wait(3), ActorOrder::animation("wave")});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->order_wait, 3u);
    for (int call = 1; call <= 3; ++call) {
        ASSERT_TRUE(runActorOrders(world, a));
        EXPECT_EQ(a.engine->current_animation, "") << call;
    }
    ASSERT_TRUE(runActorOrders(world, a));  // the fourth call
    EXPECT_EQ(a.engine->current_animation, "wave");
    EXPECT_EQ(a.engine->anim_blocking, 1);
    EXPECT_EQ(a.engine->anim_loops, 0);
}

TEST_F(ActorOrderRun, ASecondAnimationWaitsForTheFirstToEnd) {
    ScriptObject& a = actor();
    queue(a, {ActorOrder::animation("wave"), ActorOrder::animation("bow")});
    ASSERT_TRUE(runActorOrders(world, a));
    // The first animation is blocking and not done, so this run must leave "bow" queued until
    // endAnimation clears the block.
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->current_animation, "wave");
    EXPECT_EQ(a.engine->order_queue.size(), 1u);
    endAnimation(*a.engine);
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->current_animation, "bow");
    EXPECT_TRUE(a.engine->order_queue.empty());
}

TEST_F(ActorOrderRun, AnAsyncAnimationLetsTheQueueGoOn) {
    ScriptObject& a = actor();
    object("door", state::ObjectKind::anim);
    // Neither call finds a function: the door has none by that name, and no object is called
    // "nobody". Such orders are dropped and the run still goes on to markMoved and succeeds.
    queue(a, {ActorOrder::asyncAnimation("wave", 1), ActorOrder::call("door", "never_written"),
              ActorOrder::call("nobody", "open"), ActorOrder::markMoved()});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_TRUE(a.engine->order_queue.empty());
    EXPECT_EQ(a.engine->current_animation, "wave");
    EXPECT_EQ(a.engine->anim_async, 1);
    EXPECT_EQ(a.engine->hold, 1);
    EXPECT_EQ(a.engine->moved, 1);
}

TEST_F(ActorOrderRun, AWaitForTheCrossFadeStaysAtTheHead) {
    ScriptObject& a = actor();
    queue(a, {ActorOrder::asyncAnimation("wave", 0), ActorOrder::waitCrossfade(), ActorOrder::markMoved()});
    ASSERT_TRUE(runActorOrders(world, a));
    // Unlike wait, which leaves the queue and becomes a counter, this order stays queued until the
    // cross-fade is over. It and markMoved are the two left.
    ASSERT_EQ(a.engine->order_queue.size(), 2u);
    EXPECT_EQ(a.engine->order_queue[0].kind, state::ActorOrderKind::wait_crossfade);
    a.engine->crossfade_ticks = 3;
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->order_queue.size(), 2u);
    a.engine->crossfade_ticks = 0;
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_TRUE(a.engine->order_queue.empty());
    EXPECT_EQ(a.engine->moved, 1);
}

TEST_F(ActorOrderRun, AnimationExResolvesOnlyWhenAskedAndCountsRepeats) {
    ScriptObject& a = actor();
    a.engine->anim_slots = {{"wave", "hero_wave", 0}};
    struct Case {
        std::uint8_t repeats, reverse, resolve;
        std::string_view played;
        int repeatsLeft;
    };
    // The first play counts as one of the repeats, so 3 leaves 2, while 0 and 1 both leave 0 with
    // no wrap below zero. Resolving turns "wave" into "hero_wave" through anim_slots; otherwise
    // the name is played as written.
    const Case cases[] = {{3, 1, 1, "hero_wave", 2}, {0, 0, 0, "wave", 0}, {1, 0, 1, "hero_wave", 0}};
    for (const Case& c : cases) {
        queue(a, {ActorOrder::animationEx("wave", c.repeats, c.reverse, c.resolve)});
        ASSERT_TRUE(runActorOrders(world, a));
        EXPECT_EQ(a.engine->current_animation, c.played);
        EXPECT_EQ(a.engine->anim_repeats, c.repeatsLeft);
        EXPECT_EQ(a.engine->hold, c.reverse);
        // The cases share one actor; a blocking animation left playing would keep the next case's
        // order in the queue.
        endAnimation(*a.engine);
    }
}

TEST_F(ActorOrderRun, StancesOnCombatLevelsAndTheLyingStance) {
    ScriptObject& a = actor();
    a.engine->links.push_back({"hand", "gun", "", {}});
    queue(a, {ActorOrder::setStance(1)});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->stance, 1);
    combatLevel();
    // On a combat level 0 becomes 7 and 1 becomes 8, while 2 and 9 pass unchanged. Before the
    // level was set, 1 stayed 1.
    for (auto [asked, given] : {std::pair{0, 7}, {1, 8}, {2, 2}, {9, 9}}) {
        queue(a, {ActorOrder::setStance(static_cast<std::uint8_t>(asked))});
        ASSERT_TRUE(runActorOrders(world, a));
        EXPECT_EQ(a.engine->stance, given) << asked;
    }
    EXPECT_EQ(a.engine->links.size(), 1u);
    // With a single idle registered for stance 4, "lie" is the one that can be played. Entering
    // this stance also empties the links.
    a.engine->idle_counts[4] = 1;
    a.engine->idles[4][0] = {"lie", 1, 0};
    queue(a, {ActorOrder::setStance(4)});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->stance, 4);
    EXPECT_TRUE(a.engine->links.empty());
    EXPECT_EQ(a.engine->links_changed, 1);
    EXPECT_EQ(a.engine->current_animation, "lie");
}

TEST_F(ActorOrderRun, LinksAppendOnceAndReplaceIgnoringCase) {
    ScriptObject& a = actor();
    queue(a, {ActorOrder::link("Hand", "gun")});
    ASSERT_TRUE(runActorOrders(world, a));
    ASSERT_EQ(a.engine->links.size(), 1u);
    EXPECT_EQ(a.engine->links[0].link, "Hand");
    EXPECT_EQ(a.engine->links[0].mesh, "gun");
    // "HAND" matches the stored "Hand" regardless of case, so its mesh is replaced. The whole name
    // has to match, so "hands" becomes a second entry.
    queue(a, {ActorOrder::link("HAND", "sword"), ActorOrder::link("hands", "shield")});
    ASSERT_TRUE(runActorOrders(world, a));
    ASSERT_EQ(a.engine->links.size(), 2u);
    EXPECT_EQ(a.engine->links[0].mesh, "sword");
    EXPECT_EQ(a.engine->links[1].link, "hands");
    queue(a, {ActorOrder::clearLinks()});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_TRUE(a.engine->links.empty());
    EXPECT_EQ(a.engine->links_changed, 1);
}

TEST_F(ActorOrderRun, IdlesWalkAnimationsAnglesAndDeferral) {
    ScriptObject& a = actor();
    a.engine->anim_slots = {{"kneel_idle", "hero_kneel", 0}};
    queue(a, {ActorOrder::idle("kneel_idle"), ActorOrder::walkAnimation("run", 2.5f, 1), ActorOrder::turnTo(1.25f),
              ActorOrder::idleDefer(1)});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->idle_override, "hero_kneel");
    EXPECT_EQ(a.engine->current_animation, "hero_kneel");
    EXPECT_EQ(a.engine->walk_route.walkOverride.animation, "run");
    EXPECT_EQ(a.engine->walk_route.walkOverride.speed, 2.5f);
    EXPECT_EQ(a.engine->walk_route.walkOverride.present, 1);
    EXPECT_EQ(var(a, "angle"), 1.25f);
    EXPECT_EQ(a.engine->idle_deferred, 0);
    // The deferral flag is stored inverted: idleDefer(1) left idle_deferred at 0, and idleDefer(0)
    // sets it to 1.
    queue(a, {ActorOrder::idle(""), ActorOrder::walkAnimation("", 0.0f, 0), ActorOrder::idleDefer(0),
              ActorOrder::clearIdle()});
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->idle_override, "");
    EXPECT_EQ(a.engine->walk_route.walkOverride.present, 0);
    EXPECT_EQ(a.engine->idle_deferred, 1);
}

TEST_F(ActorOrderRun, AWalkEndsThePassAndTheQueueWaitsForIt) {
    ScriptObject& a = actor();
    queue(a, {ActorOrder::walk(40.0f, 30.0f), ActorOrder::markMoved()});
    ASSERT_TRUE(runActorOrders(world, a));
    ASSERT_EQ(a.engine->walk_route.points.size(), 1u);
    EXPECT_EQ(a.engine->order_queue.size(), 1u);
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_EQ(a.engine->order_queue.size(), 1u);
    // A route counts as walked once nextPoint equals the number of points, here 1. Until then
    // markMoved stays queued behind the walk, though it has nothing to wait for itself.
    a.engine->walk_route.nextPoint = 1;
    ASSERT_TRUE(runActorOrders(world, a));
    EXPECT_TRUE(a.engine->order_queue.empty());
}

TEST_F(ActorOrderRun, IdleAfterTheOrdersAndWhenDrained) {
    struct Case {
        const char* what;
        void (*setUp)(state::WorldObject&);
        bool idles;
    };
    // The one order, markMoved, is gone by the time the idle is decided. In the second case async
    // lets the queue pass the blocking animation, yet that animation still keeps "stand" from
    // starting. Deferral and turning each hold back the idle that draining alone would start.
    const Case cases[] = {
        {"marked done", [](state::WorldObject& r) { r.anim_blocking = r.anim_done = 1; }, true},
        {"still blocking", [](state::WorldObject& r) { r.anim_blocking = 1, r.anim_async = 1; }, false},
        {"drained", [](state::WorldObject& r) { r.idle_when_drained = 1; }, true},
        {"drained but deferred", [](state::WorldObject& r) { r.idle_when_drained = r.idle_deferred = 1; }, false},
        {"drained but turning", [](state::WorldObject& r) { r.idle_when_drained = r.turning = 1; }, false},
    };
    for (const Case& c : cases) {
        ScriptObject& a = actor(c.what);
        state::WorldObject& r = *a.engine;
        r.idle_counts[0] = 1;
        r.idles[0][0] = {"stand", 1, 0};
        c.setUp(r);
        queue(a, {ActorOrder::markMoved()});
        ASSERT_TRUE(runActorOrders(world, a));
        EXPECT_EQ(r.current_animation == "stand", c.idles) << c.what;
        if (std::string_view(c.what) == "drained but deferred") {
            EXPECT_EQ(r.idle_pending, 1);
        }
    }
}

TEST_F(ActorOrderRun, StateForModeTable) {
    struct Case {
        int state, mode, expected;
    };
    // Rows are state, mode, result. Mode 0 sends 0 and 3 to 1, and 1 and 2 to 3, but leaves 5.
    // Mode 1 raises 2 to 3 and leaves 0 and 3. Mode 2 raises 0 to 1 and leaves 1.
    const Case cases[] = {{0, 2, 1}, {2, 1, 3}, {1, 0, 3}, {3, 0, 1}, {2, 0, 3}, {0, 0, 1}, {1, 2, 1},
                          {3, 1, 3}, {5, 0, 5}, {0, 1, 0}};
    for (const Case& c : cases) {
        ScriptObject& a = actor();
        setVar(a, "state", ScriptValue::ofInt(c.state), VarKind::int_);
        setActorStateForMode(a, c.mode);
        EXPECT_EQ(var(a, "state"), c.expected) << c.state << " " << c.mode;
    }
    ScriptObject& text = actor("text");
    setVar(text, "state", ScriptValue::ofString("0"), VarKind::string);
    // Mode 0 turns a numeric 0 into 1, so reading 0 afterwards shows that the variable was
    // skipped.
    setActorStateForMode(text, 0);
    EXPECT_EQ(var(text, "state"), 0.0f);  // a text variable is not written
    ScriptObject& real = actor("real");
    setVar(real, "state", ScriptValue::ofFloat(2.0f), VarKind::float_);
    setActorStateForMode(real, 1);
    EXPECT_EQ(var(real, "state"), 3.0f);
}

TEST_F(ActorOrderRun, ResettingTheRouteStartsTheIdleOnlyAfterAWalk) {
    struct Case {
        const char* what;
        bool walking;
        std::string_view playing;
        int loops;
        bool idles;
    };
    // An unfinished route (nextPoint 1 of 2) is enough to start the idle, whatever is playing.
    // With the route finished, the idle starts only if the current animation is the route's own
    // walkAnim and it is looping.
    const Case cases[] = {
        {"walking", true, "wave", 0, true},
        {"stopped in the walk loop", false, "walk", 1, true},
        {"stopped in another loop", false, "dance", 1, false},
        {"stopped in a single play", false, "walk", 0, false},
    };
    for (const Case& c : cases) {
        ScriptObject& a = actor(c.what);
        state::WorldObject& r = *a.engine;
        r.idle_counts[0] = 1;
        r.idles[0][0] = {"stand", 1, 0};
        r.walk_route.points = {{1, 1}, {2, 2}};
        r.walk_route.nextPoint = c.walking ? 1 : 2;
        r.walk_route.walkAnim = "walk";
        r.walk_route.pathWalk = 1;
        r.current_animation = c.playing;
        r.anim_loops = static_cast<std::uint8_t>(c.loops);
        resetActorRoute(world, a);
        EXPECT_TRUE(r.walk_route.points.empty()) << c.what;
        EXPECT_EQ(r.walk_route.nextPoint, 0u);
        EXPECT_EQ(r.walk_route.facedPoint, -1);
        EXPECT_EQ(r.walk_route.pathWalk, 0);
        EXPECT_EQ(r.current_animation == "stand", c.idles) << c.what;
    }
    ScriptObject& dead = actor("dead");
    dead.engine->dead = 1;
    dead.engine->walk_route.points = {{1, 1}};
    dead.engine->current_animation = "death";
    resetActorRoute(world, dead);
    EXPECT_EQ(dead.engine->current_animation, "death");
}

// One bone whose root stands at x = 10 × frame.
data::Model rootModel() {
    data::Model m;
    m.frameCount = 4;
    m.boneCount = 1;
    // Each record is twelve floats: a 3×3 identity rotation, then the translation. With one bone
    // there is one record per frame, so frames 0 to 3 put the root at x = 0, 10, 20 and 30.
    for (std::uint32_t f = 0; f < 4; ++f)
        m.boneTransforms.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1, 10.0f * static_cast<float>(f), 0, 0});
    m.clips = {{"step", 0, 3, 0, {}}, {"bad", 0, 3, 0, {}}};
    return m;
}

TEST_F(ActorOrderRun, JustifyMovesByTheClipsRootMotion) {
    const data::Model m = rootModel();
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    r.current_animation = "step";
    r.anim_clock = 1.0f;  // frame 1
    r.previous_frame = 0;
    // D = R(1) - R(3) = -20 along the model's x, scaled by 24 × the level's scale.
    justifyOnModel(world, a, m);
    // The factor is 3.6, so y is expected at 20 × 3.6 = 72.
    const float scale = 24.0f * 0.15f;
    EXPECT_NEAR(var(a, "y"), 20.0f * scale, 1e-3);  // angle 0: the model's x is the world's -y
    EXPECT_NEAR(var(a, "x"), 0.0f, 1e-3);
    // Halfway through a cross-fade the previous frame's root weighs in.
    setVar(a, "y", ScriptValue::ofFloat(0.0f), VarKind::float_);
    // The blended root is 1/3 × 10 from frame 1 plus 2/3 × 0 from the previous frame 0, about
    // 3.33. Less the 30 of the last frame that gives -26.67, so y becomes 26.67 × 3.6 = 96.
    r.crossfade_ticks = 7;  // w = 3/9
    justifyOnModel(world, a, m);
    EXPECT_NEAR(var(a, "y"), (20.0f + (2.0f / 3.0f) * 10.0f) * scale, 1e-3);
}

TEST_F(ActorOrderRun, JustifyChecksEveryRootRecord) {
    data::Model m = rootModel();
    m.clips[1].lastFrame = 9;  // past the records
    ScriptObject& a = actor();
    a.engine->current_animation = "bad";
    justifyOnModel(world, a, m);
    a.engine->current_animation = "missing";
    a.engine->previous_animation = "also missing";
    justifyOnModel(world, a, m);
    a.engine->current_animation = "step";
    a.engine->previous_frame = -5;
    // Two records remain, frames 0 and 1, so the last frame of "step" has none. As with the clip
    // that runs too far and the unknown names, the actor must stay at 0, 0.
    m.boneTransforms.resize(2);
    justifyOnModel(world, a, m);
    EXPECT_EQ(var(a, "x"), 0.0f);
    EXPECT_EQ(var(a, "y"), 0.0f);
    queue(a, {ActorOrder::justify()});
    ASSERT_TRUE(runActorOrders(world, a));  // no model source: only moved
    EXPECT_EQ(a.engine->moved, 1);
}

TEST_F(ActorOrderRun, FocusingAFighterPlaysItsFightLookAndTheSound) {
    battle::state::BattleState battle;
    ScriptObject& a = actor("soldier");
    ScriptObject& b = actor("defender");
    battle.fighters.resize(2);
    battle.fighters[0].object = &a;
    battle.fighters[1].object = &b;
    battle.fighters[1].defend = 1;
    // Slot 0 has no defend flag. Its look is left blocking and done at once, which is why the
    // actor counts as idle below while "fightlook" is the current animation.
    focusFighter(battle, world, 0, true);
    EXPECT_EQ(world.camera_focus, &a);
    ASSERT_EQ(world.sound_queue.size(), 1u);
    EXPECT_EQ(world.sound_queue[0].name, "selecthero");
    EXPECT_EQ(a.engine->current_animation, "fightlook");
    EXPECT_EQ(a.engine->anim_blocking, 1);
    EXPECT_EQ(a.engine->anim_done, 1);
    EXPECT_TRUE(isActorIdle(*a.engine));
    // With defend set and the last argument false, the camera still moves, but no sound is added
    // and no animation starts.
    focusFighter(battle, world, 1, false);
    EXPECT_EQ(world.camera_focus, &b);
    EXPECT_EQ(world.sound_queue.size(), 1u);
    EXPECT_EQ(b.engine->current_animation, "");
    focusFighter(battle, world, 7, true);  // no such slot
    EXPECT_EQ(world.sound_queue.size(), 1u);
}

}  // namespace
}  // namespace halvren::world
