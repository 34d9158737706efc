#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/controls/reach_aim.h"
#include "rules/rows/hero_rows.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

// The wolf (hero, (1, 1)) owns a pistol; the bear (enemy, (4, 1)) a
// recharging claw and a rifle that needs shells; the fox (enemy, (1, 4))
// a pistol. The owl stands at (2, 2).
constexpr const char* kReachSource =
    "component Picky for weapon { fn CanAim(user, tile) { return tile[0] != 2; } }\n"
    "component Broken for weapon { fn CanAim(user, tile) { return tile[0] + nil; } }\n"
    "component Still for fighter : foundation::Immobile { }\n"
    "weapon colt { class = pistol; owner = \"wolf\"; }\n"
    "weapon claw { class = pistol; owner = \"bear\"; }\n"
    "weapon rifle { class = pistol; owner = \"bear\"; }\n"
    "item shells { owner = \"bear\"; count = 2; }\n"
    "weapon derringer { class = pistol; owner = \"fox\"; }\n"
    "weapon picky { class = pistol; owner = \"nobody\"; attach Picky(); }\n"
    "weapon broken { class = pistol; owner = \"nobody\"; attach Broken(); }\n"
    "fighter mule { attach Still(); }\n";

struct ReachRig : test::BattleRig {
    ReachRig() : BattleRig(true, true, kReachSource) {
        for (const char* w : {"colt", "claw", "rifle", "derringer", "picky", "broken"}) make("weapon", w);
        make("item", "shells");
        set("rifle", "ammo", 77);
        set("shells", "classic_id", 77);
        battle().grid.flags.assign(48, 0);
        battle().phase = state::BattlePhase::player;
        set("wolf", "walk_range", 3);
        select(0);
    }
    void set(std::string_view name, std::string_view variable, std::int64_t value) {
        ScriptObject& o = object(name);
        const auto id = script::internName(variable);
        ASSERT_TRUE(id);
        if (auto* slot = script::runtime::findObjectVariable(o, *id)) {
            slot->value = ScriptValue::ofInt(value);
            return;
        }
        ASSERT_TRUE(script::runtime::setObjectVar(o, variable, {ScriptValue::ofInt(value), script::VarKind::int_}));
    }
    // A literal's text outlives the rig.
    void own(std::string_view weapon, const char* owner) {
        script::runtime::VarSlot* slot = script::runtime::ownerSlot(object(weapon));
        ASSERT_NE(slot, nullptr);
        slot->value = ScriptValue::ofString(owner);
    }
    void select(std::uint16_t index) { battle().selection = {index, true}; }
    float reach(std::int32_t x, std::int32_t y) { return battle().reachMap.at(std::size_t(y) * 8 + std::size_t(x)); }
    std::size_t reached() {
        std::size_t n = 0;
        for (float v : battle().reachMap) n += v >= 0 ? 1 : 0;
        return n;
    }
    std::string aims() {
        std::string out;
        for (const state::AimTile& t : battle().aim_candidates) out += std::to_string(t.x) + "," + std::to_string(t.y) + " ";
        return out;
    }
    void build() {
        buildReachAndAim(battle(), *world);
        EXPECT_EQ(battle().aim_candidate_count, battle().aim_candidates.size());
    }
};

// The pistol from (1, 1): right to the bear (listed, then the ray stops),
// left, down to the owl's column and up; worked out from its Pattern row.
constexpr const char* kWolfAims = "2,1 3,1 4,1 0,1 1,2 1,3 1,4 1,0 ";

TEST(ReachAndAim, AHerosBudgetItsHealBonusAndItsWeapon) {
    rules::resetRules();
    ReachRig r;
    r.fighter(0).walked = 1;
    r.build();
    // walk_range 3 less 1 walked: 2 on its tile, a straight step costs 1, a diagonal 1.51.
    EXPECT_FLOAT_EQ(r.reach(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(r.reach(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(r.reach(0, 0), 2.0f - 1.51f);
    EXPECT_FLOAT_EQ(r.reach(2, 2), -1.0f);  // the owl's tile
    EXPECT_FLOAT_EQ(r.reach(4, 1), -1.0f);
    EXPECT_EQ(r.fighter(0).weapon, &r.object("colt"));
    EXPECT_EQ(r.aims(), kWolfAims);

    // A HealBonus row for the wolf adds its walk; a stored walk range replaces walk_range.
    std::vector<rules::HealBonusRow> heal(1);
    heal[0].healer.name = "wolf";
    heal[0].walk = 2;
    rules::Rules record = rules::builtinRules();
    record.slots[std::size_t(rules::RuleSlot::HealBonus)] = {heal.data(), heal.size()};
    ASSERT_TRUE(rules::installRules(record));
    rules::setProjectMode(true);
    r.fighter(0).turn_walk_range = 1;
    r.fighter(0).turn_walk_range_set = true;
    r.build();
    EXPECT_FLOAT_EQ(r.reach(1, 1), 2.0f);  // 1 + 2 - 1
    rules::resetRules();
    rules::setProjectMode(true);
}

TEST(ReachAndAim, WhoGetsAReachAndWhoGetsAims) {
    struct Case {
        const char* name;
        void (*setUp)(ReachRig&);
        std::size_t reached;  // tiles with a budget
        const char* aims;
    };
    const Case cases[] = {
        {"the player phase", [](ReachRig&) {}, 14, kWolfAims},
        {"the counter phase: aims only", [](ReachRig& r) { r.battle().phase = state::BattlePhase::counter; }, 0, kWolfAims},
        {"the enemies' phase", [](ReachRig& r) { r.battle().phase = state::BattlePhase::enemy; }, 0, ""},
        {"nobody selected", [](ReachRig& r) { r.battle().selection.set = false; }, 0, ""},
        {"asleep", [](ReachRig& r) { r.fighter(0).sleepTurns = 1; }, 0, ""},
        {"frozen", [](ReachRig& r) { r.fighter(0).freezeTurns = 2; }, 0, ""},
        {"off the field", [](ReachRig& r) { r.fighter(0).gone = true; }, 0, ""},
        // A defended fighter has acted and walked its whole range: its own tile at 0, no aims.
        {"defended", [](ReachRig& r) { r.fighter(0).done = true; r.fighter(0).walked = 3; }, 1, ""},
        {"without a weapon", [](ReachRig& r) { r.own("colt", ""); }, 14, ""},
        {"a weapon without a zone", [](ReachRig& r) { r.set("colt", "class", 9999); }, 14, ""},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        ReachRig r;
        c.setUp(r);
        r.build();
        EXPECT_EQ(r.battle().reachMap.size(), 48u) << c.name;
        EXPECT_EQ(r.reached(), c.reached) << c.name;
        EXPECT_EQ(r.aims(), c.aims) << c.name;
    }
}

TEST(ReachAndAim, ImmobileListsAimsButNoReach) {
    rules::resetRules();
    ReachRig r;
    r.make("fighter", "mule");
    r.slot("mule", state::kHeroSide, 6, 4);
    r.set("mule", "walk_range", 4);
    r.own("colt", "");
    r.own("picky", "");
    r.set("picky", "place", 200);  // the party's, no owner
    r.select(4);
    r.build();
    EXPECT_EQ(r.reached(), 0u);
    EXPECT_EQ(r.fighter(4).weapon, &r.object("picky"));
    EXPECT_NE(r.aims(), "");
}

TEST(ReachAndAim, CanAimDropsOnlyAFalseAnswer) {
    rules::resetRules();
    ReachRig r;
    r.own("colt", "");
    r.own("picky", "wolf");
    r.build();
    EXPECT_EQ(r.fighter(0).weapon, &r.object("picky"));
    EXPECT_EQ(r.aims(), "3,1 4,1 0,1 1,2 1,3 1,4 1,0 ");  // x 2 refused

    // A handler that fails keeps every candidate.
    r.own("picky", "");
    r.own("broken", "wolf");
    r.build();
    EXPECT_EQ(r.fighter(0).weapon, &r.object("broken"));
    EXPECT_EQ(r.aims(), kWolfAims);
}

TEST(ReachAndAim, AnEnemyKeepsAReadyWeaponAndChoosesAgainOtherwise) {
    rules::resetRules();
    ReachRig r;
    r.battle().phase = state::BattlePhase::counter;
    r.select(1);
    state::FighterSlot& bear = r.fighter(1);
    ScriptObject& claw = r.object("claw");
    ScriptObject& rifle = r.object("rifle");
    bear.weapon = &rifle;
    r.build();
    EXPECT_EQ(bear.weapon, &rifle);  // its shells are at hand
    r.set("shells", "count", 0);
    r.build();
    EXPECT_EQ(bear.weapon, &claw);  // no shells left: chosen again
    claw.engine->recharge_counter = 1;
    bear.weapon = &claw;
    r.set("shells", "count", 1);
    r.build();
    EXPECT_EQ(bear.weapon, &rifle);  // the claw recharges
}

}  // namespace
}  // namespace halvren::battle
