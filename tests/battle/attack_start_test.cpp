#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/program_random.h"
#include "battle/attack_playback.h"
#include "battle/attack_start.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::AimTile;
using state::BattleActionKind;

// The owl's hit points mark the hooks that ran: 7 ExtraAction, 8 + n the
// n-th dodge.
constexpr const char* kStartSource =
    "component Eager for fighter { fn ExtraAction() { fighter::SetHp(\"owl\", 7); return true; } }\n"
    "component Nimble for fighter { fn CanBeStruck(from_tile) { return false; }\n"
    "    fn OnDodge(attacker) { fighter::SetHp(\"owl\", fighter::GetHp(\"owl\") + 1); } }\n"
    "fighter lynx { hp = 10; attach Eager(); }\n"
    "fighter hare { hp = 10; attach Nimble(); }\n"
    "weapon gun { class = pistol; max_damage = 20; owner = \"lynx\"; place = 11; }\n"
    "weapon grenade { class = grenade; max_damage = 30; owner = \"lynx\"; }\n";

// The rig's fighters, and lynx, a hero at (2, 4) that may act twice, and
// hare, an enemy at (3, 4) that dodges.
struct StartRig : test::BattleRig {
    StartRig() : BattleRig(true, true, kStartSource) {
        for (const char* name : {"lynx", "hare"}) make("fighter", name);
        for (const char* name : {"gun", "grenade"}) make("weapon", name);
        slot("lynx", state::kHeroSide, 2, 4);
        slot("hare", state::kEnemySide, 3, 4);
        battle().phase = state::BattlePhase::player;
        battle().reachMap.assign(48, 2.0f);
        battle().aim_candidates = {{3, 4, 0, 100}};
        battle().aim_candidate_count = 1;
        fighter(4).weapon = &object("gun");
        for (auto [name, value] : {std::pair{"hit_delay", 12}, std::pair{"flash_delay", 3}}) {
            const auto id = script::internName(name);
            EXPECT_TRUE(id);
            EXPECT_TRUE(script::runtime::setObjectVar(object("gun"), name, {ScriptValue::ofInt(value), script::VarKind::int_}));
        }
        setHp("owl", 0);
    }
    void setHp(std::string_view name, std::int32_t hp) {
        script::runtime::findObjectVariable(object(name), *script::lookupSymbol("hp"))->value = ScriptValue::ofInt(hp);
    }
    void move(std::size_t index, std::int32_t x, std::int32_t y) {
        state::FighterSlot& s = fighter(index);
        state::clearGridSquare(battle().grid, s.tileX, s.tileY, s.footprint);
        s.tileX = x;
        s.tileY = y;
        s.footprint = 1;
        state::fillGridCells(battle().grid, x, y, 1, static_cast<std::uint16_t>(index));
    }
    Status start(std::uint16_t attacker, std::string_view weapon, AimTile aim) {
        return startAttack(battle(), *world, attacker, &object(weapon), aim);
    }
};

TEST(StartAttack, AnExtraActionKeepsAHerosTurnOnceInThePlayersPhaseOnly) {
    struct Case {
        const char* name;
        state::BattlePhase phase;
        bool automatic;
        bool asked;
        bool doneFirst, doneSecond;
    };
    const Case cases[] = {
        {"player's phase", state::BattlePhase::player, false, true, false, true},
        {"automatic play", state::BattlePhase::player, true, false, true, true},
        {"enemies' phase", state::BattlePhase::enemy, false, false, true, true},
        {"counter phase", state::BattlePhase::counter, false, false, false, false},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StartRig r;
        r.battle().phase = c.phase;
        r.battle().automatic = c.automatic;
        r.fighter(4).walked = 2.5f;
        ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100})) << c.name;
        EXPECT_EQ(r.var("owl", "hp"), c.asked ? "7" : "0") << c.name;
        EXPECT_EQ(r.fighter(4).done, c.doneFirst) << c.name;
        EXPECT_EQ(r.fighter(4).extra_action_used, c.asked) << c.name;
        EXPECT_EQ(r.fighter(4).walked, c.asked ? 0.0f : 2.5f) << c.name;
        ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100})) << c.name;
        EXPECT_EQ(r.fighter(4).done, c.doneSecond) << c.name;
    }
    // An enemy's attack never asks.
    rules::resetRules();
    StartRig r;
    r.fighter(2).weapon = &r.object("gun");
    ASSERT_TRUE(r.start(2, "gun", {2, 4, 0, 100}));
    EXPECT_EQ(r.var("owl", "hp"), "0");
    EXPECT_TRUE(r.fighter(2).done);
}

TEST(StartAttack, RageCountsDownAfterTheRollAndAHerosCloseUpNeedsANeighbour) {
    rules::resetRules();
    StartRig r;
    r.fighter(4).rageTurns = 2;
    const std::vector<bool> enraged = {true, true, false};
    for (std::size_t i = 0; i < enraged.size(); ++i) {
        r.fighter(4).done = false;
        ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100}));
        EXPECT_EQ(r.battle().action.attack.roll.enraged, enraged[i]) << i;
    }
    EXPECT_EQ(r.fighter(4).rageTurns, 0);

    struct Case {
        const char* name;
        std::uint16_t attacker;
        AimTile aim;
        bool closeUp;
    };
    const Case cases[] = {
        {"a hero at a diagonal neighbour", 4, {3, 5, 0, 100}, true},
        {"a hero at a side neighbour", 4, {1, 4, 0, 100}, true},
        {"a hero two tiles away", 4, {4, 4, 0, 100}, false},
        {"an enemy at a neighbour", 2, {2, 4, 0, 100}, false},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        StartRig s;
        s.move(3, 3, 5);  // the owl diagonal to the lynx
        s.move(1, 4, 4);  // the bear two tiles away
        s.fighter(c.attacker).rageTurns = 1;
        s.fighter(c.attacker).weapon = &s.object("gun");
        ASSERT_TRUE(s.start(c.attacker, "gun", c.aim)) << c.name;
        EXPECT_EQ(s.world->attack_camera.on, c.closeUp ? 1 : 0) << c.name;
        EXPECT_EQ(s.world->attack_camera.hold, 0) << c.name;
    }
}

TEST(StartAttack, AFighterThatRefusesTheStrikeDodgesPerTileAndTheRollMisses) {
    rules::resetRules();
    StartRig r;
    // The grenade's 3 x 3 zone around (2, 3) keeps the hare's tile (3, 4)
    // and the fox's (1, 4); only the hare refuses.
    programRandomSeed(3);
    ASSERT_TRUE(r.start(4, "grenade", {2, 3, 0, 100}));
    EXPECT_EQ(r.var("owl", "hp"), "8");  // 7 from the lynx's extra action, one dodge
    EXPECT_TRUE(r.battle().action.attack.roll.missed);
}

TEST(StartAttack, TheActionTakesTheTimingAndTheReachIsGone) {
    rules::resetRules();
    StartRig r;
    ASSERT_TRUE(r.start(4, "gun", {1, 4, 0, 100}));
    const state::AttackPayload& a = r.battle().action.attack;
    EXPECT_EQ(r.battle().action.kind, BattleActionKind::attack);
    EXPECT_EQ(a.attacker, 4);
    EXPECT_EQ(a.weapon, &r.object("gun"));
    EXPECT_EQ(a.hit_delay, 12);
    EXPECT_EQ(a.flash_tick, 3);
    EXPECT_TRUE(a.flash_pending);
    EXPECT_FALSE(a.lift_target_set);
    EXPECT_EQ(a.tick, 0);
    EXPECT_FALSE(a.launched || a.struck);
    for (float reach : r.battle().reachMap) EXPECT_EQ(reach, -1.0f);
    EXPECT_TRUE(r.battle().aim_candidates.empty());
    EXPECT_EQ(r.battle().aim_candidate_count, 0u);
}

}  // namespace
}  // namespace halvren::battle
