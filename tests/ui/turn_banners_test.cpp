// The turn banners, the results and the caption: which phase changes start
// a banner, how the banner steps with the world's ticks and what it shows
// in each of its states, when "Victory" and "Game Over" show, and the
// caption's fade over its seconds.
#include "ui/hud/turn_banners.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "battle/state/battle_state.h"
#include "world/state/world.h"

namespace halvren::ui {
namespace {

using battle::state::BattlePhase;
using world::state::TextEffectPhase;

// Drives the banner as the frame loop would: world and banner live through a whole test, so what
// one step leaves in banner decides what the next one shows.
class TurnBanners : public ::testing::Test {
protected:
    void SetUp() override {
        world.inBattle = true;
        world.battle = std::make_unique<battle::state::BattleState>();
    }
    // Tunables are global, so they are cleared here to keep them from reaching the next test.
    void TearDown() override { config::clearTunables(); }

    // The phase set and one frame's step; `ticks` world ticks pass first.
    BannerLook frame(BattlePhase phase, std::uint64_t ticks = 0, bool reportOpen = false) {
        // The ticks pass before the new phase is set, so a banner started by this call is still
        // fresh, however many ticks were asked for.
        world.tick += ticks;
        world.battle->phase = phase;
        return stepTurnBanner(banner, BannerInputs{world, nullptr, reportOpen, false});
    }

    world::state::World world;
    world::state::TurnBanner banner;
};

TEST_F(TurnBanners, OnlyTheChangesBetweenThePlayerAndTheEnemyAfterASeenPhaseStartABanner) {
    struct Case {
        const char* name;
        std::vector<BattlePhase> phases;
        std::string_view shown;  // after the last phase; empty: none
    };
    // The step compares the phase with the one seen just before. After enemy, counter, player that
    // is counter, not enemy, so no banner starts.
    const std::vector<Case> cases = {
        {"the battle's first phase", {BattlePhase::player}, ""},
        {"appear, then the player", {BattlePhase::appear, BattlePhase::player}, ""},
        {"the first enemy turn", {BattlePhase::appear, BattlePhase::player, BattlePhase::enemy}, "Enemy Turn"},
        {"back to the player", {BattlePhase::player, BattlePhase::enemy, BattlePhase::player}, "Player Turn"},
        {"into the counter phase", {BattlePhase::player, BattlePhase::counter}, ""},
        {"out of the counter phase", {BattlePhase::enemy, BattlePhase::counter, BattlePhase::player}, ""},
        {"the enemy's turn as the first seen", {BattlePhase::enemy}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the phase seen last in the case before; otherwise a case's first phase could
        // count as a change.
        banner = {};
        BannerLook look;
        for (BattlePhase phase : c.phases) look = frame(phase);
        if (c.shown.empty()) {
            EXPECT_EQ(look.kind, BannerKind::none);
            EXPECT_EQ(banner.active, 0);
        } else {
            ASSERT_EQ(look.kind, BannerKind::turn);
            EXPECT_EQ(look.text, c.shown);
        }
    }
}

// The step taken outside battle is what clears the seen phase. Without it the enemy phase would
// follow the player's and start "Enemy Turn"; here it counts as a first phase.
TEST_F(TurnBanners, LeavingTheBattleForgetsTheSeenPhase) {
    frame(BattlePhase::player);
    world.inBattle = false;
    EXPECT_EQ(stepTurnBanner(banner, BannerInputs{world, nullptr, false, false}).kind, BannerKind::none);
    world.inBattle = true;
    EXPECT_EQ(frame(BattlePhase::enemy).kind, BannerKind::none);
}

TEST_F(TurnBanners, TheBannerStepsOncePerWorldTickThroughItsFourStates) {
    frame(BattlePhase::player);
    BannerLook look = frame(BattlePhase::enemy);
    // Fresh: white at alpha 0, kind 12's scale, at y 250.
    ASSERT_EQ(look.kind, BannerKind::turn);
    EXPECT_FLOAT_EQ(look.alpha, 0.0f);
    EXPECT_FLOAT_EQ(look.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(look.scale, 1.5f);
    EXPECT_FLOAT_EQ(look.y, 250.0f);
    const render::TextColour enemy{200.0f / 255.0f, 90.0f / 255.0f, 50.0f / 255.0f};

    // The alpha rises by 0.15 a tick: 3 ticks give 0.45, and 4 more would give 1.05, which is held
    // at 1.
    look = frame(BattlePhase::enemy, 3);
    EXPECT_EQ(banner.text.phase, TextEffectPhase::rising);
    EXPECT_NEAR(look.alpha, 0.45f, 1e-5f);
    look = frame(BattlePhase::enemy, 4);  // 7: at 1, now flashing
    EXPECT_EQ(banner.text.phase, TextEffectPhase::descending);
    EXPECT_FLOAT_EQ(look.alpha, 1.0f);
    EXPECT_FLOAT_EQ(look.colour.r, 1.0f);
    // The colour takes 10 ticks from white to the enemy's, so after 5 the green is midway between
    // 1 and 90/255, about 0.68.
    look = frame(BattlePhase::enemy, 5);  // half way toward the colour
    EXPECT_NEAR(look.colour.g, enemy.g + 0.5f * (1.0f - enemy.g), 1e-5f);
    // Of these 10 ticks 5 finish the colour change and 5 belong to the hold.
    look = frame(BattlePhase::enemy, 10);  // 22: held for 5 ticks, risen 5 pixels
    EXPECT_EQ(banner.text.phase, TextEffectPhase::holding);
    EXPECT_FLOAT_EQ(look.colour.g, enemy.g);
    EXPECT_FLOAT_EQ(look.y, 250.0f - banner.text.elapsed);
    const float heldFor = banner.text.elapsed;
    // The default hold is 30 ticks, so about 25 of these end it and the rest fade. The rise counts
    // all 30, as elapsed does not start again with the fade.
    look = frame(BattlePhase::enemy, 30);
    EXPECT_EQ(banner.text.phase, TextEffectPhase::fading);
    EXPECT_FLOAT_EQ(banner.text.elapsed, heldFor + 30.0f);
    EXPECT_LT(look.alpha, 1.0f);
    // The default fade takes 20 ticks, so 40 more run past its end and the banner turns itself
    // off.
    EXPECT_EQ(frame(BattlePhase::enemy, 40).kind, BannerKind::none);
    EXPECT_EQ(banner.active, 0);
    // A tick counter that went back steps nothing.
    EXPECT_EQ(frame(BattlePhase::player).kind, BannerKind::turn);
    world.tick -= 5;
    EXPECT_FLOAT_EQ(frame(BattlePhase::player).alpha, 0.0f);
}

TEST_F(TurnBanners, VictoryFromTick91UnlessTheReportIsOpenAndGameOverByItsTicks) {
    struct Case {
        const char* name;
        BattlePhase phase;
        std::uint32_t endCount;
        bool reportOpen;
        BannerKind kind;
        float brightness;
    };
    // Victory's brightness is (ticks - 90) / 30, at most 1: 91 gives 1/30 and 500 gives 1. Game
    // over has no wait: 15 / 30 = 0.5.
    const Case cases[] = {
        {"won 90 ticks ago", BattlePhase::won, 90, false, BannerKind::none, 0.0f},
        {"won 91 ticks ago", BattlePhase::won, 91, false, BannerKind::victory, 1.0f / 30.0f},
        {"won long ago", BattlePhase::won, 500, false, BannerKind::victory, 1.0f},
        {"won, the report open", BattlePhase::won, 300, true, BannerKind::none, 0.0f},
        {"lost 15 ticks ago", BattlePhase::lost, 15, false, BannerKind::gameOver, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no phase seen before, the won or lost phase is the first one, and no turn banner is
        // left over to take the result's place.
        banner = {};
        world.battle->outcome_ticks = static_cast<std::int32_t>(c.endCount);
        const BannerLook look = frame(c.phase, 0, c.reportOpen);
        ASSERT_EQ(look.kind, c.kind);
        if (c.kind == BannerKind::none) continue;
        EXPECT_FLOAT_EQ(look.brightness, c.brightness);
        EXPECT_FLOAT_EQ(look.scale, 2.25f);
        EXPECT_FLOAT_EQ(look.y, c.kind == BannerKind::victory ? 240.0f : 220.0f);
    }
    // The World's own game over comes first, outside battle too; not once its screen has taken over.
    world.inBattle = false;
    // The battle still holds the lost phase of the last case, so inBattle is off first: the banner
    // can then come from the World's own record alone.
    world.game_over = {60, 1};
    EXPECT_EQ(stepTurnBanner(banner, BannerInputs{world, nullptr, false, false}).kind, BannerKind::gameOver);
    EXPECT_EQ(stepTurnBanner(banner, BannerInputs{world, nullptr, false, true}).kind, BannerKind::none);
}

TEST(CaptionAlpha, FadesInOverTheThirdSecondAndOutOverTheEighth) {
    struct Case {
        float seconds, alpha;  // below 0: not shown
    };
    // The alpha is seconds - 2 from 2 on, and 8 - seconds at the end: 2.5 and 7.5 both give 0.5.
    // At exactly 2 and 8 the caption still counts as shown, with alpha 0.
    for (const Case c : {Case{0.0f, -1.0f}, Case{1.99f, -1.0f}, Case{2.0f, 0.0f}, Case{2.5f, 0.5f}, Case{5.0f, 1.0f},
                         Case{7.5f, 0.5f}, Case{8.0f, 0.0f}, Case{8.01f, -1.0f}}) {
        SCOPED_TRACE(c.seconds);
        const float alpha = captionAlpha(c.seconds);
        // Just the sign tells "not shown", so the exact negative value is left open.
        if (c.alpha < 0.0f) EXPECT_LT(alpha, 0.0f);
        else EXPECT_NEAR(alpha, c.alpha, 1e-5f);
    }
}

// The text record's step: the hold's length, the fade from 1 and the steps
// that are not above 0.
TEST(TextEffectStep, HoldsForItsLengthAndFadesFromOneByItsStep) {
    struct Case {
        const char* name;
        std::optional<config::TunableValue> holdTicks, fadeStep;
        int held, faded;  // ticks in the hold and in the fade
    };
    using V = config::TunableValue;
    // The hold is at least one tick, since the step counts before it compares: 0 and -4 both give
    // 1. A float loses its fraction, 2.7 giving 2. The fade lasts 1 / step ticks, so 0.25 gives 4.
    const Case cases[] = {
        {"defaults", std::nullopt, std::nullopt, 30, 20},
        {"a hold of 0", V::ofInt(0), std::nullopt, 1, 20},
        {"a negative hold", V::ofInt(-4), std::nullopt, 1, 20},
        {"a hold of 2.7 as a float", V::ofFloat(2.7f), std::nullopt, 2, 20},
        {"a fade step of 0.25", std::nullopt, V::ofFloat(0.25f), 30, 4},
        {"a fade step of 0 ends the text", std::nullopt, V::ofFloat(0.0f), 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that leaves a value unset must get the default, not the value set by the case
        // before.
        config::clearTunables();
        if (c.holdTicks) {
            ASSERT_TRUE(config::setTunable("teff_m2_timelen", *c.holdTicks));
        }
        if (c.fadeStep) {
            ASSERT_TRUE(config::setTunable("teff_m3_step", *c.fadeStep));
        }
        world::state::TextEffect effect;
        // Starting in the hold skips the rise and the colour change, so elapsed counts from 0
        // here.
        effect.phase = TextEffectPhase::holding;
        int held = 0;
        // The bound of 1000 turns a hold that never ends into a failed check instead of a hanging
        // test.
        while (effect.phase == TextEffectPhase::holding && held < 1000) {
            ASSERT_TRUE(world::state::stepTextEffect(effect));
            ++held;
        }
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(effect.progress, 1.0f);  // the fade starts at alpha 1
        // Starts at 1 because the step that returns false is a fade tick too, but never reaches
        // the loop's body. With 0.25, three steps return true and the fourth ends the text: 1 + 3
        // = 4.
        int faded = 1;
        while (world::state::stepTextEffect(effect) && faded < 1000) ++faded;
        EXPECT_EQ(faded, c.faded);
        EXPECT_EQ(effect.elapsed, static_cast<float>(c.held + c.faded));  // the rise goes on through the fade
    }
    // This test has no fixture to clear the tunables after it.
    config::clearTunables();
}

}  // namespace
}  // namespace halvren::ui
