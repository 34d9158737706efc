// The World's effect list: addEffect's frame counts from the run's effect
// descriptors, explosions in both kinds of level, and how the world tick
// ages an entry.
#include <gtest/gtest.h>

#include <memory>

#include "app/config/tuning.h"
#include "script/runtime/runtime.h"
#include "support/effect_rig.h"
#include "world/state/world.h"
#include "world/tick/effect_ageing.h"
#include "world/tick/effect_list.h"

namespace halvren::render {
namespace {

class EffectList : public rigs::EffectRig {
protected:
    void SetUp() override {
        EffectRig::SetUp();
        config::clearTunables();
        world.model_source = &cache;
    }
    void TearDown() override {
        config::clearTunables();
        EffectRig::TearDown();
    }
    world::state::EffectInstance effect(std::string_view texture) {
        world::state::EffectInstance e;
        e.texture = std::string(texture);
        e.frame_count = 99;
        return e;
    }
    void age(int ticks) {
        for (int i = 0; i < ticks; ++i) world::ageWorldEffects(world);
    }
    // A level object of a class whose source is `path`.
    void levelOf(std::string_view path) {
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        script::runtime::ScriptClass* cls = runtime.newClass();
        cls->sourcePath = runtime.arena.copyText(path);
        world.level_object = *runtime.createObject("level", cls);
    }
    world::state::World world;
};

TEST_F(EffectList, TheFrameCountComesFromTheDescriptorOrIsOne) {
    world::addEffect(world, effect("explosion1"));
    world::addEffect(world, effect("nosuch"));
    world.model_source = nullptr;
    world::addEffect(world, effect("explosion1"));  // without a model source the caller's count stays
    ASSERT_EQ(world.effects.size(), 3u);
    EXPECT_EQ(world.effects[0].frame_count, 20u);
    EXPECT_EQ(world.effects[1].frame_count, 1u);
    EXPECT_EQ(world.effects[2].frame_count, 99u);
}

// Outside a combat level 1.5 × explosion_scale; in one the scale itself,
// 700 × K higher (K is 0.15 without the level's actor_scale).
TEST_F(EffectList, ExplosionsInBothKindsOfLevel) {
    struct Case {
        const char* levelClass;
        float scale, z;
    };
    for (const Case& c : {Case{"levels/port.hvs", 1500.0f, 10.0f}, Case{"classes/combatlevel.hvs", 1000.0f, 10.0f + 700.0f * 0.15f}}) {
        SCOPED_TRACE(c.levelClass);
        world.effects.clear();
        levelOf(c.levelClass);
        world::spawnExplosion(world, {1, 2, 10});
        ASSERT_EQ(world.effects.size(), 1u);
        const world::state::EffectInstance& e = world.effects[0];
        EXPECT_EQ(e.texture, "explosion1");
        EXPECT_EQ(e.material, "");
        EXPECT_FLOAT_EQ(e.scale, c.scale);
        EXPECT_FLOAT_EQ(e.position.z, c.z);
        EXPECT_FLOAT_EQ(e.speed, 0.5f);
        EXPECT_EQ(e.delay, 1u);
        EXPECT_EQ(e.frame_count, 20u);
    }
    ASSERT_TRUE(config::setTunable("explosion_speed", config::TunableValue::ofInt(3)));
    world::spawnExplosion(world, {0, 0, 0});
    EXPECT_FLOAT_EQ(world.effects.back().speed, 1.5f);
}

// An explosion of 20 frames at speed 0.5 lives one tick of delay, then 40.
TEST_F(EffectList, AnExplosionLivesFortyTicksAfterItsDelay) {
    world::spawnExplosion(world, {0, 0, 0});
    age(1);
    ASSERT_EQ(world.effects.size(), 1u);
    EXPECT_EQ(world.effects[0].delay, 0u);
    EXPECT_FLOAT_EQ(world.effects[0].frame, 0.0f);
    age(39);
    ASSERT_EQ(world.effects.size(), 1u);
    EXPECT_FLOAT_EQ(world.effects[0].frame, 19.5f);
    age(1);
    EXPECT_TRUE(world.effects.empty());
}

TEST_F(EffectList, AgeingByDelayFadeAndSpeed) {
    world::state::EffectInstance delayed = effect("explosion1");
    delayed.delay = 3;
    delayed.speed = 1;
    world::state::EffectInstance fading = effect("nosuch");
    fading.alpha = 0;
    fading.fade_step = 0.25f;
    world::state::EffectInstance still = effect("explosion1");
    still.speed = 0;
    for (const auto& e : {delayed, fading, still}) world::addEffect(world, e);
    age(3);
    EXPECT_EQ(world.effects[0].delay, 0u);
    EXPECT_FLOAT_EQ(world.effects[0].frame, 0.0f);  // not advanced while delayed
    EXPECT_NEAR(world.effects[2].frame, 0.03f, 1e-6f);  // speed 0 still moves 0.01 a tick
    age(2);
    EXPECT_FLOAT_EQ(world.effects[0].frame, 2.0f);
    EXPECT_FLOAT_EQ(world.effects[1].alpha, 1.25f);  // the fifth tick passes full opacity
    EXPECT_EQ(world.effects[1].fading_out, 1);
    age(5);
    EXPECT_FLOAT_EQ(world.effects[1].alpha, 0.0f);  // still there at 0
    EXPECT_EQ(world.effects[1].frame_count, 1u);     // no descriptor; fade mode ignores the frames
    age(1);
    ASSERT_EQ(world.effects.size(), 2u);  // dropped below 0
    EXPECT_EQ(world.effects[1].texture, "explosion1");
}

TEST_F(EffectList, AnEffectWithoutADescriptorEndsAtFrameOne) {
    world::state::EffectInstance e = effect("nosuch");
    e.speed = 0.5f;
    world::addEffect(world, e);
    age(1);
    EXPECT_EQ(world.effects.size(), 1u);
    age(1);
    EXPECT_TRUE(world.effects.empty());
}

}  // namespace
}  // namespace halvren::render
