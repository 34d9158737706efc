/*
 * Checks how a rules row of abilities becomes components on a fighter, and how the facing and the
 * party list are worked out. A test points gRow at a row, the replaced fighterAbilities service
 * hands it out, and attachAbilityComponents turns it into components whose variables hold the
 * row's numbers and whose methods mark the fighter's method set. The trait calls and
 * chooseStandAngle then get their answers from those components. The engine services, the entity
 * table and the installed rules are shared by the whole program, so each test leaves them reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "classic/entity_table.h"
#include "core/abilities/ability_components.h"
#include "core/hooks/engine_services.h"
#include "core/hooks/runtime_hooks.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::core {
namespace {

using namespace script;
using namespace script::runtime;
using test::valueString;

// The row every fighter gets while it is set; it is read at the attach, so it has to be set
// before. The rows are locals of the tests, which is why TearDown puts it back to null.
const rules::AbilitiesRow* gRow = nullptr;

class AbilityComponents : public ::testing::Test {
protected:
    void SetUp() override {
        // The copy must be taken before the service is replaced, or TearDown would put the test's
        // own function back.
        installed = engineServices();
        engineServices().fighterAbilities = [](ScriptRuntime&, ScriptObject&) { return gRow; };
        installRuntimeHooks(world, sources);
    }
    void TearDown() override {
        engineServices() = installed;
        gRow = nullptr;
        ASSERT_TRUE(classic::installEntityTable({}));
    }
    EngineServices installed;  // as start-up left them
    ScriptObject& fighter(std::string_view name) { return **world.runtime->createObject(name, nullptr); }
    // The component names in the order they were attached, each followed by a space, so one
    // comparison checks the set, the order and that none came twice.
    std::string components(ScriptObject& f) {
        std::string out;
        for (const ScriptObject* c : f.components) out += std::string(c->name) + " ";
        return out;
    }
    // Gives the value and the number of its kind, as in "5:0" for an integer and "0.5:1" for a
    // float, so a right value stored under the wrong kind fails too. A name no one has interned
    // and a variable the object lacks both give "missing".
    std::string var(ScriptObject& object, std::string_view name) {
        auto id = lookupSymbol(name);
        const VarSlot* slot = id ? findObjectVariable(object, *id) : nullptr;
        return slot == nullptr ? "missing" : valueString(slot->value) + ":" + std::to_string(int(slot->kind));
    }
    // The method set is an array of 64-bit words: hook bit 70, say, is bit 6 of word 1.
    bool hasMark(const ScriptObject& object, std::string_view name) {
        TraitHookCache cache;
        const std::uint32_t bit = hookBit(cache, name);
        return (object.methodSet[bit / 64] >> (bit % 64)) & 1u;
    }

    world::state::World world;
    SourceNameContext sources;
};

TEST_F(AbilityComponents, AttachedOnceWithTheirParameters) {
    rules::AbilitiesRow row;
    row.doubleTurn = true;
    row.hasGuard = true;
    row.guard = {2, 5, 0.5f};
    row.heals = "Nato";
    row.noPush = true;
    gRow = &row;
    ScriptObject& f = fighter("Medic");
    ASSERT_TRUE(attachAbilityComponents(*world.runtime, f));
    // The second call is the point: it must succeed and add nothing to the four components.
    ASSERT_TRUE(attachAbilityComponents(*world.runtime, f));
    EXPECT_EQ(components(f), "DoubleTurn Guard Heals NoPush ");
    EXPECT_EQ(var(*f.components[1], "div"), "2:0");
    EXPECT_EQ(var(*f.components[1], "min"), "5:0");
    EXPECT_EQ(var(*f.components[1], "cone"), "0.5:1");
    EXPECT_EQ(var(*f.components[2], "who"), "\"Nato\":2");
    EXPECT_TRUE(hasMark(f, "ExtraAction"));
    // The mark tells that a component answers the hook, not that the answer is yes: here it is
    // NoPush that answers CanPush.
    EXPECT_TRUE(hasMark(f, "CanPush"));
    EXPECT_FALSE(hasMark(f, "NoKillCredit"));  // the row gives kill credit
    // One shared class per ability.
    ScriptObject& other = fighter("Medic2");
    ASSERT_TRUE(attachAbilityComponents(*world.runtime, other));
    EXPECT_EQ(other.components[0]->cls, f.components[0]->cls);
    EXPECT_EQ(other.components[0]->cls->className, "DoubleTurn");

    rules::AbilitiesRow noCredit;
    noCredit.killCredit = false;
    gRow = &noCredit;
    ScriptObject& rat = fighter("Rat");
    ASSERT_TRUE(attachAbilityComponents(*world.runtime, rat));
    EXPECT_EQ(components(rat), "NoKillCredit ");
    EXPECT_TRUE(hasMark(rat, "NoKillCredit"));
    // The answers reach the engine through the trait call.
    TraitHookCache cache;
    // gRow points at another row by now, yet f still answers: what it got at the attach stays with
    // it.
    ScriptObject* hosts[] = {&f};
    auto extra = callTraitMethod(*world.runtime, hosts, 1, hookMethod(cache, "Fighter.ExtraAction"), nullptr, 0);
    ASSERT_TRUE(extra) << errorName(extra.error());
    EXPECT_TRUE(extra->answered);
}

TEST_F(AbilityComponents, PairsByClassicIdOrEntityName) {
    // A pair's two places are filled separately. A name, where there is one, wins over the id at
    // that place; an empty name leaves the id. So {5, 7} with "laser" and "" takes the first from
    // the entity table and keeps the 7.
    rules::AbilityPairIds ids[] = {{5, 7}};
    std::string_view names[] = {"laser", ""};
    rules::AbilitiesRow row;
    row.doubleStrike = true;
    row.pairs.ids = {ids, 1};
    // Each call needs a new fighter name, because components are attached once and an old fighter
    // would keep its first pairs.
    auto pairsOf = [&](std::string_view name) {
        ScriptObject& f = fighter(name);
        EXPECT_TRUE(attachAbilityComponents(*world.runtime, f));
        return f.components.empty() ? "none" : var(*f.components[0], "pairs");
    };
    gRow = &row;
    EXPECT_EQ(pairsOf("a"), "[[5, 7]]:5");
    row.pairs.names = {names, 2};
    EXPECT_EQ(pairsOf("b"), "[[-1, 7]]:5");  // an empty table: a named place is -1
    // The lookup ignores case: "laser" finds "Laser" and its id 31. The whole name must match, so
    // "lasers" below falls back to -1.
    const classic::EntityInstall entries[] = {{"Laser", 31, 2}, {"gun", 8, 2}};
    ASSERT_TRUE(classic::installEntityTable(entries));
    EXPECT_EQ(pairsOf("c"), "[[31, 7]]:5");
    names[0] = "lasers";
    EXPECT_EQ(pairsOf("d"), "[[-1, 7]]:5");
}

TEST_F(AbilityComponents, StandAngleTowardTheNearestOpponent) {
    world.gridReady = true;
    battle::state::BattleState battle;
    // Adds a fighter to the battle with an angle of -1, which shows later whether the facing was
    // touched. The calls below name fighters by their place in this list: 0 enemy, 1 hero, 2 far,
    // 3 crate.
    auto place = [&](std::string_view name, std::uint8_t side, float x, float y) -> ScriptObject& {
        ScriptObject& f = fighter(name);
        EXPECT_TRUE(setObjectVar(f, "x", {ScriptValue::ofFloat(x), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(f, "y", {ScriptValue::ofFloat(y), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(f, "angle", {ScriptValue::ofFloat(-1), VarKind::float_}));
        battle::state::FighterSlot slot;
        slot.object = &f;
        slot.side = side;
        battle.fighters.push_back(slot);
        return f;
    };
    ScriptObject& enemy = place("enemy", battle::state::kEnemySide, 5, 0);
    ScriptObject& hero = place("hero", battle::state::kHeroSide, 0, 0.4f);
    place("far", battle::state::kHeroSide, 50, 0);
    ScriptObject& crate = place("crate", battle::state::kNeutralSide, 4, 0);
    // hero is about 5 away and far is 45 away on the other side, so turning to hero gives pi and
    // turning to far would give 0. The 0.4 in hero's y does not count: the raw points would give
    // about 3.06.
    chooseStandAngle(battle, world, 0, false);
    EXPECT_NEAR(script::runtime::valueAsFloat(findObjectVariable(enemy, *lookupSymbol("angle"))->value), std::numbers::pi, 1e-5);
    chooseStandAngle(battle, world, 1, false);
    EXPECT_NEAR(script::runtime::valueAsFloat(findObjectVariable(hero, *lookupSymbol("angle"))->value), 0.0, 1e-5);
    chooseStandAngle(battle, world, 3, false);  // neutral: kept
    EXPECT_EQ(script::runtime::valueAsFloat(findObjectVariable(crate, *lookupSymbol("angle"))->value), -1.0f);
    // The tolerance of 1e-7 below is much finer than this start value, so an angle left as it was
    // would fail.
    findObjectVariable(hero, *lookupSymbol("angle"))->value = ScriptValue::ofFloat(0.00005f);
    chooseStandAngle(battle, world, 1, true);
    // A turn of 0.00005 sets the facing at once.
    EXPECT_NEAR(script::runtime::valueAsFloat(findObjectVariable(hero, *lookupSymbol("angle"))->value), 0.0, 1e-7);

    // A Stand ability answers first.
    rules::AbilitiesRow row;
    row.hasStand = true;
    row.stand = 1.0f;
    gRow = &row;
    ASSERT_TRUE(attachAbilityComponents(*world.runtime, enemy));
    chooseStandAngle(battle, world, 0, false);
    EXPECT_EQ(script::runtime::valueAsFloat(findObjectVariable(enemy, *lookupSymbol("angle"))->value), 1.0f);

    // No opponent, or no grid: the facing stays.
    battle::state::BattleState alone;
    // The copied slot is hero's, now at place 0 of a battle with no one on the other side. The
    // angle is set to -1 again so that any write would show.
    alone.fighters.push_back(battle.fighters[1]);
    findObjectVariable(hero, *lookupSymbol("angle"))->value = ScriptValue::ofFloat(-1);
    chooseStandAngle(alone, world, 0, false);
    EXPECT_EQ(script::runtime::valueAsFloat(findObjectVariable(hero, *lookupSymbol("angle"))->value), -1.0f);
    world.gridReady = false;
    chooseStandAngle(battle, world, 1, false);
    EXPECT_EQ(script::runtime::valueAsFloat(findObjectVariable(hero, *lookupSymbol("angle"))->value), -1.0f);
}

}  // namespace
}  // namespace halvren::core

#include "core/abilities/fighter_setup.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"

namespace halvren::core {
namespace {

TEST(PartyHeroes, CampaignNamesFirstThenWorldOrderUpToTheSize) {
    world::state::World world;
    // The script objects keep bare pointers to these records. Each record has its own allocation,
    // so the pointers hold when the vector grows.
    std::vector<std::unique_ptr<world::state::WorldObject>> records;
    auto hero = [&](std::string_view name, bool isHero = true, bool disabled = false,
                    world::state::ObjectKind kind = world::state::ObjectKind::actor) {
        script::runtime::ScriptObject* object = *world.runtime->createObject(name, nullptr);
        records.push_back(std::make_unique<world::state::WorldObject>());
        records.back()->kind = kind;
        records.back()->hero = isHero;
        records.back()->disabled = disabled;
        object->engine = records.back().get();
        return object;
    };
    script::runtime::ScriptObject* a = hero("a");
    hero("off", true, true);
    hero("item", true, false, world::state::ObjectKind::item);
    hero("plain", false);
    script::runtime::ScriptObject* b = hero("b");
    script::runtime::ScriptObject* c = hero("c");
    script::runtime::ScriptObject* d = hero("d");
    script::runtime::ScriptObject* e = hero("e");

    rules::CampaignRow campaign;
    // Names are split at commas and blanks and match in any case. Of this list C and b count; off
    // is disabled, the second c is there already and nobody is no object. A size of 3 leaves one
    // place, which goes to a as the first hero left in world order.
    campaign.panelFirst = "C, off  b,c,nobody";
    campaign.party = "e";  // never read: the order is panel_first
    rules::ValueRow size;
    size.key = rules::ValueKey::party_max;
    size.value = 2;  // below 4 gives 3
    rules::Rules record = rules::builtinRules();
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Value)] = {&size, 1};
    ASSERT_TRUE(rules::installRules(record));
    EXPECT_EQ(partyHeroes(world), (std::vector<script::runtime::ScriptObject*>{c, b, a}));
    // The installed slot points at this row, so the new size counts without another install. All
    // five heroes that qualify now fit; item and plain stay out by their kind and their missing
    // hero mark.
    size.value = 20;  // at most 12
    EXPECT_EQ(partyHeroes(world), (std::vector<script::runtime::ScriptObject*>{c, b, a, d, e}));
    // The rules still point at campaign and size, which end with this test, so they are reset
    // before that.
    rules::resetRules();
}

}  // namespace
}  // namespace halvren::core
