/*
 * Calls the actor natives by name, as a script would, and checks what they leave on the actor's
 * engine record. The fixture registers the natives with its world, and call turns each answer or
 * error into text, so that most checks compare with "0", the answer even for refused arguments.
 * Some natives name their actor in the first argument, some act on the calling object, and the
 * node natives act on world.node_actor. Several tests overwrite the argument text after a call to
 * show that the record keeps its own copy.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/natives/natives.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "base/text.h"
#include "support/failing_allocation.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::ActorOrder;

// Shorthands that fix the kind of an argument as well as its value. The kind matters: several
// natives take i(1) and ignore f(1.0f) in the same place.
ScriptValue s(const char* text) { return ScriptValue::ofString(text); }
ScriptValue i(std::int32_t value) { return ScriptValue::ofInt(value); }
ScriptValue f(float value) { return ScriptValue::ofFloat(value); }

class ActorNatives : public ::testing::Test {
protected:
    // The world passed here is the context the natives work on. A failed registration is fatal,
    // since no test could call anything after it.
    void SetUp() override { ASSERT_TRUE(core::registerNatives(*world.runtime, &world)); }
    // Project mode is global, so a test that switches it on must not leave it to the next.
    void TearDown() override { rules::resetRules(); }

    // The record belongs to engineRecords and the object only points to it; the unique_ptr keeps
    // its address when more objects are added.
    ScriptObject& object(std::string_view name, state::ObjectKind kind, ScriptClass* cls = nullptr) {
        ScriptObject* made = *world.runtime->createObject(name, cls);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        world.engineRecords.back()->kind = kind;
        made->engine = world.engineRecords.back().get();
        return *made;
    }
    ScriptObject& actor(std::string_view name) {
        ScriptObject& made = object(name, state::ObjectKind::actor);
        EXPECT_TRUE(setObjectVar(made, "angle", {ScriptValue::ofFloat(0.0f), VarKind::float_}));
        return made;
    }
    // The two kinds of level differ only in the source path of their class. Each call makes a new
    // level object and puts it in place of the one before.
    void combatLevel(bool combat) {
        ScriptClass* cls = world.runtime->newClass();
        cls->sourcePath = combat ? "levels/combatlevel.lev" : "levels/town.lev";
        world.level_object = &object(combat ? "arena" : "town", state::ObjectKind::level, cls);
    }
    // The native's answer written as a value, or its error's name.
    std::string call(std::string_view name, std::vector<ScriptValue> args, ScriptObject* self = nullptr) {
        // The symbol lookup is dereferenced unchecked, so the name must already be known, as the
        // names of registered natives are.
        auto result = callByName(*world.runtime, self, *lookupSymbol(name), name, args.data(),
                                 static_cast<std::uint32_t>(args.size()));
        return result ? test::valueString(*result) : std::string(errorName(result.error()));
    }

    state::World world;
};

// Each queued-order native with the orders it leaves, payloads included.
TEST_F(ActorNatives, QueuedOrdersCarryTheirPayloads) {
    // The rifle is what ActorPutFrontItem and ActorPutBackItem find for the guard: owned by him,
    // in place 11 and two-handed. Its meshmorph becomes the mesh of the link orders.
    ScriptObject& guard = actor("guard");
    object("lamp", state::ObjectKind::anim);
    ScriptObject& rifle = object("rifle", state::ObjectKind::weapon);
    ASSERT_TRUE(setObjectVar(rifle, "owner", {s("guard"), VarKind::string}));
    ASSERT_TRUE(setObjectVar(rifle, "place", {i(11), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(rifle, "two_handed", {i(1), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(rifle, "meshmorph", {s("rifle.3df"), VarKind::string}));
    // Same place, but not two-handed, so the cook's call queues nothing.
    ScriptObject& knife = object("knife", state::ObjectKind::item);
    ASSERT_TRUE(setObjectVar(knife, "owner", {s("cook"), VarKind::string}));
    ASSERT_TRUE(setObjectVar(knife, "place", {i(11), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(knife, "two_handed", {i(0), VarKind::int_}));
    actor("cook");

    // The argument has 36 characters and the order keeps the first 32.
    ActorOrder placed = ActorOrder::place("abcdefghijklmnopqrstuvwxyz012345", 0);
    placed.layer = 1;
    struct Case {
        const char* native;
        std::vector<ScriptValue> args;
        std::vector<ActorOrder> orders;
        const char* actor = "guard";
    };
    // Numbers out of range are clamped, so state 12 becomes 9, state -3 becomes 0 and a delay of
    // -5 becomes 0. Arguments of the wrong kind, such as the text "4" or the float layer, queue
    // nothing, and neither does an object that is not an actor. In Actor_SetAnimation only a third
    // argument of exactly 1 puts markMoved in front; 2 does not.
    const Case cases[] = {
        {"Actor_QueueState", {s("guard"), i(12)}, {ActorOrder::setStance(9)}},
        {"Actor_QueueState", {s("guard"), i(-3)}, {ActorOrder::setStance(0)}},
        {"Actor_QueueState", {s("guard"), s("4")}, {}},
        {"Actor_QueueState", {s("lamp"), i(4)}, {}, "lamp"},
        {"Actor_QueueDelay", {s("guard"), i(-5)}, {ActorOrder::wait(0)}},
        {"Actor_QueueDelay", {s("guard"), i(7)}, {ActorOrder::wait(7)}},
        {"Actor_QueuePlace", {s("guard"), s("abcdefghijklmnopqrstuvwxyz0123456789"), i(1)}, {placed}},
        {"Actor_QueuePlace", {s("guard"), s("gate"), f(1.0f)}, {}},
        {"Actor_QueueJustifyPosition", {s("guard")}, {ActorOrder::justify()}},
        {"Actor_SetAnimation", {s("guard"), s("IDLE")}, {ActorOrder::clearIdle()}},
        {"Actor_SetAnimation", {s("guard"), s("wave"), i(1)}, {ActorOrder::markMoved(), ActorOrder::animation("wave")}},
        {"Actor_SetAnimation", {s("guard"), s("wave"), i(2)}, {ActorOrder::animation("wave")}},
        {"Actor_SetAsyncAnimation", {s("guard"), s("bow"), i(1), i(5)},
         {ActorOrder::markMoved(), ActorOrder::asyncAnimation("bow", 1)}},
        {"Actor_SetAsyncAnimation", {s("guard"), s("bow"), i(0), f(1.0f)}, {ActorOrder::asyncAnimation("bow", 0)}},
        {"ActorPutFrontItem", {s("guard")},
         {ActorOrder::waitCrossfade(), ActorOrder::clearLinks(), ActorOrder::setStance(1),
          ActorOrder::asyncAnimation("hide_back", 1), ActorOrder::wait(30), ActorOrder::link("two_hands", "rifle.3df")}},
        {"ActorPutBackItem", {s("guard")},
         {ActorOrder::animation("hide_back"), ActorOrder::clearLinks(), ActorOrder::link("back", "rifle.3df"),
          ActorOrder::setStance(0)}},
        {"ActorPutFrontItem", {s("cook")}, {}, "cook"},
    };
    std::uint32_t runs = 0;
    for (const Case& c : cases) {
        ScriptObject* target = objectByName(*world.runtime, c.actor);
        target->engine->order_queue.clear();
        // The wait also keeps the orders in the queue, where they can be compared; with no wait a
        // run would carry them out.
        target->engine->order_wait = 10;  // a run only counts the wait down
        EXPECT_EQ(call(c.native, c.args), "0") << c.native;
        EXPECT_EQ(target->engine->order_queue, c.orders) << c.native;
        // Adds 1 if the call ran the orders and 0 if it only queued them. The three
        // Actor_SetAnimation rows and the two Actor_SetAsyncAnimation rows make up the 5.
        runs += 10 - target->engine->order_wait;
        target->engine->order_wait = 0;
    }
    // Only the two that run their orders at once ran them, once per call.
    EXPECT_EQ(runs, 5u);
    // The stance orders were compared and cleared but never carried out.
    EXPECT_EQ(guard.engine->stance, 0);
}

// The orders keep their own texts; only argToObject counts a miss.
TEST_F(ActorNatives, OrderTextsAreCopiesAndMissesCountByTheRow) {
    ScriptObject& guard = actor("guard");
    guard.engine->order_wait = 9;  // busy: the queued orders stay
    std::vector<ScriptValue> args = {s("guard"), s("wave")};
    std::string text = "salute";
    args[1] = ScriptValue::ofString(text);
    EXPECT_EQ(call("Actor_SetAnimation", args), "0");
    // Same length as "salute", so the bytes are overwritten in place and an order that only
    // pointed at them would read X.
    text.assign("XXXXXX");
    ASSERT_EQ(guard.engine->order_queue.size(), 1u);
    EXPECT_EQ(guard.engine->order_queue[0].name, "salute");
    // A queued delay waits behind the orders already queued.
    const std::uint32_t wait = guard.engine->order_wait;
    // The wait is read just before, because Actor_SetAnimation has already run the orders once and
    // counted it down.
    EXPECT_EQ(call("Actor_QueueDelay", {s("guard"), i(3)}), "0");
    ASSERT_EQ(guard.engine->order_queue.size(), 2u);
    EXPECT_EQ(guard.engine->order_queue[1], ActorOrder::wait(3));
    EXPECT_EQ(guard.engine->order_wait, wait);
    EXPECT_EQ(call("Actor_QueueState", {s("ghost"), i(1)}), "0");
    EXPECT_EQ(call("Actor_SetAnimation", {s("ghost"), s("wave")}), "0");
    EXPECT_EQ(call("Actor_SetState", {s("ghost"), i(1)}), "0");
    // Three calls named the ghost but only two were counted, so one of these natives finds its
    // actor by a lookup that does not count misses.
    EXPECT_EQ(world.unknown_name_counts.at("ghost"), 2u);
}

// Out of memory at any allocation is the answer and leaves the actor as it
// was: a sequence of orders goes in whole or not at all, a mesh or a name is
// kept whole or not at all.
TEST_F(ActorNatives, OutOfMemoryLeavesNoHalfWork) {
    ScriptObject& rifle = object("rifle", state::ObjectKind::weapon);
    ASSERT_TRUE(setObjectVar(rifle, "owner", {s("guard"), VarKind::string}));
    ASSERT_TRUE(setObjectVar(rifle, "place", {i(11), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(rifle, "two_handed", {i(1), VarKind::int_}));
    ScriptObject& guard = actor("guard");
    // Long enough that a string cannot hold it without allocating, which gives the failure
    // something to hit.
    const std::string mesh(200, 'm');
    struct Case {
        const char* native;
        std::vector<ScriptValue> args;
        ScriptObject* self;
    };
    const Case cases[] = {
        {"ActorPutFrontItem", {s("guard")}, nullptr},
        {"RegisterExtraBody", {i(0), i(1), ScriptValue::ofString(mesh)}, &guard},
    };
    for (const Case& c : cases) {
        // Looked up before allocations start to fail and called directly, so that only the
        // native's own allocations are counted.
        const NativeFunction function = world.runtime->natives.find(*lookupSymbol(c.native))->function;
        bool failed = true, sawFailure = false;
        // Round 0 allows no allocation, round 1 allows one, and so on, until a round ends without
        // a failure. Each allocation the native makes therefore gets its turn to be the one that
        // fails.
        for (long allowed = 0; failed; ++allowed) {
            // Ends the test if the native still fails after 100 rounds, instead of looping for
            // ever.
            ASSERT_LT(allowed, 100) << c.native;
            guard.engine->order_queue.clear();
            // clear alone keeps the capacity, and the next round could then queue its orders
            // without allocating.
            guard.engine->order_queue.shrink_to_fit();
            guard.engine->extra_bodies[0] = {};
            Result<ScriptValue> answer = ScriptValue::ofInt(0);
            failed = halvren::testing::runFailingAfter(allowed, [&] {
                answer = function(&world, *world.runtime, c.self, c.args.data(), static_cast<std::uint32_t>(c.args.size()));
            });
            if (!answer) {
                EXPECT_EQ(answer.error(), Error::OutOfMemory) << c.native;
                sawFailure = true;
            }
            const std::size_t orders = guard.engine->order_queue.size();
            const state::ExtraBody& body = guard.engine->extra_bodies[0];
            // The front-item sequence is six orders long, so any count between 0 and 6 is a
            // half-done job.
            EXPECT_TRUE(orders == 0 || orders == 6) << c.native << " " << allowed;
            EXPECT_TRUE(body.present == 0 || body.mesh == mesh) << c.native << " " << allowed;
            // Ties the answer to the effect: success means the work is all there, and an error
            // means none of it is.
            EXPECT_EQ(orders == 6 || body.present == 1, answer.ok()) << c.native << " " << allowed;
        }
        // Without this a native that never allocates would pass without testing anything.
        EXPECT_TRUE(sawFailure) << c.native;
    }
}

TEST_F(ActorNatives, DirectStances) {
    struct Case {
        bool combat;
        ScriptValue asked;
        int stance;
    };
    // The number is clamped to 0 to 9 first, and then a combat level turns 0 into 7 and 1 into 8,
    // while 2, 5 and 9 stay. So -3 goes to 0 and then 7, and 1.9 is cut to 1 and then becomes 8.
    // Unlike Actor_QueueState, these natives also read a number from text, spaces included.
    const Case cases[] = {
        {false, i(1), 1}, {true, i(1), 8}, {true, i(5), 5},  {true, i(-3), 7},
        {false, i(12), 9}, {true, i(12), 9}, {true, s(" 2 "), 2}, {true, f(1.9f), 8},
    };
    int n = 0;
    for (const Case& c : cases) {
        combatLevel(c.combat);
        const std::string name = "guard" + std::to_string(n++);
        ScriptObject& guard = actor(name);
        // No row expects 3, so a call that does nothing cannot pass.
        guard.engine->stance = 3;
        EXPECT_EQ(call("Actor_SetState", {ScriptValue::ofString(name), c.asked}), "0");
        EXPECT_EQ(guard.engine->stance, c.stance) << c.combat << " " << test::valueString(c.asked);
        ScriptObject& self = actor(name + "_self");
        EXPECT_EQ(call("SetActorState", {c.asked}, &self), "0");
        EXPECT_EQ(self.engine->stance, c.stance);
    }
    ScriptObject& unset = actor("unset");
    unset.engine->stance = 3;
    // Without an argument the stance is left alone, not set to 0.
    EXPECT_EQ(call("SetActorState", {}, &unset), "0");
    EXPECT_EQ(unset.engine->stance, 3);
}

// Actor_SetState clears the forced idle and restarts the idle of an idle
// actor; SetActorState does neither, and sets no pose.
TEST_F(ActorNatives, SetStateRestartsTheIdleOfAnIdleActor) {
    ScriptObject& idle = actor("idle");
    ScriptObject& busy = actor("busy");
    // Orders still waiting make this actor busy, so its idle must not restart, although its forced
    // idle is cleared all the same.
    busy.engine->order_wait = 4;
    for (ScriptObject* a : {&idle, &busy}) a->engine->idle_override = "yawn";
    EXPECT_EQ(call("Actor_SetState", {s("idle"), i(2), i(1)}), "0");
    EXPECT_EQ(call("Actor_SetState", {s("busy"), i(2)}), "0");
    EXPECT_EQ(idle.engine->anim_changes, 1u);  // the idle: the empty one, looping
    EXPECT_EQ(busy.engine->anim_changes, 0u);
    // Only the idle actor's call passed the third argument, and only its pose is marked.
    EXPECT_EQ(idle.engine->pose_dirty, 1);
    EXPECT_EQ(busy.engine->pose_dirty, 0);
    EXPECT_EQ(idle.engine->idle_override, "");
    EXPECT_EQ(busy.engine->idle_override, "");
    ScriptObject& self = actor("self");
    self.engine->idle_override = "yawn";
    EXPECT_EQ(call("SetActorState", {i(2), i(1)}, &self), "0");
    EXPECT_EQ(self.engine->idle_override, "yawn");
    EXPECT_EQ(self.engine->pose_dirty, 0);
    EXPECT_EQ(self.engine->anim_changes, 0u);
}

TEST_F(ActorNatives, StopActorEmptiesTheQueueAndEndsTheWalk) {
    ScriptObject& guard = actor("guard");
    state::WorldObject& r = *guard.engine;
    r.order_queue = {ActorOrder::wait(3), ActorOrder::justify()};
    r.order_wait = 9;
    // Being on the way is what makes StopActor raise stop; the actor below, which is not walking,
    // keeps it at 0.
    r.walking = 1;
    r.walk_route.points = {{1, 1}, {2, 2}};
    r.walk_route.nextPoint = 1;
    EXPECT_EQ(call("StopActor", {s("guard")}), "0");
    EXPECT_TRUE(r.order_queue.empty());
    EXPECT_EQ(r.order_wait, 0u);
    // The position in the route goes back to 0 along with the points, so a later route starts at
    // its first point.
    EXPECT_EQ(r.walk_route.nextPoint, 0u);
    EXPECT_EQ(r.stop, 1);
    EXPECT_TRUE(r.walk_route.points.empty());
    ScriptObject& still = actor("still");
    EXPECT_EQ(call("StopActor", {s("still")}), "0");
    EXPECT_EQ(still.engine->stop, 0);
}

// What the node natives leave on an actor, in one comparable text.
std::string nodeState(const state::WorldObject& r) {
    // Speeds are written in hundredths, so 3.0 reads as 300 and a fraction does not get lost in
    // the cast.
    return text::cat(int(r.pose_dirty), " hold ", int(r.hold), " walk ", r.walk_animation, " ", int(r.walk_speed * 100), " loop ",
                     int(r.walk_loop), " queued ", r.queued_walk_animation, " ", int(r.pose_on_start), " ",
                     int(r.hold_on_start), " wait ", r.order_wait, " rot ", int(r.rotation_disabled));
}

struct NodeCall {
    const char* native;
    std::vector<ScriptValue> args;
};

// Two tests share the list, and its order matters to the second one, which runs all calls on a
// single actor: the walk queued by ActorQueueWalkAnimation is the one that ActorAsyncWalkAnimation
// starts.
const std::vector<NodeCall>& nodeCalls() {
    static const std::vector<NodeCall> calls = {
        {"ActorAnimation", {s("wave"), i(1), i(0), i(1)}},
        {"ActorQueueWalkAnimation", {s("limp"), i(1), i(0), i(1)}},
        {"ActorSetWalkAnimation", {s("run"), i(1)}},
        {"ActorAsyncWalkAnimation", {i(0), i(0)}},
        {"ActorEnableRotation", {i(0)}},
        {"ActorDisableInterpolation", {}},
        {"ActorQueueWaitForAnimation", {s("wave")}},
        {"ActorDelay", {i(6)}},
        {"ActorAdjustAngle", {}},
    };
    return calls;
}

// No node actor is set. Passing the guard as the calling object shows that the natives do not fall
// back on it.
TEST_F(ActorNatives, NodeNativesOutsideANodeResponseDoNothing) {
    ScriptObject& guard = actor("guard");
    const std::string before = nodeState(*guard.engine);
    for (const NodeCall& c : nodeCalls()) EXPECT_EQ(call(c.native, c.args, &guard), "0") << c.native;
    EXPECT_EQ(nodeState(*guard.engine), before);
    EXPECT_EQ(guard.engine->anim_changes, 0u);
}

TEST_F(ActorNatives, NodeNativesActOnTheNodeActor) {
    combatLevel(false);
    // The scale multiplies the speed registered for the animation: 2.0 for run times 1.5 gives
    // 3.0, the 300 in the texts below.
    ASSERT_TRUE(setObjectVar(*world.level_object, "speed_scale", {f(1.5f), VarKind::float_}));
    ScriptObject& walker = actor("walker");
    walker.engine->walk_speed_by_anim[4] = 2.0f;  // "run"
    world.node_actor = &walker;
    world.in_node = 1;
    // The node is on path 1, whose two points carry the angles 0.5 and 1.25. Point 7 does not
    // exist on it.
    world.geometry.paths.resize(2);
    world.geometry.paths[1].points = {{0, 0, 0.5f, 0}, {1, 1, 1.25f, 0}};
    world.node_path = 1;
    world.node_point = 7;
    std::vector<std::string> states;
    for (const NodeCall& c : nodeCalls()) {
        EXPECT_EQ(call(c.native, c.args), "0") << c.native;
        states.push_back(text::cat(c.native, ": ", nodeState(*walker.engine), " plays ", walker.engine->current_animation,
                                   " ", int(walker.engine->anim_loops)));
    }
    // Each line also carries what the calls before it left. ActorAsyncWalkAnimation empties the
    // queued name and plays limp, but the walk animation stays run. The rotation flag is inverted,
    // so ActorEnableRotation with 0 gives rot 1. Where a line repeats the state of the one above,
    // the call changed nothing that is written here; ActorAdjustAngle works on the angle variable,
    // which is checked after the list.
    const std::vector<std::string> expected = {
        "ActorAnimation: 1 hold 1 walk walk 0 loop 0 queued  0 0 wait 0 rot 0 plays wave 0",
        "ActorQueueWalkAnimation: 1 hold 1 walk walk 0 loop 0 queued limp 1 1 wait 0 rot 0 plays wave 0",
        "ActorSetWalkAnimation: 1 hold 1 walk run 300 loop 1 queued limp 1 1 wait 0 rot 0 plays run 1",
        "ActorAsyncWalkAnimation: 1 hold 1 walk run 300 loop 1 queued  1 1 wait 0 rot 0 plays limp 0",
        "ActorEnableRotation: 1 hold 1 walk run 300 loop 1 queued  1 1 wait 0 rot 1 plays limp 0",
        "ActorDisableInterpolation: 1 hold 1 walk run 300 loop 1 queued  1 1 wait 0 rot 1 plays limp 0",
        "ActorQueueWaitForAnimation: 1 hold 1 walk run 300 loop 1 queued  1 1 wait 0 rot 1 plays limp 0",
        "ActorDelay: 1 hold 1 walk run 300 loop 1 queued  1 1 wait 6 rot 1 plays limp 0",
        "ActorAdjustAngle: 1 hold 1 walk run 300 loop 1 queued  1 1 wait 6 rot 1 plays limp 0",
    };
    EXPECT_EQ(states, expected);
    // The node point past the path's end stands for its last point.
    EXPECT_EQ(findObjectVariable(walker, *lookupSymbol("angle"))->value.payload.f, 1.25f);
    EXPECT_EQ(walker.engine->anim_changes, 3u);  // the animation, the walk looped, the queued walk once
}

TEST_F(ActorNatives, NodeAnimationAndAsyncAnimationAgree) {
    // The argument lists run from the name alone to wrong ones, with a number for the name and 2
    // for the flags. Both natives must treat even those alike.
    for (const std::vector<ScriptValue>& args : std::vector<std::vector<ScriptValue>>{
             {s("wave")}, {s("wave"), i(1)}, {s("wave"), i(0), i(1), i(1)}, {i(3), i(2), i(2), i(2)}}) {
        std::vector<std::string> states;
        for (const char* native : {"ActorAnimation", "ActorAsyncAnimation"}) {
            ScriptObject& a = actor(native);
            // The node actor is enough here; in_node stays unset.
            world.node_actor = &a;
            EXPECT_EQ(call(native, args), "0");
            // Both natives must really have started an animation, or two calls that did nothing
            // would compare as equal.
            ASSERT_EQ(a.engine->anim_changes, 1u);
            states.push_back(nodeState(*a.engine) + " " + a.engine->current_animation);
        }
        EXPECT_EQ(states[0], states[1]);
    }
}

TEST_F(ActorNatives, IdlesHoldEightPerStanceAndTheirOwnNames) {
    ScriptObject& guard = actor("guard");
    // Nine entries for a stance that holds eight: the last is dropped and the first eight stay.
    // The weights run from -1 to 7, and the -1 is stored as 0.
    for (int n = 0; n < 9; ++n) {
        std::string name = "idle_" + std::to_string(n);
        if (n == 1) name = "a_name_of_sixteen";
        EXPECT_EQ(call("RegisterIdleAnimation", {i(2), ScriptValue::ofString(name), i(n - 1)}, &guard), "0");
        name.assign(name.size(), 'X');
    }
    const state::WorldObject& r = *guard.engine;
    EXPECT_EQ(r.idle_counts[2], 8);
    EXPECT_EQ(r.idles[2][0], (state::IdleEntry{"idle_0", 0, 0}));
    // The last field is long_name, set for this name and clear for the short idle_0.
    EXPECT_EQ(r.idles[2][1], (state::IdleEntry{"a_name_of_sixteen", 0, 1}));
    EXPECT_EQ(r.idles[2][7].animation, "idle_7");
    // A stance outside the range is refused here, not clamped as a state is. A missing or float
    // weight and a stance given as text are refused too.
    for (const std::vector<ScriptValue>& wrong : std::vector<std::vector<ScriptValue>>{
             {i(9), s("x"), i(1)}, {i(-1), s("x"), i(1)}, {i(0), s("x")}, {i(0), s("x"), f(1.0f)}, {s("0"), s("x"), i(1)}})
        EXPECT_EQ(call("RegisterIdleAnimation", wrong, &guard), "0");
    EXPECT_EQ(r.idle_counts[0], 0);
    ScriptObject& lamp = object("lamp", state::ObjectKind::anim);
    EXPECT_EQ(call("RegisterIdleAnimation", {i(0), s("x"), i(1)}, &lamp), "0");
    EXPECT_EQ(lamp.engine->idle_counts[0], 0);
}

TEST_F(ActorNatives, RegisteredNamesAreTheWorldsCopies) {
    ScriptObject& guard = actor("guard");
    std::string slot = "stair_up", anim = "climb", reference = "stand", away = "shoot";
    EXPECT_EQ(call("RegisterAnimation", {i(1), ScriptValue::ofString(slot), ScriptValue::ofString(anim)}, &guard), "0");
    EXPECT_EQ(call("ReferenceAnimation", {ScriptValue::ofString(reference)}, &guard), "0");
    EXPECT_EQ(call("NotInPlaceAnimation", {ScriptValue::ofString(away)}, &guard), "0");
    // Stance 9 is out of range for an animation slot, so the list keeps its single entry.
    EXPECT_EQ(call("RegisterAnimation", {i(9), s("a"), s("b")}, &guard), "0");
    // Overwrites the callers' strings at their old length, so a record that merely pointed to them
    // would show X.
    for (std::string* t : {&slot, &anim, &reference, &away}) t->assign(t->size(), 'X');
    const state::WorldObject& r = *guard.engine;
    ASSERT_EQ(r.anim_slots.size(), 1u);
    EXPECT_EQ(r.anim_slots[0], (state::AnimSlot{"stair_up", "climb", 1}));
    EXPECT_EQ(r.reference, "stand");
    ASSERT_EQ(r.not_in_place.size(), 1u);
    EXPECT_EQ(r.not_in_place[0], "shoot");
    // The name is a view into memory of the world's arena, so it lives as long as the world does.
    EXPECT_TRUE(world.arena->owns(r.reference.data()));
}

TEST_F(ActorNatives, WalkSpeedsByClassicIdOrByName) {
    ScriptObject& classic = actor("classic");
    // Outside a project the name is turned into a number, ignoring case: RUN is entry 4, and an
    // unknown name falls to entry 0. The int speed for walk is not accepted, so entry 2 keeps its
    // default of 1.
    EXPECT_EQ(call("ActorSetWalkSpeed", {s("RUN"), f(2.5f)}, &classic), "0");
    EXPECT_EQ(call("ActorSetWalkSpeed", {s("no_such_state"), f(0.5f)}, &classic), "0");
    EXPECT_EQ(call("ActorSetWalkSpeed", {s("walk"), i(3)}, &classic), "0");
    EXPECT_EQ(classic.engine->walk_speed_by_anim[4], 2.5f);
    EXPECT_EQ(classic.engine->walk_speed_by_anim[0], 0.5f);
    EXPECT_EQ(classic.engine->walk_speed_by_anim[2], 1.0f);

    rules::setProjectMode(true);
    ScriptObject& project = actor("project");
    // A stored name has room for 32 characters. The longer one is refused as a whole, not cut, and
    // takes no entry.
    const std::string name32(32, 'n'), name33(33, 'm');
    EXPECT_EQ(call("ActorSetWalkSpeed", {ScriptValue::ofString(name33), f(4.0f)}, &project), "0");
    EXPECT_EQ(project.engine->walk_speed_by_name[0].length, 0);
    EXPECT_EQ(call("ActorSetWalkSpeed", {ScriptValue::ofString(name32), f(4.0f)}, &project), "0");
    EXPECT_EQ(call("ActorSetWalkSpeed", {s("Sneak"), f(0.5f)}, &project), "0");
    // The same name in another case updates the entry: the speed becomes 0.25, but the spelling of
    // the first call stays.
    EXPECT_EQ(call("ActorSetWalkSpeed", {s("SNEAK"), f(0.25f)}, &project), "0");
    EXPECT_EQ(project.engine->walk_speed_by_name[0].view(), name32);
    EXPECT_EQ(project.engine->walk_speed_by_name[0].speed, 4.0f);
    EXPECT_EQ(project.engine->walk_speed_by_name[1].view(), "Sneak");
    EXPECT_EQ(project.engine->walk_speed_by_name[1].speed, 0.25f);
    // Two of the sixteen entries are taken, so gait2 to gait15 fill the rest and gait16 finds no
    // room. That is why it walks at the default speed of 1 below.
    for (int n = 2; n < 17; ++n)
        EXPECT_EQ(call("ActorSetWalkSpeed", {ScriptValue::ofString("gait" + std::to_string(n)), f(float(n))}, &project), "0");
    EXPECT_EQ(project.engine->walk_speed_by_name[15].view(), "gait15");
    // In a project the table by number is not touched.
    EXPECT_EQ(project.engine->walk_speed_by_anim[4], 1.0f);
    // A walk animation takes the speed registered under its name, any case.
    world.node_actor = &project;
    EXPECT_EQ(call("ActorSetWalkAnimation", {s("sneak")}), "0");
    EXPECT_EQ(project.engine->walk_speed, 0.25f);
    EXPECT_EQ(call("ActorSetWalkAnimation", {s("gait16")}), "0");
    EXPECT_EQ(project.engine->walk_speed, 1.0f);
}

TEST_F(ActorNatives, ExtraBodiesInSlotsZeroToThree) {
    ScriptObject& guard = actor("guard");
    // A non-zero flag is stored as 1, so the 5 given here reads back as 1.
    EXPECT_EQ(call("RegisterExtraBody", {i(3), i(5), s("cape.3df")}, &guard), "0");
    EXPECT_EQ(call("RegisterExtraBody", {i(0), i(0), s("hat.3df")}, &guard), "0");
    // The last value is the smallest 32-bit integer, written as a subtraction because 2147483648
    // does not fit an int. Slots out of range are ignored, not clamped to 0 or 3.
    for (std::int32_t slot : {4, -1, -2147483647 - 1})
        EXPECT_EQ(call("RegisterExtraBody", {i(slot), i(1), s("bad.3df")}, &guard), "0");
    // The slot is valid, but a float is not taken as a flag, so slot 1 stays empty.
    EXPECT_EQ(call("RegisterExtraBody", {i(1), f(1.0f), s("bad.3df")}, &guard), "0");
    const auto& bodies = guard.engine->extra_bodies;
    EXPECT_EQ(bodies[3].mesh, "cape.3df");
    EXPECT_EQ(bodies[3].flag, 1);
    EXPECT_EQ(bodies[3].present, 1);
    EXPECT_EQ(bodies[0].mesh, "hat.3df");
    EXPECT_EQ(bodies[0].flag, 0);
    EXPECT_EQ(bodies[1].present, 0);
    EXPECT_EQ(bodies[2].present, 0);
}

}  // namespace
}  // namespace halvren::world
