/*
 * Starts morphs on hand-built actors and reads back what was stored, both in the world's list of
 * morphs and as a pending change on the actor's engine record. startMorph takes its timings from
 * global tunables and its parts from the program's random sequence, so the fixture puts both in a
 * known state first. transformObject also starts a morph, and besides that clears lock variables,
 * queues a sound and writes to a battle's log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/config/tuning.h"
#include "base/program_random.h"
#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"
#include "world/tick/morph.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using config::TunableValue;

class Morph : public ::testing::Test {
protected:
    // The fixed seed lets a test compute the exact random state that a number of draws must end
    // in.
    void SetUp() override {
        config::clearTunables();
        programRandomSeed(99);
    }
    void TearDown() override { config::clearTunables(); }
    // The world owns the engine record and the object only points at it. Each record sits behind
    // its own unique_ptr, so the pointer stays good as more objects are added.
    ScriptObject& object(std::string_view name, bool withAngle = true) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        made->engine = world.engineRecords.back().get();
        made->engine->kind = state::ObjectKind::actor;
        made->active = 1;
        for (std::string_view axis : {"x", "y", "z"}) EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(2.0f), VarKind::float_}));
        if (withAngle) {
            EXPECT_TRUE(setObjectVar(*made, "angle", {ScriptValue::ofFloat(1.0f), VarKind::float_}));
        }
        return *made;
    }
    state::World world;
};

TEST_F(Morph, StartTakesTheTunablesWithTheirDefaultsAndClamps) {
    const struct {
        const char* name;
        std::int32_t value;
    } sets[] = {{"morf_sint", 400}, {"morf_delay", -5}, {"morf_life", -5}, {"morf_life2", -3}};
    ScriptObject& plain = object("plain");
    // This start must come before the tunables are set, as it shows the defaults; the later values
    // leave it unchanged.
    ASSERT_TRUE(startMorph(world, plain, "tiger", "tiger_mesh", "roar"));
    for (const auto& set : sets) ASSERT_TRUE(config::setTunable(set.name, TunableValue::ofInt(set.value)));
    ScriptObject& tuned = object("tuned");
    ASSERT_TRUE(startMorph(world, tuned, "", "", ""));
    ASSERT_EQ(world.morphs.size(), 2u);
    const state::MorphState& a = world.morphs[0];
    EXPECT_FLOAT_EQ(a.growth, 0.6f);
    EXPECT_FLOAT_EQ(a.growth_step, 0.03f);
    EXPECT_EQ(a.life, 30);
    EXPECT_EQ(a.delay, 30);
    EXPECT_EQ(a.level, 50);
    EXPECT_EQ(a.object, &plain);
    EXPECT_EQ(a.mesh, "tiger_mesh");
    EXPECT_EQ(a.extra, "roar");
    EXPECT_EQ(plain.engine->second_stage_life, 50);
    EXPECT_EQ(plain.engine->morph_pending, 1);
    EXPECT_EQ(plain.engine->pending_archetype.archetype, "tiger");
    EXPECT_EQ(plain.engine->pending_archetype.present, 1);
    const state::MorphState& b = world.morphs[1];
    // A level of 400 is cut to 255 and a delay of -5 raised to 0, but a life of -5 is kept as
    // given. The second life of -3 becomes 0 on the actor.
    EXPECT_EQ(b.level, 255);
    EXPECT_EQ(b.delay, 0);
    EXPECT_EQ(b.life, -5);
    EXPECT_EQ(tuned.engine->second_stage_life, 0);
}

TEST_F(Morph, EachStartDrawsTwentyValuesForItsParts) {
    ScriptObject& one = object("one");
    ScriptObject& two = object("two");
    ASSERT_TRUE(startMorph(world, one, "a", "m", ""));
    ASSERT_TRUE(startMorph(world, two, "a", "m", ""));
    // Two starts must use exactly 2 x 20 draws; one more or fewer would change what every later
    // draw returns.
    EXPECT_EQ(programRandomState(), randomAdvance(99, 40));
    bool differ = false;
    for (std::size_t i = 0; i < state::kMorphParts; ++i) {
        const state::MorphPart& p = world.morphs[0].parts[i];
        differ = differ || p.phase != world.morphs[1].parts[i].phase;
        // A phase is a whole number of steps of pi/16, fewer than 32, so a quarter turn is 8 steps
        // and a full circle is never reached. Speed runs from 0.2 to 0.2 + 31/290, about 0.307.
        const float phaseSteps = p.phase * 16.0f / std::numbers::pi_v<float>;
        EXPECT_NEAR(phaseSteps, std::round(phaseSteps), 1e-4f);
        EXPECT_LT(phaseSteps, 32.0f);
        EXPECT_GE(p.speed, 0.2f);
        EXPECT_LE(p.speed, 31.0f / 290.0f + 0.2f + 1e-6f);
        EXPECT_FLOAT_EQ(p.radius, 4.0f * world.morphs[0].scale);
    }
    EXPECT_TRUE(differ);
}

TEST_F(Morph, PositionAddsThePlacementOffsetAndAnObjectWithoutAngleFacesMinusHalfPi) {
    ScriptObject& turned = object("turned");
    ScriptObject& bare = object("bare", false);
    bare.engine->model_offsets = {1, 2, 3};
    bare.engine->angle = 0.5f;
    ASSERT_TRUE(startMorph(world, turned, "a", "m", ""));
    ASSERT_TRUE(startMorph(world, bare, "a", "m", ""));
    EXPECT_FLOAT_EQ(world.morphs[0].position[3], 1.0f - std::numbers::pi_v<float> / 2.0f);
    // Position 2 plus offsets 1, 2 and 3 gives 3, 4 and 5. With no angle variable, the quarter
    // turn is taken from the record's own 0.5, about -1.071.
    const std::array<float, 4> expected{3, 4, 5, 0.5f - std::numbers::pi_v<float> / 2.0f};
    EXPECT_EQ(world.morphs[1].position, expected);
}

TEST_F(Morph, TransformClearsTheLocksQueuesTheSoundAndLogs) {
    ScriptObject& fighter = object("brute");
    ASSERT_TRUE(setObjectVar(fighter, "move_locked", {ScriptValue::ofInt(1), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(fighter, "attack_locked", {ScriptValue::ofFloat(1.0f), VarKind::float_}));
    battle::state::BattleState battle;
    battle.log.emplace();
    ASSERT_TRUE(transformObject(&battle, world, fighter, "beast", "", "", "", 1));
    EXPECT_TRUE(world.sound_queue.empty());
    EXPECT_EQ(valueAsInt(findObjectVariable(fighter, *lookupSymbol("move_locked"))->value), 0);
    const VarSlot* attack = findObjectVariable(fighter, *lookupSymbol("attack_locked"));
    // Clearing a lock keeps the variable's kind, so a float lock becomes 0.0 and not an integer.
    EXPECT_EQ(attack->value.kind, ValueKind::float_);
    EXPECT_EQ(attack->value.payload.f, 0.0f);
    EXPECT_EQ(fighter.engine->transform_flag, 1);
    EXPECT_EQ(fighter.engine->pending_archetype.keep_hp, 1);
    // Without a battle nothing is logged, so the text below holds the first call's line alone,
    // though both calls add a morph.
    ASSERT_TRUE(transformObject(nullptr, world, fighter, "beast", "", "", "growl", 0));
    ASSERT_EQ(world.sound_queue.size(), 1u);
    EXPECT_EQ(world.sound_queue[0].name, "growl");
    EXPECT_EQ(world.sound_queue[0].positional, 0);
    EXPECT_EQ(battle.log->text(), "  brute: transform\n");
    EXPECT_EQ(world.morphs.size(), 2u);
}

}  // namespace
}  // namespace halvren::world
