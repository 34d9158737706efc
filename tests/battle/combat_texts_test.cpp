// Combat texts: the record a kind makes, when a text's spot is free again,
// and how a new text lines up with those already at its spot.
#include "battle/texts/combat_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "app/config/tuning.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::VarKind;
using world::state::TextEffect;
using world::state::TextEffectPhase;
using Colour = std::array<std::uint8_t, 3>;

class CombatTexts : public ::testing::Test {
protected:
    void TearDown() override { config::clearTunables(); }

    script::runtime::ScriptObject& fighter(std::string_view name, float x, float y, float z) {
        script::runtime::ScriptObject* made = *world.runtime->createObject(name, nullptr);
        const float at[] = {x, y, z};
        int i = 0;
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(script::runtime::setObjectVar(*made, axis, {ScriptValue::ofFloat(at[i++]), VarKind::float_}));
        return *made;
    }
    std::vector<std::uint32_t> delays() const {
        std::vector<std::uint32_t> out;
        for (const TextEffect& t : battle.text_effects) out.push_back(t.start_delay);
        return out;
    }

    world::state::World world;
    state::BattleState battle;
};

TEST_F(CombatTexts, TheKindGivesColourScaleAndDelay) {
    const std::string forty(40, 'x');
    struct Case {
        CombatTextKind kind;
        std::string_view text;
        std::string_view shown;
        float scale;
        std::uint32_t delay;
        Colour colour;
    };
    const Case cases[] = {
        {CombatTextKind::miss, "Miss", "Miss", 0.75f, 0, {95, 208, 179}},
        {CombatTextKind::exp_gain, "+ 12", "+ 12", 0.6f, 40, {207, 254, 251}},
        {CombatTextKind::level_gain, "Level up", "Level up", 0.8f, 75, {255, 255, 255}},
        // The record keeps no delay of its own; only showing it waits 3 ticks.
        {CombatTextKind::skill_gain, "Weapon skill increased", "Weapon skill increased", 0.6f, 0, {155, 212, 255}},
        {CombatTextKind::monster_turn, "Enemy Turn", "Enemy Turn", 1.5f, 0, {200, 90, 50}},
        {CombatTextKind::hp_loss, forty, std::string_view(forty).substr(0, 32), 0.8f, 0, {247, 83, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextEffect made = makeCombatText(1.0f, 2.0f, 3.0f, c.text, c.kind);
        EXPECT_EQ(made.shown(), c.shown);
        EXPECT_EQ(made.scale, c.scale);
        EXPECT_EQ(made.start_delay, c.delay);
        EXPECT_EQ(made.colour, c.colour);
        EXPECT_EQ(made.z, 3.0f);
        EXPECT_EQ(made.phase, TextEffectPhase::rising);
        EXPECT_EQ(made.progress, 0.0f);
    }
    // A tuned colour replaces the default; an entry of another kind does not.
    ASSERT_TRUE(config::setTunable("cfcMiss", config::TunableValue::ofInt(0x010203)));
    EXPECT_EQ(makeCombatText(0, 0, 0, "Miss", CombatTextKind::miss).colour, (Colour{95, 208, 179}));
    ASSERT_TRUE(config::setTunable("cfcMiss", config::TunableValue::ofColor({1, 2, 3})));
    EXPECT_EQ(makeCombatText(0, 0, 0, "Miss", CombatTextKind::miss).colour, (Colour{1, 2, 3}));
}

TEST_F(CombatTexts, TheEndOfATextByItsPhase) {
    struct Case {
        const char* what;
        TextEffectPhase phase;
        float progress, elapsed;
        std::uint32_t delay;
        std::uint32_t end;
    };
    const Case cases[] = {
        {"fresh: 7 up, 10 down, 20 held", TextEffectPhase::rising, 0.0f, 0.0f, 0, 37},
        {"its delay comes first", TextEffectPhase::rising, 0.0f, 0.0f, 40, 77},
        {"half risen", TextEffectPhase::rising, 0.5f, 0.0f, 0, 34},
        {"coming down", TextEffectPhase::descending, 0.55f, 0.0f, 0, 26},
        {"holding", TextEffectPhase::holding, 0.0f, 5.0f, 0, 15},
        {"held past 20", TextEffectPhase::fading, 0.0f, 25.0f, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextEffect effect;
        effect.phase = c.phase;
        effect.progress = c.progress;
        effect.elapsed = c.elapsed;
        effect.start_delay = c.delay;
        EXPECT_EQ(textEffectEnd(effect), c.end);
    }
    // Tuned steps: an int entry counts, a colour entry gives the default.
    ASSERT_TRUE(config::setTunable("teff_m1_step", config::TunableValue::ofInt(1)));
    ASSERT_TRUE(config::setTunable("teff_m2_step", config::TunableValue::ofColor({1, 2, 3})));
    EXPECT_EQ(textEffectEnd(TextEffect{}), 31u);
}

TEST_F(CombatTexts, TextsAtOneSpotWaitBehindEachOther) {
    script::runtime::ScriptObject& wolf = fighter("wolf", 10.0f, 20.0f, 0.0f);
    script::runtime::ScriptObject& high = fighter("high", 10.0f, 20.0f, 50.0f);  // z is not compared
    script::runtime::ScriptObject& bear = fighter("bear", 10.5f, 20.0f, 0.0f);

    ASSERT_TRUE(showCombatText(battle, bear, "Level up", CombatTextKind::level_gain));
    ASSERT_TRUE(showCombatText(battle, wolf, "Miss", CombatTextKind::miss));
    ASSERT_TRUE(showCombatText(battle, high, "Miss", CombatTextKind::miss));
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{75, 0, 37}));
    EXPECT_EQ(battle.text_effects[2].z, 50.0f);

    // An exp text after a level text: it keeps 40 and pushes the level text to 77;
    // the bear's text at the spot beside is not touched.
    battle.text_effects.clear();
    ASSERT_TRUE(showCombatText(battle, bear, "Level up", CombatTextKind::level_gain));
    ASSERT_TRUE(showCombatText(battle, wolf, "Level up", CombatTextKind::level_gain));
    ASSERT_TRUE(showCombatText(battle, wolf, "+ 9", CombatTextKind::exp_gain));
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{75, 77, 40}));

    // The other order: the level text waits behind the exp text at once.
    battle.text_effects.clear();
    ASSERT_TRUE(showCombatText(battle, wolf, "+ 9", CombatTextKind::exp_gain));
    ASSERT_TRUE(showCombatText(battle, wolf, "Level up", CombatTextKind::level_gain));
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{40, 77}));

    // Pushed back one by one: each later text goes behind the one before it.
    battle.text_effects.clear();
    ASSERT_TRUE(showCombatText(battle, wolf, "Guard", CombatTextKind::prot));
    ASSERT_TRUE(showCombatText(battle, wolf, "Level up", CombatTextKind::level_gain));
    ASSERT_TRUE(showCombatText(battle, wolf, "Miss", CombatTextKind::miss));
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{37, 75, 0}));

    // The wait grows during the walk: a later text of the list is compared with it grown.
    battle.text_effects.clear();
    ASSERT_TRUE(showCombatText(battle, wolf, "Miss", CombatTextKind::miss));
    ASSERT_TRUE(showCombatText(battle, wolf, "Guard", CombatTextKind::prot));
    ASSERT_TRUE(showCombatText(battle, wolf, "Level up", CombatTextKind::level_gain));
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{0, 37, 75}));
    ASSERT_TRUE(showCombatText(battle, wolf, "Miss", CombatTextKind::miss));
    EXPECT_EQ(delays(), (std::vector<std::uint32_t>{0, 37, 111, 74}));
}

TEST_F(CombatTexts, AStepWaitsRisesComesDownHoldsAndFades) {
    TextEffect effect = makeCombatText(0, 0, 0, "Miss", CombatTextKind::miss);
    effect.start_delay = 3;
    int ticks = 0;
    auto stepUntil = [&](TextEffectPhase phase) {
        while (effect.phase != phase && ticks < 1000) {
            EXPECT_TRUE(world::state::stepTextEffect(effect));
            ++ticks;
        }
        return ticks;
    };
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(world::state::stepTextEffect(effect));
    ticks = 3;
    EXPECT_EQ(effect.start_delay, 0u);
    EXPECT_EQ(effect.progress, 0.0f);
    EXPECT_EQ(stepUntil(TextEffectPhase::descending), 3 + 7);
    EXPECT_EQ(effect.progress, 1.0f);
    const int down = stepUntil(TextEffectPhase::holding) - 10;
    EXPECT_GE(down, 10);
    EXPECT_LE(down, 11);
    EXPECT_EQ(stepUntil(TextEffectPhase::fading) - 10 - down, 30);
    int fading = 0;
    while (world::state::stepTextEffect(effect) && fading < 1000) ++fading;
    EXPECT_EQ(fading + 1, 20);  // 1 / 0.05 steps of fading, the last one ends it
}

}  // namespace
}  // namespace halvren::battle
