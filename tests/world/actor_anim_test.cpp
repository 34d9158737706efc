/*
 * Drives the actor animation code against a small in-memory world and checks the fields it leaves
 * behind. A test makes an actor, sets its engine record by hand, calls playActorAnim,
 * startIdleAnim or animateActor, and reads the same record back, one animateActor call being one
 * tick. Position and angle are script variables on the object, while clocks, fades, routes and
 * queued orders sit in the record. Tests that need clip frames pass a one-bone model, the others
 * pass null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/tick/actor_anim.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

class ActorAnim : public ::testing::Test {
protected:
    // The world goes with the fixture, but project mode and the random state are global and would
    // otherwise leak into the next test.
    void TearDown() override {
        rules::resetRules();
        programRandomSeed(0);
    }

    // The object holds a plain pointer to a record that engineRecords owns through unique_ptr, so
    // the pointer stays good when the vector grows. Each call adds a fresh record, which lets a
    // loop start every row from default fields.
    ScriptObject& actor(std::string_view name = "hero") {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        world.engineRecords.back()->kind = state::ObjectKind::actor;
        made->engine = world.engineRecords.back().get();
        for (std::string_view axis : {"x", "y", "z", "angle"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(0.0f), VarKind::float_}));
        return *made;
    }

    // Sets the variable, replacing a value it already has.
    static void setVar(ScriptObject& object, std::string_view name, ScriptValue value, VarKind kind) {
        const std::optional<SymbolId> id = lookupSymbol(name);
        // A name that is not yet a symbol has no id and so cannot have a slot. Writing through the
        // slot replaces the kind along with the value.
        if (VarSlot* slot = id ? findObjectVariable(object, *id) : nullptr) {
            *slot = {value, kind};
            return;
        }
        EXPECT_TRUE(setObjectVar(object, name, {value, kind}));
    }
    static float var(ScriptObject& object, std::string_view name) {
        const std::optional<SymbolId> id = lookupSymbol(name);
        const VarSlot* slot = id ? findObjectVariable(object, *id) : nullptr;
        // A missing variable reads as -999, so it fails a comparison instead of passing for a real
        // 0.
        return slot != nullptr ? valueAsFloat(slot->value) : -999.0f;
    }

    // One bone, `frames` frames; the root moves 1 along x per frame.
    static data::Model model(std::uint32_t frames, std::vector<data::ModelClip> clips) {
        data::Model m;
        m.frameCount = frames;
        m.boneCount = 1;
        m.bones.push_back({0, 0, 0});
        // Each frame is an identity 3x3 followed by a translation whose x is the frame number, so
        // going from frame 1 to frame 4 shifts the root by 3.
        for (std::uint32_t f = 0; f < frames; ++f)
            m.boneTransforms.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(f), 0, 0});
        m.clips = std::move(clips);
        return m;
    }

    state::World world;
};

TEST_F(ActorAnim, ClassicNamesResolveToTheirEquivalentsOutsideAProject) {
    state::WorldObject record;
    // stair_down exists in stance 0 and stair_up only in stance 7. Outside a project the two names
    // are equal, so stair_up in stance 0 finds hero_stairs; in a project the exact name wins over
    // the stance and gives armed_stairs.
    record.anim_slots = {{"walk", "hero_walk", 0}, {"stair_down", "hero_stairs", 0}, {"stair_up", "armed_stairs", 7},
                         {"wave", "hero_wave", 7}};
    struct Case {
        bool project;
        std::uint8_t stance;
        std::string_view request, expected;
    };
    const Case cases[] = {
        {false, 0, "stair_up", "hero_stairs"},   // state 13 both
        {false, 7, "stair_down", "armed_stairs"},
        {false, 0, "wave", "hero_wave"},         // no entry in stance 0: all stances
        {false, 0, "STAIR_UP", "hero_stairs"},
        {false, 0, "dance", "dance"},            // nothing matches
        {true, 0, "stair_up", "armed_stairs"},   // by exact name only
        {true, 0, "stair_down", "hero_stairs"},
    };
    for (const Case& c : cases) {
        rules::setProjectMode(c.project);
        record.stance = c.stance;
        EXPECT_EQ(resolveAnimName(record, c.request), c.expected) << c.request << " " << int(c.stance);
    }
    // With no slots at all the request comes back unchanged.
    EXPECT_EQ(resolveAnimName(state::WorldObject{}, "stair_up"), "stair_up");
}

TEST_F(ActorAnim, TheFourRestartCases) {
    struct Case {
        const char* what;
        std::string_view playing;
        int playingLoops, crossfadeLeft;
        std::string_view request;
        int loop;
        bool restarts;
        int crossfade;
    };
    // Only a change of name earns the 10-tick cross-fade. A request for the same loop is left
    // running, with its clock still at 7, only if it already loops and no cross-fade is under way;
    // the other rows start again from 0.
    const Case cases[] = {
        {"another name", "stand", 1, 0, "wave", 0, true, 10},
        {"same name once", "wave", 0, 0, "WAVE", 0, true, 0},
        {"same loop while looping", "walk", 1, 0, "walk", 1, false, 0},
        {"same loop during a cross-fade", "walk", 1, 4, "walk", 1, true, 0},
        {"same loop while not looping", "walk", 0, 0, "walk", 1, true, 0},
    };
    for (const Case& c : cases) {
        ScriptObject& a = actor(c.what);
        state::WorldObject& r = *a.engine;
        r.current_animation = c.playing;
        r.anim_loops = static_cast<std::uint8_t>(c.playingLoops);
        r.crossfade_ticks = c.crossfadeLeft;
        r.anim_clock = 7.0f;
        // Everything starts non-zero, so a zero afterwards proves that playActorAnim cleared it.
        r.anim_done = r.anim_async = r.hold = r.idle_pending = r.moved = 1;
        r.anim_repeats = 3;
        r.current_frame = 12;
        r.root_motion = {1, 2, 3, 4};
        playActorAnim(world, a, c.request, c.loop, 1);
        EXPECT_EQ(r.anim_clock, c.restarts ? 0.0f : 7.0f) << c.what;
        EXPECT_EQ(r.crossfade_ticks, c.crossfade) << c.what;
        // Set only when a restart interrupts a running cross-fade, which here is the row with 4
        // ticks left.
        EXPECT_EQ(r.mid_crossfade, c.restarts && c.crossfadeLeft > 0 ? 1 : 0) << c.what;
        EXPECT_EQ(r.current_animation, c.request) << c.what;
        EXPECT_EQ(r.anim_changes, 1u) << c.what;
        // The bookkeeping from here on happens even when the clock is not restarted: the current
        // frame and root motion move to the previous ones.
        EXPECT_EQ(r.previous_frame, 12) << c.what;
        EXPECT_EQ(r.previous_root_motion, (std::array<float, 4>{1, 2, 3, 4})) << c.what;
        EXPECT_EQ(r.root_motion, (std::array<float, 4>{})) << c.what;
        EXPECT_EQ(r.anim_loops, c.loop) << c.what;
        EXPECT_EQ(r.anim_blocking, 1) << c.what;
        EXPECT_EQ(r.anim_done + r.anim_async + r.hold + r.idle_pending + r.moved + r.anim_repeats, 0) << c.what;
    }
}

TEST_F(ActorAnim, TheSkipFlagDropsOneCrossFade) {
    ScriptObject& a = actor();
    // The flag is used up by the first call, so the second change of name fades over 10 ticks
    // again.
    a.engine->skip_next_crossfade = 1;
    playActorAnim(world, a, "wave", 0, 0);
    EXPECT_EQ(a.engine->crossfade_ticks, 0);
    playActorAnim(world, a, "stand", 0, 0);
    EXPECT_EQ(a.engine->crossfade_ticks, 10);
}

TEST_F(ActorAnim, FadeModeNames) {
    struct Case {
        std::string_view playing, request;
        int fadeBefore, alphaBefore;
        int fadeState;
        std::string_view fadeName;
    };
    // State 2 goes with in_fadein and state 3 with in_fadeout. The fade-out needs a visible actor
    // with no fade running: wave starts it at alpha 100, but not at alpha 0 or while state 2 is
    // already set. Asking for the name that already plays starts nothing.
    const Case cases[] = {
        {"stand", "SM", 0, 0, 2, "in_fadein"},      {"stand", "traf", 3, 40, 2, "in_fadein"},
        {"stand", "chod", 0, 0, 2, "in_fadein"},    {"chod", "chod", 0, 100, 0, ""},
        {"stand", "Atak1", 0, 100, 0, ""},          {"stand", "wave", 0, 100, 3, "in_fadeout"},
        {"stand", "wave", 2, 100, 2, ""},           {"stand", "wave", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        ScriptObject& a = actor();
        state::WorldObject& r = *a.engine;
        r.fade_mode = 1;
        r.current_animation = c.playing;
        r.fade_state = static_cast<std::uint8_t>(c.fadeBefore);
        r.alpha = static_cast<std::uint8_t>(c.alphaBefore);
        playActorAnim(world, a, c.request, 0, 0);
        EXPECT_EQ(r.fade_state, c.fadeState) << c.playing << " " << c.request;
        EXPECT_EQ(r.fade_name, c.fadeName) << c.playing << " " << c.request;
        if (!c.fadeName.empty()) {
            EXPECT_EQ(r.alpha, 255);
        }
    }
}

TEST_F(ActorAnim, WeightedIdlesAndSpentTries) {
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    // The weights count as 0, 0 and 5, so whatever the seed draws, only c can win, and one draw
    // settles it.
    r.idle_counts[0] = 3;
    r.idles[0][0] = {"a", 0, 0};
    r.idles[0][1] = {"b", -4, 0};  // counts as 0
    r.idles[0][2] = {"c", 5, 0};
    for (std::uint32_t seed : {0u, 1u, 77u, 123456u}) {
        programRandomSeed(seed);
        r.current_animation.clear();
        startIdleAnim(world, a);
        EXPECT_EQ(r.current_animation, "c");
        EXPECT_EQ(r.anim_loops, 0);
        EXPECT_EQ(r.anim_blocking, 0);
        EXPECT_EQ(programRandomState(), randomStep(seed));
    }
    r.idles[0][2].long_name = 1;  // skipped
    programRandomSeed(5);
    r.current_animation = "stand";
    startIdleAnim(world, a);
    EXPECT_EQ(r.current_animation, "stand");
    // With c skipped no entry has any weight left. The pick gives up after 16 draws and keeps the
    // old animation, yet the random state has still moved on by 16 steps.
    EXPECT_EQ(programRandomState(), randomAdvance(5, 16));
}

TEST_F(ActorAnim, ForcedDeferredAndEmptyIdles) {
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    // A deferred idle starts nothing, but the call still uses up idle_when_drained.
    r.idle_when_drained = 1;
    r.idle_deferred = 1;
    startIdleAnim(world, a);
    EXPECT_EQ(r.anim_changes, 0u);
    EXPECT_EQ(r.idle_when_drained, 0);
    r.idle_deferred = 0;
    r.idle_override = "lean";
    startIdleAnim(world, a);
    EXPECT_EQ(r.current_animation, "lean");
    EXPECT_EQ(r.anim_loops, 1);
    r.idle_override.clear();
    startIdleAnim(world, a);  // a non-blocking animation plays: no idles, nothing
    EXPECT_EQ(r.current_animation, "lean");
    // Once the playing animation counts as blocking, an actor without idles gets the empty name as
    // a looping animation.
    r.anim_blocking = 1;
    startIdleAnim(world, a);
    EXPECT_EQ(r.current_animation, "");
    EXPECT_EQ(r.anim_loops, 1);
}

TEST_F(ActorAnim, TurningTakesTheShortWayAndWritesTheDeclaredKind) {
    ScriptObject& a = actor();
    setVar(a, "angle", ScriptValue::ofFloat(3.0f), VarKind::float_);
    // From 3.0 to -3.0 the short way crosses pi and measures 2 pi - 6, about 0.283. The default
    // step of 0.1 leaves about 0.183 to turn.
    const float left = turnTowards(a, -3.0f);
    EXPECT_NEAR(var(a, "angle"), 3.1f, 1e-5);
    EXPECT_NEAR(left, 2.0f * 3.14159265f - 6.0f - 0.1f, 1e-4);
    setVar(a, "turn_speed", ScriptValue::ofFloat(0.5f), VarKind::float_);
    // A step of 0.5 is more than what is left, so the angle lands exactly on the target and does
    // not overshoot.
    EXPECT_EQ(turnTowards(a, -3.0f), 0.0f);
    EXPECT_EQ(var(a, "angle"), -3.0f);
    setVar(a, "angle", ScriptValue::ofFloat(NAN), VarKind::float_);
    turnTowards(a, 0.2f);
    EXPECT_EQ(var(a, "angle"), 0.2f);  // a NaN angle counts as 0
    ScriptObject& b = actor("int");
    setVar(b, "angle", ScriptValue::ofInt(0), VarKind::int_);
    turnTowards(b, 2.0f);
    EXPECT_EQ(var(b, "angle"), 0.0f);  // 0.1 truncated
}

TEST_F(ActorAnim, TheWalkerArrivesWithinOneAndAHalfSteps) {
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    // At speed 0.1 a point counts as reached within 0.15, which takes in the first one at 0.05.
    // The actor is put there and still walks its full 0.1, to x 0.15. The NaN height leaves z
    // alone; toward the second point z climbs 4 over the remaining 9.95. The heights and link tags
    // run parallel to the points.
    r.walk_route.points = {{0.05f, 0.0f}, {10.0f, 0.0f}};
    r.walk_route.heights = {NAN, 4.0f};
    r.walk_route.linkTags.resize(2);
    r.walk_route.walkSpeed = 0.1f;
    animateActor(world, a, nullptr, 1.0f);
    // The first point is reached at once, then the walk moves on toward the second.
    EXPECT_EQ(r.walk_route.nextPoint, 1u);
    EXPECT_NEAR(var(a, "x"), 0.15f, 1e-5);
    EXPECT_NEAR(var(a, "z"), 0.1f * 4.0f / 9.95f, 1e-5);
    r.walk_route.walkSpeed = -1.0f;  // a speed not above 0 reaches each point at once
    r.idle_counts[0] = 1;
    r.idles[0][0] = {"stand", 1, 0};
    animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(var(a, "x"), 10.0f);
    EXPECT_EQ(var(a, "z"), 4.0f);
    // The last point ends the route: its fields return to their defaults and an idle takes over.
    EXPECT_TRUE(r.walk_route.points.empty());
    EXPECT_EQ(r.walk_route.facedPoint, -1);
    EXPECT_EQ(r.walk_route.walkAnim, "walk");
    EXPECT_EQ(r.current_animation, "stand");
}

TEST_F(ActorAnim, TaggedPointsStopTheTickAndAreKeptAsPassed) {
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    // All three points lie under the actor, so without the tag on the middle one a single tick
    // would use up the whole route.
    r.walk_route.points = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    r.walk_route.heights = {NAN, NAN, NAN};
    r.walk_route.linkTags = {{}, {3, 4, 1, 0, 1}, {}};
    r.walk_route.walkSpeed = 1.0f;
    animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(r.walk_route.nextPoint, 2u);
    EXPECT_EQ(r.path_point_passed, (state::PathNodeTag{3, 4, 1, 0, 1}));
    r.order_wait = 1;  // an order wait holds the walk
    animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(r.walk_route.nextPoint, 2u);
}

TEST_F(ActorAnim, TheWalkerCutsCornersOnlyBetweenUntaggedPoints) {
    for (bool tagged : {false, true}) {
        ScriptObject& a = actor();
        state::WorldObject& r = *a.engine;
        setVar(a, "angle", ScriptValue::ofFloat(1.5f), VarKind::float_);
        r.walk_route.points = {{10.0f, 1.0f}, {10.0f, 20.0f}};
        r.walk_route.heights = {NAN, NAN};
        r.walk_route.linkTags.resize(2);
        if (tagged) r.walk_route.linkTags[1].present = 1;
        r.walk_route.walkSpeed = 1.0f;
        animateActor(world, a, nullptr, 1.0f);
        // Untagged, the walker already faces along the leg from the first point to the second,
        // straight up y at pi / 2. A tag on the second point makes it head for the first point
        // itself, at atan2(1, 10), about 0.1.
        EXPECT_NEAR(r.walk_facing, tagged ? std::atan2(1.0f, 10.0f) : 3.14159265f / 2.0f, 1e-5) << tagged;
    }
}

TEST_F(ActorAnim, AFadingAwayActorIsGoneAfterItsDelayAndEightyFiveSteps) {
    // The delay of 30 ticks expected below is the default, so values set by other tests must go
    // first.
    config::clearTunables();
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    r.fade_away = 1;
    int ticks = 0;
    // The bound turns an alpha that never falls into a failed check instead of an endless loop.
    // Going from 255 to 0 in 85 steps is 3 a tick.
    while (r.alpha > 0 && ticks < 1000) {
        animateActor(world, a, nullptr, 1.0f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 30 + 85);
    EXPECT_EQ(r.faded_out, 0);
    // faded_out comes one tick after alpha has reached 0, not together with it.
    animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(r.faded_out, 1);
}

TEST_F(ActorAnim, FadesAndMorphFadesCountDown) {
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    r.fade_state = 3;
    r.morph_ticks = 2;
    animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(r.alpha, 255 - 14);
    // This tick uses up the morph, which puts alpha back to 255 while the fade-out itself goes on.
    animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(r.alpha, 255);
    EXPECT_EQ(r.morph_finished, 1);
    // Two ticks have run, so these 14 bring the total to 16.
    for (int i = 2; i < 16; ++i) animateActor(world, a, nullptr, 1.0f);
    EXPECT_EQ(r.fade_state, 3);
    animateActor(world, a, nullptr, 1.0f);  // the 17th tick
    EXPECT_EQ(r.fade_state, 0);
    EXPECT_EQ(r.alpha, 0);
}

TEST_F(ActorAnim, ABlockingAnimationEndsAfterItsFramesAndRepeats) {
    const data::Model m = model(10, {{"wave", 2, 4, 0, {}}, {"stand", 0, 0, 0, {}}});
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    r.idle_counts[0] = 1;
    r.idles[0][0] = {"stand", 1, 0};
    playActorAnim(world, a, "wave", 0, 1);
    // Must follow playActorAnim, which sets the repeats back to 0.
    r.anim_repeats = 1;
    r.crossfade_ticks = 0;
    std::vector<std::int32_t> frames;
    for (int i = 0; i < 5; ++i) {
        animateActor(world, a, &m, 1.0f);
        frames.push_back(r.current_frame);
    }
    // Three frames, then the repeat from the clip's start, and the idle once it ends again.
    EXPECT_EQ(frames, (std::vector<std::int32_t>{3, 4, 4, 3, 4}));
    EXPECT_EQ(r.current_animation, "wave");
    EXPECT_EQ(r.anim_blocking, 1);
    // The sixth tick finds the clip at its end with no repeat left. It switches to the idle but
    // keeps frame 4, so the idle's own frame is not shown until a later tick.
    animateActor(world, a, &m, 1.0f);
    EXPECT_EQ(r.current_frame, 4);
    EXPECT_EQ(r.current_animation, "stand");
    EXPECT_EQ(r.anim_blocking, 0);
}

TEST_F(ActorAnim, AnEndedAnimationWalksOnOrWaitsForTheOrders) {
    const data::Model m = model(4, {{"wave", 0, 1, 0, {}}});
    // Without orders the remaining route takes over with its own walk animation, run. With an
    // order queued and no route, wave stays on, anim_done is set, and idle_when_drained leaves the
    // idle for when the queue is empty.
    for (int queued : {0, 1}) {
        ScriptObject& a = actor();
        state::WorldObject& r = *a.engine;
        r.walk_route.points = {{50.0f, 0.0f}};
        r.walk_route.heights = {NAN};
        r.walk_route.linkTags.resize(1);
        r.walk_route.walkAnim = "run";
        r.walk_held = 1;
        if (queued != 0) {
            r.walk_route.points.clear();
            r.order_queue.push_back(state::ActorOrder::markMoved());
        }
        playActorAnim(world, a, "wave", 0, 1);
        r.crossfade_ticks = 0;
        animateActor(world, a, &m, 1.0f);
        animateActor(world, a, &m, 1.0f);
        EXPECT_EQ(r.anim_blocking, 0);
        EXPECT_EQ(r.anim_done, queued != 0 ? 1 : 0);
        EXPECT_EQ(r.current_animation, queued != 0 ? "wave" : "run");
        EXPECT_EQ(r.idle_when_drained, queued);
    }
}

TEST_F(ActorAnim, AnAsyncAnimationWithoutIdlesStaysAtItsEnd) {
    const data::Model m = model(4, {{"wave", 0, 1, 0, {}}});
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    playActorAnim(world, a, "wave", 0, 1);
    // Set after playActorAnim because that call clears it.
    r.anim_async = 1;
    r.crossfade_ticks = 0;
    animateActor(world, a, &m, 1.0f);
    animateActor(world, a, &m, 1.0f);
    EXPECT_EQ(r.anim_async, 0);
    EXPECT_EQ(r.anim_blocking, 0);
    EXPECT_EQ(r.idle_pending, 1);
    EXPECT_EQ(r.current_animation, "wave");
    const std::uint32_t changes = r.anim_changes;
    animateActor(world, a, &m, 1.0f);  // pending: nothing more is checked
    EXPECT_EQ(r.anim_changes, changes);
}

TEST_F(ActorAnim, RootMotionMovesTheActorByItsClip) {
    data::Model m = model(6, {{"lunge", 1, 4, 0, {}}});
    ScriptObject& a = actor();
    state::WorldObject& r = *a.engine;
    setVar(a, "angle", ScriptValue::ofFloat(3.14159265f / 2.0f), VarKind::float_);
    const std::string_view names[] = {"LUNGE"};
    r.not_in_place.assign(std::begin(names), std::end(names));
    playActorAnim(world, a, "lunge", 0, 1);
    r.crossfade_ticks = 0;
    // The clip spans frames 1 to 4, so three ticks cover the shift and the fourth must not add to
    // it.
    for (int i = 0; i < 4; ++i) animateActor(world, a, &m, 2.0f);
    // Frames 1 to 4: a shift of 3 along the model's x, scaled by 2, facing +y.
    EXPECT_NEAR(var(a, "x"), 6.0f, 1e-5);
    EXPECT_NEAR(var(a, "y"), 0.0f, 1e-5);
    EXPECT_EQ(r.root_motion, (std::array<float, 4>{3, 0, 0, 0}));
    // With hold set the same frames run backwards: x returns from 6 to 3 at scale 1, and
    // root_motion reads -3. It is kept in model units, which is why it was 3 and not 6 above.
    r.hold = 1;
    applyRootMotion(r, a, m, 1, 4, 1.0f);
    EXPECT_NEAR(var(a, "x"), 3.0f, 1e-5);
    EXPECT_EQ(r.root_motion, (std::array<float, 4>{-3, 0, 0, 0}));
}

TEST_F(ActorAnim, ClipFramesLoopAndRunBackwards) {
    const data::Model m = model(10, {{"run", 2, 5, 0, {}}});
    state::WorldObject r;
    r.current_animation = "RUN";
    struct Case {
        float time;
        int loops, reverse, frame;
    };
    // The clip has four frames, 2 to 5. Time 2.9 is cut to 2 and gives frame 4; time 9 stops at 5
    // without a loop, and with one wraps to 9 mod 4 = 1, frame 3. Reversed, the same offset counts
    // down from 5, giving 4.
    const Case cases[] = {{0, 0, 0, 2}, {2.9f, 0, 0, 4}, {9, 0, 0, 5}, {9, 1, 0, 3}, {0, 0, 1, 5}, {9, 1, 1, 4}};
    for (const Case& c : cases) {
        r.anim_clock = c.time;
        r.anim_loops = static_cast<std::uint8_t>(c.loops);
        r.hold = static_cast<std::uint8_t>(c.reverse);
        EXPECT_EQ(clipFrameOf(r, m), c.frame) << c.time << " " << c.loops << c.reverse;
    }
    r.current_animation = "jump";
    EXPECT_EQ(clipFrameOf(r, m), -1);
}

TEST_F(ActorAnim, ListsAndClipsMatchIgnoringCase) {
    const std::vector<std::string_view> names = {"Lunge", ""};
    EXPECT_TRUE(isAnimInList(names, "LUNGE"));
    EXPECT_TRUE(isAnimInList(names, ""));
    // An empty name matches only an empty entry, never as a prefix of another.
    EXPECT_FALSE(isAnimInList({"a"}, ""));
    const std::vector<data::ModelClip> clips = {{"Walk", 0, 1, 0, {}}};
    EXPECT_EQ(findClip(clips, "wALK"), &clips[0]);
    EXPECT_EQ(findClip(clips, "walks"), nullptr);
}

TEST_F(ActorAnim, LevelSpriteIdsAreCachedLowerCased) {
    static int asked = 0;
    // The lambda captures nothing, so its counter has to be static. It knows only the lower-case
    // spelling, which shows that the name is lowered before it is asked.
    world.sprite_resolver = [](const void*, std::string_view name) -> std::uint32_t {
        ++asked;
        return name == "torch" ? 7u : 0u;
    };
    EXPECT_EQ(levelSpriteId(world, "Torch"), 7u);
    EXPECT_EQ(levelSpriteId(world, "TORCH"), 7u);
    EXPECT_EQ(asked, 1);
    // A name of 257 characters is answered with 0 without asking the resolver.
    EXPECT_EQ(levelSpriteId(world, std::string(257, 'a')), 0u);
    EXPECT_EQ(asked, 1);
    state::World bare;
    EXPECT_EQ(levelSpriteId(bare, "torch"), 0u);
}

}  // namespace
}  // namespace halvren::world
