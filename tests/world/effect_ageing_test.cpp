/*
 * Hand-built effect records go into a World, ageWorldEffects runs for an exact number of ticks,
 * and the checks look at what changed and on which tick a record left its list. One fixture
 * supplies a fresh world, a fixed random seed and cleared tunables, so tick counts and drawn
 * values repeat. Several kinds of record are first marked finished or dead and erased one tick
 * later, so checks often sit on both sides of that edge. The last two tests take flights from
 * buildGrenadeArc, which appends to world.projectiles and returns a key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "script/runtime/runtime.h"
#include "world/tick/effect_ageing.h"
#include "world/state/effects/flights.h"

namespace halvren::world {
namespace {

using config::TunableValue;

// googletest builds a new fixture object for each test, so world starts fresh; the tunables and
// the random generator live outside it and are reset by hand.
class EffectAgeing : public ::testing::Test {
protected:
    void SetUp() override {
        config::clearTunables();
        programRandomSeed(12345);
    }
    // Tests below set morf_add and gravity; clearing them here keeps those values out of whatever
    // runs next in the same process, even after a failed ASSERT.
    void TearDown() override { config::clearTunables(); }
    void age(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) ageWorldEffects(world);
    }
    state::World world;
};

TEST_F(EffectAgeing, BallisticFlightLandsAfterItsDurationAndLeavesTheTickAfter) {
    // At 30 ticks a second and a gravity of 700, the height is 5 + 350t - 350t². That gives 92.5
    // at t = 0.5, after 15 ticks, and 5 again at t = 1, after 30.
    state::Projectile flight;
    flight.arc = 1;
    flight.flight_duration = 1.0f;
    flight.vertical_speed = 350.0f;
    flight.step_unit = 1.0f;
    flight.start = flight.position = {10, 20, 5};
    world.projectiles.push_back(flight);
    age(15);
    EXPECT_NEAR(world.projectiles[0].position.z, 5 + 350 * 0.5f - 350 * 0.25f, 0.05f);  // the top of the arc
    // 15 + 14 = 29 ticks, one short of the duration, so the flight must still be in the air.
    age(14);
    EXPECT_EQ(world.projectiles[0].arrived, 0);
    age();
    // The landing tick only marks the flight; the record stays listed for that tick and the
    // following one erases it.
    ASSERT_EQ(world.projectiles.size(), 1u);
    EXPECT_EQ(world.projectiles[0].finished, 1);
    EXPECT_EQ(world.projectiles[0].arrived, 1);
    EXPECT_NEAR(world.projectiles[0].position.z, 5.0f, 0.01f);
    age();
    EXPECT_TRUE(world.projectiles.empty());
}

TEST_F(EffectAgeing, StraightFlightStopsOnItsTargetOrRestsThere) {
    for (const std::uint8_t stays : {0, 1}) {
        // Only the projectiles are cleared between rounds. The light flashes carry over, which
        // works because the first round has to end with none.
        world.projectiles.clear();
        state::Projectile flight;
        flight.step_unit = 2.0f;
        flight.speed = 10.0f;
        flight.start = flight.position = {0, 0, 0};
        flight.target = {100, 0, 0};
        flight.direction = {1, 0, 0};
        flight.stays = stays;
        flight.light_range = 50.0f;
        flight.roll = 0.5f;
        flight.rotation_speed = 0.25f;
        world.projectiles.push_back(flight);
        age(4);
        // A tick moves the flight by speed × step unit, 10 × 2 = 20, so four ticks reach 80 and
        // the fifth lands exactly on 100.
        EXPECT_FLOAT_EQ(world.projectiles[0].position.x, 80.0f);
        // The drawn roll turns by the rotation speed each tick.
        EXPECT_FLOAT_EQ(world.projectiles[0].roll, 1.5f);
        age();
        EXPECT_FLOAT_EQ(world.projectiles[0].position.x, 100.0f);
        EXPECT_EQ(world.projectiles[0].finished, stays == 0 ? 1 : 0);
        // A flight that stays is not finished by its arrival: it is marked as resting, keeps its
        // place in the list and goes on giving light.
        EXPECT_EQ(world.projectiles[0].resting, stays);
        age(3);
        EXPECT_EQ(world.projectiles.size(), stays == 0 ? 0u : 1u);
        // Each tick lights the flight's point for one tick; a finished flight lights nothing.
        EXPECT_EQ(world.light_flashes.size(), stays == 0 ? 0u : 1u);
    }
}

TEST_F(EffectAgeing, TrailLeavesOnTheThirtyFifthTickAfterItsLastFeed) {
    state::Projectile flight;
    flight.id = 7;
    flight.trail_texture = "smoke";
    flight.speed = 1.0f;
    // The target is far enough off that the flight is still under way while it feeds the trail,
    // which finds it by the shared key 7.
    flight.target = {1000, 0, 0};
    flight.direction = {1, 0, 0};
    world.projectiles.push_back(flight);
    state::Trail trail;
    trail.projectile = 7;
    trail.point_count = 4;
    world.trails.push_back(trail);
    age(3);
    EXPECT_EQ(world.trails[0].fill, 3);
    world.projectiles.clear();  // stops feeding without finishing
    // The trail outlives its flight: 34 ticks without a feed leave it listed, and one more removes
    // it.
    age(34);
    ASSERT_EQ(world.trails.size(), 1u);
    age();
    EXPECT_TRUE(world.trails.empty());
}

TEST_F(EffectAgeing, ParticlesRestOnTheGroundAndDieAtTheRestTime) {
    state::ParticleGroup group;
    group.count = 1;
    group.particles[0].height = 0.3f;
    world.particle_groups.push_back(group);
    age();
    const state::GroupParticle& p = world.particle_groups[0].particles[0];
    EXPECT_EQ(p.height, 0.0f);
    EXPECT_EQ(p.rest, 1);
    // The landing tick already counted as rest 1, so 38 more make 39; the next makes 40 and kills
    // the particle, and the tick after that drops its emptied group.
    age(38);
    EXPECT_EQ(world.particle_groups[0].particles[0].dead, 0);
    age();
    EXPECT_EQ(world.particle_groups[0].particles[0].dead, 1);
    age();
    EXPECT_TRUE(world.particle_groups.empty());
}

TEST_F(EffectAgeing, MorphLevelGrowsByTheClampedTunable) {
    // Starting from level 10: 300 stops at the ceiling of 255, 0 and -4 add nothing, and 14 gives
    // 24.
    const struct {
        std::int32_t add;
        std::int32_t level;
    } cases[] = {{300, 255}, {0, 10}, {-4, 10}, {14, 24}};
    for (const auto& c : cases) {
        ASSERT_TRUE(config::setTunable("morf_add", TunableValue::ofInt(c.add)));
        world.morphs.clear();
        state::MorphState morph;
        morph.delay = 0;
        morph.level = 10;
        world.morphs.push_back(morph);
        age();
        EXPECT_EQ(world.morphs[0].level, c.level) << c.add;
    }
}

TEST_F(EffectAgeing, MorphSwitchesItsPartsOnEveryFourthTickAndEndsAfterItsLife) {
    state::MorphState morph;
    morph.delay = 2;
    morph.life = 3;
    morph.growth = 0.99f;
    morph.growth_step = 0.03f;
    world.morphs.push_back(morph);
    age();
    EXPECT_EQ(world.morphs[0].parts[0].on, 1);
    EXPECT_EQ(world.morphs[0].parts[1].on, 0);
    // 0.99 + 0.03 would pass 1, so the growth is held at 1 and its step turns negative to shrink
    // from there.
    EXPECT_FLOAT_EQ(world.morphs[0].growth, 1.0f);
    EXPECT_FLOAT_EQ(world.morphs[0].growth_step, -0.03f);
    age(4);
    EXPECT_EQ(world.morphs[0].parts[1].on, 1);
    // The delay runs out before the life starts: five ticks so far are 2 of delay and 3 of life.
    // The morph is still listed at life 0 and goes on the sixth.
    EXPECT_EQ(world.morphs[0].life, 0);
    age();  // the life is used up
    EXPECT_TRUE(world.morphs.empty());
}

TEST_F(EffectAgeing, ScreenShakeOffsetsNarrowBelowElevenTicks) {
    world.earthquake_ticks = 20;
    std::set<float> wide, narrow;
    for (int i = 0; i < 20; ++i) {
        // Read before ageing, because the tick counts earthquake_ticks down. Counts 20 to 11 fill
        // the wide set and 10 to 1 the narrow one, ten ticks each.
        const bool big = world.earthquake_ticks >= 11;
        age();
        (big ? wide : narrow).insert(world.shake_x);
        (big ? wide : narrow).insert(world.shake_y);
    }
    // The sets are sorted, so rbegin is the largest offset. Passing 3 at least once depends on the
    // draws, which the fixture's seed fixes.
    EXPECT_GT(*wide.rbegin(), 3.0f);
    EXPECT_LE(*wide.rbegin(), 5.0f);
    EXPECT_LE(*narrow.rbegin(), 3.0f);
    EXPECT_GE(*narrow.begin(), 0.0f);
    // With the count already at 0, one more tick clears the offset left by the last shake and must
    // not take the count below 0.
    age();
    EXPECT_EQ(world.shake_x, 0.0f);
    EXPECT_EQ(world.earthquake_ticks, 0);
}

TEST_F(EffectAgeing, TimedListsEndAsTheirRecordsSay) {
    world.light_flashes = {{0, 0, 0, 1, 3, 1}, {0, 0, 0, 1, 1, 1}};
    // The middle counter keeps its default of 0, which means no end rather than an end at once.
    world.effect_counters.resize(3);
    world.effect_counters[0].countdown = 1;
    world.effect_counters[2].countdown = 3;
    world.effect_steps.resize(1);
    world.effect_steps[0].delay = 1;  // then an age of 1 reaches its life of 1
    world.effect_steps[0].limit = 1;
    world.timed_stamps.resize(1);
    world.timed_stamps[0].first = 2;  // the delay, then a life of 1
    world.timed_stamps[0].second = 1;
    age();
    ASSERT_EQ(world.light_flashes.size(), 1u);
    EXPECT_EQ(world.light_flashes[0].ticks, 2u);
    EXPECT_EQ(world.effect_counters.size(), 2u);  // the one at 0 never ends
    EXPECT_EQ(world.effect_steps.size(), 1u);
    age();
    EXPECT_EQ(world.light_flashes.size(), 1u);
    EXPECT_TRUE(world.effect_steps.empty());
    EXPECT_EQ(world.timed_stamps[0].stamp, 2u);
    // These are ticks 3 and 4: the flash of 3, the counter of 3 and the stamp all run out within
    // them.
    age(2);
    EXPECT_TRUE(world.light_flashes.empty());
    EXPECT_EQ(world.effect_counters.size(), 1u);
    EXPECT_TRUE(world.timed_stamps.empty());
}

TEST_F(EffectAgeing, ValueChannelsClampWrapAndFlip) {
    state::ValueAnimation anim;
    anim.life = 5;
    // 9.5 + 1 = 10.5 wraps at 10 to 0.5. The 3 is the remaining life at which the speed changes
    // sign, reached on the second tick as 5 falls to 3.
    anim.channels[0] = {9.5f, 1.0f, -100.0f, 100.0f, 10.0f, 3, 0, 0};
    // The NaN lower bound must not disturb the clamp: the value goes to 5, then 10 is cut to the
    // upper bound of 7.
    anim.channels[1] = {0.0f, 5.0f, std::nanf(""), 7.0f, 0.0f, 0, 0, 0};
    world.value_animations.push_back(anim);
    age();
    EXPECT_FLOAT_EQ(world.value_animations[0].channels[0].value, 0.5f);
    EXPECT_FLOAT_EQ(world.value_animations[0].channels[1].value, 5.0f);
    age();
    EXPECT_FLOAT_EQ(world.value_animations[0].channels[0].speed, -1.0f);  // the life reached 3
    EXPECT_FLOAT_EQ(world.value_animations[0].channels[1].value, 7.0f);
    age(3);
    EXPECT_TRUE(world.value_animations.empty());
}

TEST_F(EffectAgeing, BillboardsPlayTheirFramesOrFadeOut) {
    state::EffectInstance frames;
    frames.speed = 0.5f;
    frames.frame_count = 2;
    state::EffectInstance fading;
    fading.alpha = 0.95f;
    fading.fade_step = 0.1f;
    fading.frame_count = 1;
    world.effects = {frames, fading};
    // At half a frame a tick, the two frames last four ticks, so both billboards are still here
    // after three.
    age(3);
    ASSERT_EQ(world.effects.size(), 2u);
    EXPECT_EQ(world.effects[1].fading_out, 1);
    age();
    ASSERT_EQ(world.effects.size(), 1u);
    // Erasing the first entry moves the other to index 0; its fade step shows which one survived.
    EXPECT_EQ(world.effects[0].fade_step, 0.1f);
}

TEST_F(EffectAgeing, AnchoredEmitterGrowsItsParticleListByHalfAndFive) {
    state::AnchoredEmitter emitter;
    emitter.life = 12;
    emitter.maximum = 100;
    emitter.particle_life = 100;
    emitter.velocity = {1, 0, 0};
    world.anchored_emitters.push_back(std::move(emitter));
    std::vector<std::size_t> capacities;
    for (int i = 0; i < 14; ++i) {
        age();
        const std::size_t c = world.anchored_emitters[0].particles.capacity();
        if (capacities.empty() || capacities.back() != c) capacities.push_back(c);
    }
    // An empty list grows to 0 × 1.5 + 5 = 5, and a full one of 5 to 12.5, rounded up to 13, which
    // holds all 11 particles.
    EXPECT_EQ(capacities, (std::vector<std::size_t>{5, 13}));
    // One particle a tick while the life runs from 12 down to 2 makes 11. The first one also moves
    // on the tick it is emitted, hence 14 after 14 ticks.
    EXPECT_EQ(world.anchored_emitters[0].emitted, 11u);  // not once its life was below 2
    EXPECT_FLOAT_EQ(world.anchored_emitters[0].particles[0].position.x, 14.0f);
}

TEST_F(EffectAgeing, GrenadeArcSolvesItsTimeAndKeysFromTheCounter) {
    state::Projectile arc;
    arc.arc = 1;
    arc.angle = 0.9f;
    arc.angle_given = 1;
    arc.step_unit = 7.0f;
    arc.start = {0, 0, 0};
    arc.target = {700, 0, 0};
    // A counter at 0 still hands out key 1, so 0 stays free to mean no flight.
    world.projectile_key_counter = 0;
    const std::uint32_t first = state::buildGrenadeArc(world, arc);
    EXPECT_EQ(first, 1u);
    // The distance is 700 / 7 = 100 steps, so the time is sqrt(2 × 100 × tan 0.9 / 700) = 0.60004,
    // and the upward speed is half of 700 times that, 210.01.
    EXPECT_NEAR(world.projectiles[0].flight_duration, 0.60004f, 1e-4f);
    EXPECT_NEAR(world.projectiles[0].vertical_speed, 210.01f, 0.01f);
    const struct {
        std::uint8_t arc;
        float x;
    } near[] = {{1, 1.0f}, {0, 0.6f}};
    for (const auto& c : near) {
        state::Projectile close;
        close.arc = c.arc;
        close.step_unit = 7.0f;
        // The target is only 0.0005 away. An arc falls back to direction x = 1, while a straight
        // flight still normalizes, 0.0003 / 0.0005 = 0.6.
        close.target = {0.0003f, 0.0004f, 0};
        const std::uint32_t key = state::buildGrenadeArc(world, close);
        EXPECT_NEAR(world.projectiles.back().direction.x, c.x, 1e-5f);
        EXPECT_EQ(key, world.projectile_key_counter - 1);
    }
    state::Projectile trailed;
    trailed.trail_texture = "smoke";
    trailed.trail_length = 200;
    state::buildGrenadeArc(world, trailed);
    state::Projectile bare;
    // A trail length without a texture makes no trail, so the one trail belongs to the flight
    // before, its 200 points cut to 32.
    bare.trail_length = 20;
    state::buildGrenadeArc(world, bare);
    ASSERT_EQ(world.trails.size(), 1u);
    EXPECT_EQ(world.trails[0].point_count, 32);
}

// The arc solve's guards: a step unit not above 0 flies straight, a gravity
// not above 0 falls by 700, an angle at or past flat or straight up is kept
// just inside them, so the speeds stay finite; a flight whose point turns
// non-finite all the same is retired.
TEST_F(EffectAgeing, AnArcKeepsItsSolveFiniteAndAFlightOffTheNumbersIsRetired) {
    struct Case {
        const char* what;
        float unit, angle, gravity;
        std::uint8_t arc;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    const Case cases[] = {
        {"the worked arc", 7, 0.9f, 700, 1},
        {"no step unit", 0, 0.9f, 700, 0},
        {"a negative step unit", -7, 0.9f, 700, 0},
        {"a step unit that is no number", NAN, 0.9f, 700, 0},
        {"no gravity", 7, 0.9f, 0, 1},
        {"a gravity below 0", 7, 0.9f, -50, 1},
        {"flat", 7, 0, 700, 1},
        {"below flat", 7, -1, 700, 1},
        {"straight up", 7, quarter, 700, 1},
        {"an angle that is no number", 7, NAN, 700, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(config::setTunable("gravity", TunableValue::ofFloat(c.gravity)));
        world.projectiles.clear();
        state::Projectile arc;
        arc.arc = 1;
        arc.angle = c.angle;
        arc.angle_given = 1;
        arc.step_unit = c.unit;
        arc.target = {700, 0, 0};
        ASSERT_NE(state::buildGrenadeArc(world, arc), 0u);
        const state::Projectile& built = world.projectiles[0];
        EXPECT_EQ(built.arc, c.arc);
        // A flight turned straight has no arc solve to check.
        if (c.arc == 0) continue;
        EXPECT_TRUE(std::isfinite(built.flight_duration) && std::isfinite(built.vertical_speed) && std::isfinite(built.speed));
        // The arcs left with this angle differ only in gravity, so 0 and -50 must give the same
        // time as 700.
        if (c.angle == 0.9f) {
            EXPECT_NEAR(built.flight_duration, 0.60004f, 1e-4f);  // as under 700
        }
        age(3);
        EXPECT_TRUE(std::isfinite(world.projectiles[0].position.x) && std::isfinite(world.projectiles[0].position.z));
    }
    // A straight flight whose speed is no number is retired as arrived.
    world.projectiles.clear();
    state::Projectile lost;
    lost.step_unit = 1;
    // NaN compares false with any distance, so a plain arrival test could not end this flight; the
    // check for a finite point has to.
    lost.speed = NAN;
    lost.direction = {1, 0, 0};
    lost.target = {100, 0, 0};
    world.projectiles.push_back(lost);
    age();
    ASSERT_EQ(world.projectiles.size(), 1u);
    EXPECT_EQ(world.projectiles[0].finished, 1);
    EXPECT_EQ(world.projectiles[0].arrived, 1);
    age();
    EXPECT_TRUE(world.projectiles.empty());
}

}  // namespace
}  // namespace halvren::world
