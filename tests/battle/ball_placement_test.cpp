// A thrown ball laid on its tile: its countdown from the weapon's or the
// table's `attack_ball_exp`, the roll its weapon's earlier balls take, the
// sequence number and the log line.
#include <gtest/gtest.h>

#include <string>

#include "app/config/tuning.h"
#include "base/program_state.h"
#include "battle/attack/ball_placement.h"
#include "classic/entity_table.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/battle_rig.h"
#include "support/failing_allocation.h"
#include "support/row_calls.h"

namespace halvren::battle {
namespace {

constexpr const char* kWeapons =
    "weapon orb { classic_id = 1072; }\n"
    "weapon pearl { classic_id = 1070; }\n";

// Rules, tunables and program state are reached through free functions, not through the rig, so
// values set by one test would reach the next. The fixture clears tunables and program state on
// both sides of each test.
class BallPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        config::clearTunables();
        rig = std::make_unique<test::BattleRig>(true, true, kWeapons);
        rig->make("weapon", "orb");
        rig->make("weapon", "pearl");
    }
    void TearDown() override {
        // The rig goes first, so it is destroyed while the program state it was built on is still
        // in place.
        rig.reset();
        config::clearTunables();
        resetProgramState();
    }

    // Replaces the loaded rows with `text`; an empty text leaves no rows from the case before. A
    // failed ASSERT in here returns from this helper only, and the calling test runs on with the
    // failure recorded.
    static void load(std::string_view text) {
        // The reset comes before parsing because the parsed calls are placed in the rules arena.
        rules::resetRules();
        rules::setProjectMode(true);
        for (const script::ExprNode* call : testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
        ASSERT_TRUE(classic::installEntityTable({}));
    }

    // Derives key, chance and luck from the damage, so one number tells the throws apart: damage 3
    // gives key 43, chance 63 and lucky, damage 10 gives key 50, chance 70 and not lucky.
    BallRequest request(std::string_view weapon, std::int32_t x, std::int32_t y, std::int32_t damage) {
        BallRequest r;
        r.weapon = &rig->object(weapon);
        r.key = 40 + damage;
        r.aim = {x, y, 2, 50};
        r.roll.damage = damage;
        r.roll.chance = 60 + damage;
        r.roll.lucky = damage % 2 == 1;
        r.thrower = 0;
        return r;
    }

    std::unique_ptr<test::BattleRig> rig;
};

// The expected countdown is the value cut to a whole number, raised to -1 if lower, plus 3. So -5
// counts as -1 and gives 2, 2.7 gives 2 + 3 = 5, and -0.5 becomes 0 and gives 3. A colour is no
// number and counts as 0.
TEST_F(BallPlacement, TheCountdownFollowsTheWeaponsValueThenTheTable) {
    struct Case {
        const char* rows;          // empty: none loaded
        const char* table;         // the table's attack_ball_exp, or none
        config::TunableValue value;
        std::int32_t countdown;
    };
    const Case cases[] = {
        {"", nullptr, {}, 3},                                   // nowhere: 0
        {"", "attack_ball_exp", config::TunableValue::ofInt(-5), 2},  // below 0 is -1
        {"", "attack_ball_exp", config::TunableValue::ofInt(4), 7},
        {"", "attack_ball_exp", config::TunableValue::ofFloat(2.7f), 5},  // truncated
        {"", "attack_ball_exp", config::TunableValue::ofInt(INT32_MAX - 3), INT32_MAX},
        {"", "attack_ball_exp", config::TunableValue::ofInt(INT32_MAX), INT32_MAX},  // saturated, not wrapped
        {"", "attack_ball_exp", config::TunableValue::ofFloat(1e12f), INT32_MAX},
        {"", "attack_ball_exp", config::TunableValue::ofColor({1, 2, 3}), 3},
        {"Setting(name = \"attack_ball_exp\", weapon = \"orb\", int = 1);\n", "attack_ball_exp",
         config::TunableValue::ofInt(9), 4},  // the weapon's own value first
        {"Setting(name = \"attack_ball_exp\", weapon = \"orb\", float = -0.5);\n", nullptr, {}, 3},
        {"Setting(name = \"attack_ball_exp\", weapon = \"pearl\", int = 6);\n", "attack_ball_exp",
         config::TunableValue::ofInt(1), 4},  // another weapon's value is not this one's
    };
    for (const Case& c : cases) {
        load(c.rows);
        config::clearTunables();
        if (c.table != nullptr) {
            ASSERT_TRUE(config::setTunable(c.table, c.value));
        }
        // Index 0 below must be this case's ball, not one left by the case before.
        rig->battle().pending_balls.clear();
        ASSERT_TRUE(placeBall(rig->battle(), *rig->world, request("orb", 1, 2, 3)));
        ASSERT_EQ(rig->battle().pending_balls.size(), 1u);
        EXPECT_EQ(rig->battle().pending_balls[0].countdown, c.countdown) << c.rows << " " << (c.table ? "table" : "");
    }
}

// Three throws: orb, pearl, orb again. Only the roll passes back to the first orb ball; its tile,
// key, sequence and thrower stay its own, and the pearl's ball keeps everything.
TEST_F(BallPlacement, EarlierBallsOfTheWeaponTakeTheLatestRollAndTheLogNamesTheThrower) {
    state::BattleState& b = rig->battle();
    // The counter is raised before it is handed out: from 6 the balls get 7, 8 and 9.
    b.device_counter = 6;
    ASSERT_TRUE(placeBall(b, *rig->world, request("orb", 1, 2, 3)));
    ASSERT_TRUE(placeBall(b, *rig->world, request("pearl", 5, 0, 8)));
    BallRequest last = request("orb", -1, 4, 10);
    last.thrower = 1;
    ASSERT_TRUE(placeBall(b, *rig->world, last));
    ASSERT_EQ(b.pending_balls.size(), 3u);
    EXPECT_EQ(b.device_counter, 9);
    struct Expect {
        std::int32_t x, y, damage, chance, key;
        bool lucky;
        std::uint32_t sequence;
        std::uint16_t thrower;
    };
    const Expect expected[] = {
        {1, 2, 10, 70, 43, false, 7, 0},  // the orb's first ball now holds the third throw's roll
        {5, 0, 8, 68, 48, false, 8, 0},
        {-1, 4, 10, 70, 50, false, 9, 1},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const state::PendingBall& ball = b.pending_balls[i];
        EXPECT_EQ(ball.x, expected[i].x) << i;
        EXPECT_EQ(ball.y, expected[i].y) << i;
        EXPECT_EQ(ball.roll.damage, expected[i].damage) << i;
        EXPECT_EQ(ball.roll.chance, expected[i].chance) << i;
        EXPECT_EQ(ball.roll.lucky, expected[i].lucky) << i;
        EXPECT_EQ(ball.key, expected[i].key) << i;
        EXPECT_EQ(ball.sequence, expected[i].sequence) << i;
        EXPECT_EQ(ball.thrower, expected[i].thrower) << i;
        EXPECT_EQ(ball.variant, 2) << i;
        EXPECT_EQ(ball.percent, 50) << i;
        EXPECT_EQ(ball.countdown, 3) << i;
        EXPECT_FALSE(ball.handled) << i;
    }
    // Throwers 0 and 1 are logged by name, wolf and bear. The third line also shows that a tile
    // left of the grid is accepted and printed as it is.
    EXPECT_EQ(rig->log(),
              "turn 4: ball of wolf lies at 1,2, countdown 3\n"
              "turn 4: ball of wolf lies at 5,0, countdown 3\n"
              "turn 4: ball of bear lies at -1,4, countdown 3\n");
}

TEST_F(BallPlacement, WithoutALogTheBallStillLiesAndAListThatCannotGrowTakesNothing) {
    state::BattleState& b = rig->battle();
    b.log.reset();
    ASSERT_TRUE(placeBall(b, *rig->world, request("orb", 1, 2, 3)));
    ASSERT_EQ(b.pending_balls.size(), 1u);
    // With no spare capacity, adding a second ball has to allocate, and that allocation is the one
    // made to fail.
    b.pending_balls.shrink_to_fit();

    Status placed;
    const bool failed = testing::runFailingAfter(0, [&] { placed = placeBall(b, *rig->world, request("orb", 3, 3, 5)); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(placed.error(), Error::OutOfMemory);
    ASSERT_EQ(b.pending_balls.size(), 1u);
    EXPECT_EQ(b.pending_balls[0].roll.damage, 3);  // the failed throw hands on no roll
    // Still the first ball's number: the failed throw used up none.
    EXPECT_EQ(b.device_counter, 1);
}

}  // namespace
}  // namespace halvren::battle
