// The visuals of a landed hit: blood and flare bursts, their sound and the
// red light, by the rules of their tunables and rows.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "rules/row_load.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/row_call.h"
#include "support/native_rig.h"
#include "support/row_calls.h"
#include "world/tick/hit_visuals.h"

namespace halvren::world {
namespace {

using script::runtime::ScriptObject;

class HitVisuals : public rigs::NativeRig {
protected:
    void SetUp() override {
        config::clearTunables();
        rules::resetRules();
        programRandomSeed(7);
    }
    void TearDown() override {
        config::clearTunables();
        NativeRig::TearDown();
    }
    ScriptObject& at(std::string_view name, float x, float y, float z) {
        ScriptObject& o = make(name, state::ObjectKind::actor);
        script::runtime::setPosition(o, {x, y, z});
        return o;
    }
    static void tune(std::string_view name, config::TunableValue value) { ASSERT_TRUE(config::setTunable(name, value)); }
    // A project load of extra rows.
    static void loadExtra(std::string_view rows) { ::halvren::testing::loadProjectExtraRows(rows); }
};

TEST_F(HitVisuals, AnExplosiveStruckObjectGetsNoParticlesSoundOrLight) {
    ScriptObject& barrel = at("barrel", 10, 20, 0);
    var(barrel, "explosive", script::ScriptValue::ofInt(1), script::VarKind::int_);
    ScriptObject& wolf = at("wolf", 50, 20, 0);
    const std::uint32_t before = programRandomState();
    spawnBloodBurst(world, barrel, wolf);
    EXPECT_TRUE(world.particle_groups.empty());
    EXPECT_TRUE(world.sound_queue.empty());
    EXPECT_TRUE(world.light_flashes.empty());
    EXPECT_EQ(programRandomState(), before);  // not one draw
}

// The count clamps to 0..40, 0..160 in project mode; an empty burst is still
// appended and still plays its sound. Each particle takes three draws, the
// sound one.
TEST_F(HitVisuals, ParticleCountsAreClampedAndDrawThreeEach) {
    struct Case {
        std::int32_t count;
        bool project;
        std::uint32_t particles;
    };
    for (const Case& c : {Case{500, false, 40}, Case{500, true, 160}, Case{-3, false, 0}, Case{7, false, 7}}) {
        SCOPED_TRACE(c.count);
        world.particle_groups.clear();
        world.sound_queue.clear();
        rules::setProjectMode(c.project);
        tune("blood_particle_count", config::TunableValue::ofInt(c.count));
        ScriptObject& struck = at("struck" + std::to_string(c.count) + (c.project ? "p" : ""), 0, 0, 0);
        ScriptObject& from = at("from" + std::to_string(c.count) + (c.project ? "p" : ""), 30, 40, 0);
        const std::uint32_t before = programRandomState();
        spawnBloodBurst(world, struck, from);
        ASSERT_EQ(world.particle_groups.size(), 1u);
        EXPECT_EQ(world.particle_groups[0].count, c.particles);
        EXPECT_EQ(world.sound_queue.size(), 1u);
        EXPECT_EQ(programRandomState(), randomAdvance(before, 3u * c.particles + 1u));
    }
    rules::setProjectMode(false);
}

// Attacker and struck object at one point: no direction, the origin is the
// struck point and the fan is centred on atan2(0, 0) = 0.
TEST_F(HitVisuals, ABurstFromTheStruckObjectsOwnPoint) {
    ScriptObject& a = at("a", 5, 6, 7);
    ScriptObject& b = at("b", 5, 6, 7);
    tune("blood_particle_count", config::TunableValue::ofInt(1));
    const std::uint32_t seed = programRandomState();
    spawnBloodBurst(world, a, b);
    ASSERT_EQ(world.particle_groups.size(), 1u);
    const state::ParticleGroup& g = world.particle_groups[0];
    EXPECT_FLOAT_EQ(g.origin.x, 5.0f);
    EXPECT_FLOAT_EQ(g.origin.y, 6.0f);
    EXPECT_FLOAT_EQ(g.origin.z, 7.0f);
    std::uint32_t x = seed;
    x = randomStep(x);
    const std::int32_t r1 = randomValue(x);
    const float fan = 3.7699113f;
    const float phi = static_cast<float>(r1 % 100) * 0.01f * fan + 0.0f - 0.5f * fan;
    EXPECT_NEAR(std::atan2(g.particles[0].vy, g.particles[0].vx), phi, 1e-5f);
}

// The blood word is drawn among the words of the UiSounds row's `blood`
// field; an empty or blank field queues no sound (and takes no draw).
TEST_F(HitVisuals, TheBloodSoundIsAWordOfTheRowsField) {
    struct Case {
        const char* row;
        std::optional<std::string> sound;
    };
    const Case cases[] = {
        {"UiSounds(blood = \"\");", std::nullopt},
        {"UiSounds(blood = \"    \");", std::nullopt},
        {"UiSounds(blood = \"   blood2    \");", "blood2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        loadExtra(c.row);
        world.sound_queue.clear();
        tune("blood_particle_count", config::TunableValue::ofInt(0));
        ScriptObject& struck = at(std::string("s") + std::to_string(world.runtime->objects.size()), 0, 0, 0);
        ScriptObject& from = at(std::string("f") + std::to_string(world.runtime->objects.size()), 10, 0, 0);
        const std::uint32_t before = programRandomState();
        spawnBloodBurst(world, struck, from);
        if (!c.sound) {
            EXPECT_TRUE(world.sound_queue.empty());
            EXPECT_EQ(programRandomState(), before);
            continue;
        }
        ASSERT_EQ(world.sound_queue.size(), 1u);
        EXPECT_EQ(world.sound_queue[0].name, *c.sound);
        EXPECT_EQ(world.sound_queue[0].positional, 1);
    }
}

TEST_F(HitVisuals, TheFlaresFadeStepAndTheBloodsStepOfOne) {
    ScriptObject& struck = at("struck", 0, 0, 0);
    ScriptObject& from = at("from", 10, 0, 0);
    tune("flare_particle_count", config::TunableValue::ofInt(2));
    for (const auto& [speed, step] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{5, 5}}) {
        SCOPED_TRACE(speed);
        world.particle_groups.clear();
        tune("flare_particle_fade_speed", config::TunableValue::ofInt(speed));
        spawnFlareBurst(world, struck, from);
        ASSERT_EQ(world.particle_groups.size(), 1u);
        EXPECT_EQ(world.particle_groups[0].rate, step);
        EXPECT_EQ(world.particle_groups[0].fading, 1);
        EXPECT_EQ(world.particle_groups[0].particles[0].second, 1);  // a fading particle starts aged 1
    }
    world.particle_groups.clear();
    spawnBloodBurst(world, struck, from);
    EXPECT_EQ(world.particle_groups[0].rate, 1);
    EXPECT_EQ(world.particle_groups[0].particles[0].second, 0);
}

// The red light: above the struck object by the level × K, (1, 0.2, 0.2),
// the range × K, the timeout at least 0 (K is 0.15 without a level object).
TEST_F(HitVisuals, TheRedLightOfABloodHit) {
    ScriptObject& struck = at("struck", 10, 20, 30);
    ScriptObject& from = at("from", 50, 20, 30);
    tune("attack_redlight_flash_timeout", config::TunableValue::ofInt(-4));
    spawnBloodBurst(world, struck, from);
    ASSERT_EQ(world.light_flashes.size(), 1u);
    const state::LightFlash& light = world.light_flashes[0];
    EXPECT_FLOAT_EQ(light.x, 10.0f);
    EXPECT_FLOAT_EQ(light.y, 20.0f);
    EXPECT_FLOAT_EQ(light.z, 30.0f + 300.0f * 0.15f);
    EXPECT_FLOAT_EQ(light.radius, 600.0f * 0.15f);
    EXPECT_EQ(light.ticks, 0u);
    EXPECT_FLOAT_EQ(light.red, 1.0f);
    EXPECT_FLOAT_EQ(light.green, 0.2f);
    EXPECT_FLOAT_EQ(light.blue, 0.2f);
}

// The flare's base lies 10 units behind the fighter's facing, raised by
// K × blood_start_level; the origin 5 units from it toward the attacker.
TEST_F(HitVisuals, TheFlareStartsBehindTheFightersFacing) {
    ScriptObject& struck = at("struck", 100, 100, 10);
    set(struck, "angle", script::ScriptValue::ofFloat(1.5707964f));
    ScriptObject& from = at("from", 100, 200, 10);
    tune("flare_particle_count", config::TunableValue::ofInt(0));
    spawnFlareBurst(world, struck, from);
    ASSERT_EQ(world.particle_groups.size(), 1u);
    const state::ParticleGroup& g = world.particle_groups[0];
    // B = (100 - 10 cos θ, 100 - 10 sin θ) = (100, 90) at 10 + 0.15 × 51; d = (0, 110, 0) / 110.
    EXPECT_NEAR(g.origin.x, 100.0f, 1e-3f);
    EXPECT_NEAR(g.origin.y, 95.0f, 1e-3f);
    EXPECT_NEAR(g.origin.z, 10.0f + 0.15f * 51.0f, 1e-3f);
    EXPECT_TRUE(world.light_flashes.empty());  // a flare has no light
    EXPECT_EQ(world.sound_queue.size(), 1u);   // but a blood sound
}

}  // namespace
}  // namespace halvren::world
