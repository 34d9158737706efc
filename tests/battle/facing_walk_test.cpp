/*
 * Checks how a fighter turns, walks and picks its weapon. turnToAngle either writes the angle or
 * starts a turn in the engine state, and faceTile starts such a turn from grid tiles.
 * startBattleWalk moves the slot and its grid tiles at once and leaves a route for the object. The
 * weapon tests go from one weapon (fighterWeapon) to a pair (pairDoubleStrike) and to a monster's
 * attack row (findBestMatchingRow). No ticks run here, so the tests see the state right after each
 * call. Engine services and rules are global, so the tests that replace them put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/controls/battle_walk.h"
#include "battle/attack/facing.h"
#include "battle/attack/weapon_choice.h"
#include "combat/strike_lookups.h"
#include "core/abilities/ability_components.h"
#include "core/hooks/engine_services.h"
#include "core/item_queries.h"
#include "rules/rows/ability_rows.h"
#include "rules/rows/attack_rows.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "support/battle_rig.h"
#include "support/script_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// The handlers answer with an empty list, a bare 0 and a number as text with blanks around it, to
// pin down how each is read. Places matter too: 200 puts the spare in the party's stock without an
// owner, and the axe's 1 is not the hand, which is 11.
constexpr const char* kSource =
    "component Twice for fighter { fn ExtraAction() { return []; } }\n"
    "component Once for fighter { fn ExtraAction() { return 0; } }\n"
    "component Leaning for fighter { fn StandAngle(after_move) { return \" 1.5 \"; } }\n"
    "fighter lynx { attach Twice(); attach Leaning(); }\n"
    "fighter puma { attach Once(); }\n"
    "weapon club { class = melee; owner = \"bear\"; }\n"
    "weapon pistol { class = pistol; owner = \"bear\"; }\n"
    "weapon stick { class = melee; owner = \"fox\"; }\n"
    "weapon twig { class = melee; owner = \"fox\"; }\n"
    "weapon spare { class = melee; place = 200; }\n"
    "weapon axe { class = melee; owner = \"wolf\"; place = 1; two_handed = 1; }\n";

// Adds the fighters and weapons of kSource to the base battle. The stick is declared and made
// before the twig, which matters when the fox's two weapons tie. Passing false gives a world
// without a battle grid.
struct FacingRig : test::BattleRig {
    explicit FacingRig(bool grid = true) : BattleRig(true, grid, kSource) {
        for (const char* f : {"lynx", "puma"}) make("fighter", f);
        for (const char* w : {"club", "pistol", "stick", "twig", "spare", "axe"}) make("weapon", w);
    }
    // Gives an object an angle variable of the wanted kind and returns its live slot, so a test
    // can watch what turnToAngle writes. The variable is added only if the object has none; the
    // slot is then looked up again, and kind and value are overwritten in both cases.
    script::runtime::VarSlot& angle(std::string_view name, VarKind kind, ScriptValue value) {
        ScriptObject& o = object(name);
        const auto id = script::internName("angle");
        if (script::runtime::findObjectVariable(o, *id) == nullptr) {
            EXPECT_TRUE(script::runtime::setObjectVar(o, "angle", {value, kind}));
        }
        script::runtime::VarSlot* slot = script::runtime::findObjectVariable(o, *id);
        slot->kind = kind;
        slot->value = value;
        return *slot;
    }
    std::string anims() {
        std::string out;
        for (const auto& held : world->runtime->objects)
            if (held->engine != nullptr && held->engine->anim_changes != 0) out += std::string(held->name) + ":" + held->engine->current_animation + " ";
        return out;
    }
};

TEST(Facing, TurnsAtOnceOrOverTicksWithSteppingPastATenth) {
    FacingRig r;
    ScriptObject& wolf = r.object("wolf");
    static const std::string_view kStepping = "Stepping";
    // Stepping needs this look entry; the plain rig further down has none and turns without the
    // animation.
    wolf.engine->anim_slots.push_back({kStepping, kStepping, 0});
    script::runtime::VarSlot& angle = r.angle("wolf", VarKind::float_, ScriptValue::ofFloat(0));

    // 0.00005 is within 0.0001 of the present angle, so it is written at once and no turn starts.
    turnToAngle(*r.world, wolf, 0.00005f);
    EXPECT_FLOAT_EQ(angle.value.payload.f, 0.00005f);
    EXPECT_EQ(wolf.engine->turning, 0);

    // Past the 0.0001 limit but under a tenth: the turn runs over ticks, without stepping.
    turnToAngle(*r.world, wolf, 0.05f);
    EXPECT_EQ(wolf.engine->turning, 1);
    EXPECT_FLOAT_EQ(wolf.engine->turn_target, 0.05f);
    EXPECT_EQ(r.anims(), "");

    // The distance is now about 0.5, more than a tenth, so stepping plays and idle_after_turn is
    // set along with it.
    turnToAngle(*r.world, wolf, 0.5f);
    EXPECT_EQ(r.anims(), "wolf:stepping ");
    EXPECT_EQ(wolf.engine->idle_after_turn, 1);

    // Walking or without the look entry: no stepping.
    FacingRig plain;
    plain.angle("wolf", VarKind::float_, ScriptValue::ofFloat(0));
    turnToAngle(*plain.world, plain.object("wolf"), 0.5f);
    EXPECT_EQ(plain.anims(), "");
    EXPECT_EQ(plain.object("wolf").engine->turning, 1);

    // An int angle takes the truncated facing; a text angle becomes a float.
    script::runtime::VarSlot& whole = r.angle("fox", VarKind::int_, ScriptValue::ofInt(3));
    turnToAngle(*r.world, r.object("fox"), 2.9f);
    EXPECT_EQ(r.object("fox").engine->turning, 1);  // 3 to 2.9 is more than 0.0001
    whole.value = ScriptValue::ofInt(2);
    // Only 0.00001 away, so the facing is written at once, and the int slot receives 2.00001 cut
    // down to 2.
    turnToAngle(*r.world, r.object("fox"), 2.00001f);
    EXPECT_EQ(test::valueString(whole.value), "2");
    // The text is read as the number 1, so there is no distance to turn and the facing is written
    // at once, replacing the text.
    script::runtime::VarSlot& text = r.angle("bear", VarKind::string, ScriptValue::ofString("1"));
    turnToAngle(*r.world, r.object("bear"), 1.0f);
    EXPECT_EQ(text.value.kind, script::ValueKind::float_);
}

TEST(Facing, FaceTileTurnsTowardTheTileOnlyOnABattleGrid) {
    FacingRig r;
    r.angle("wolf", VarKind::float_, ScriptValue::ofFloat(0));
    // From the centre of (1, 1) to the centre of (1, 3): straight down the grid's y: +π/2.
    faceTile(*r.world, r.fighter(0), 1, 3);
    EXPECT_NEAR(r.object("wolf").engine->turn_target, 1.5707964f, 1e-6);
    FacingRig flat(false);
    // The wolf gets an angle here too, so a missing variable cannot be the reason that no turn
    // starts.
    flat.angle("wolf", VarKind::float_, ScriptValue::ofFloat(0));
    faceTile(*flat.world, flat.fighter(0), 1, 3);
    EXPECT_EQ(flat.object("wolf").engine->turning, 0);
}

TEST(Facing, ExtraActionAndStandAngleAnswers) {
    FacingRig r;
    EXPECT_EQ(callExtraAction(*r.world, r.object("lynx")).value(), true);   // an empty list
    EXPECT_EQ(callExtraAction(*r.world, r.object("puma")).value(), false);  // 0
    EXPECT_EQ(callExtraAction(*r.world, r.object("wolf")).value(), false);  // no answer
    // The blanks in the text " 1.5 " are ignored. No answer, as from the wolf, comes back as
    // nullopt and so stays distinct from an angle of 0.
    EXPECT_EQ(callStandAngle(r.rt(), *r.world, r.object("lynx"), false), std::optional<float>(1.5f));
    EXPECT_EQ(callStandAngle(r.rt(), *r.world, r.object("wolf"), false), std::nullopt);
}

TEST(BattleWalk, AFootprintMovesAtOnceAndTheRouteRunsThroughItsCentres) {
    FacingRig r;
    state::FighterSlot& bear = r.fighter(1);
    bear.footprint = 2;
    state::fillGridCells(r.battle().grid, 4, 1, 2, 1);
    // A path begins with the tile the walker stands on, so one tile means no step: the call
    // succeeds and no walk action starts.
    const PathTile one[] = {{4, 1}};
    ASSERT_TRUE(startBattleWalk(r.battle(), *r.world, 1, one, 1));
    EXPECT_EQ(r.battle().action.kind, state::BattleActionKind::none);

    // The grid tiles and tileX, tileY jump to the goal (6, 3) as soon as the walk starts; only the
    // object's route passes through (5, 2). Code that reads the grid during the walk already finds
    // the bear at its goal.
    const PathTile path[] = {{4, 1}, {5, 2}, {6, 3}};
    ASSERT_TRUE(startBattleWalk(r.battle(), *r.world, 1, path, 3));
    for (auto [x, y] : {std::pair{4, 1}, {5, 1}, {4, 2}}) EXPECT_EQ(state::occupantAt(r.battle().grid, x, y), state::kFreeTile);
    for (auto [x, y] : {std::pair{6, 3}, {7, 3}, {6, 4}, {7, 4}}) EXPECT_EQ(state::occupantAt(r.battle().grid, x, y), 1);
    EXPECT_EQ(bear.tileX, 6);
    EXPECT_EQ(bear.tileY, 3);
    const world::state::WalkRoute& route = r.object("bear").engine->walk_route;
    // Three path tiles give two points, because the starting tile is left out.
    ASSERT_EQ(route.points.size(), 2u);
    // Centres of the 2 x 2 footprints at (5, 2) and (6, 3): 32 x 16 cells from (100, 200).
    EXPECT_FLOAT_EQ(route.points[0].x, 100 + 6 * 32);
    // The centre of a 2 x 2 block lies one whole cell right of and below its corner tile, so (5,
    // 2) gives x = 100 + (5 + 1) * 32 = 292 and y = 200 + (2 + 1) * 16 = 248.
    EXPECT_FLOAT_EQ(route.points[0].y, 200 + 3 * 16);
    EXPECT_FLOAT_EQ(route.points[1].x, 100 + 7 * 32);
    EXPECT_FLOAT_EQ(route.points[1].y, 200 + 4 * 16);
    EXPECT_EQ(route.nextPoint, 0u);
    EXPECT_EQ(r.object("bear").engine->turn_first, 1);
    EXPECT_EQ(r.object("bear").engine->walk_route.walkAnim, "walk");
    EXPECT_EQ(r.battle().action.kind, state::BattleActionKind::walk);
    EXPECT_EQ(r.battle().action.walker, 1);
}

TEST(BattleWalk, StancesFollowTheWeaponInBattleOnly) {
    FacingRig r;
    ScriptObject& wolf = r.object("wolf");
    ScriptObject& axe = r.object("axe");
    // No combat level object: outside a battle every hand stance lands on 0.
    wolf.engine->stance = 8;
    // Even a two-handed weapon makes no difference here: stance 8 still falls to 0.
    setFighterStance(*r.world, nullptr, wolf, &axe);
    EXPECT_EQ(wolf.engine->stance, 0);
    // A lying stance is kept.
    wolf.engine->stance = 3;
    setFighterStance(*r.world, nullptr, wolf, nullptr);
    EXPECT_EQ(wolf.engine->stance, 3);
    EXPECT_EQ(twoHandedValue(axe), 1);
    EXPECT_TRUE(core::weaponShownFor(*r.world->runtime, wolf, axe));
}

// The hand comes first, then for a hero the party's unowned weapons, then the fighter's own weapon
// with the most aim steps.
TEST(WeaponChoice, TheHandFirstThenThePartysThenTheWidestAim) {
    FacingRig r;
    // The bear holds a club (4 aim steps) and a pistol (24): the pistol.
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(1)), &r.object("pistol"));
    // Equal counts: the first listed.
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(2)), &r.object("stick"));
    // A hero with an empty hand: the party's unowned weapon before its own.
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(0)), &r.object("spare"));
    // The weapon in its hand first.
    script::runtime::setPlaceValue(r.object("axe"), 11);
    // The axe was passed over at place 1 and only its place has changed, so place 11 is what
    // counts as the hand.
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(0)), &r.object("axe"));
    // A neutral fighter without weapons has none.
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(3)), nullptr);
}

// The bear holds weapons of classic ids 10 to 13 (13 only when asked) and
// gets a DoubleStrike abilities component with pairs [[10, 11], [12, 13]].
TEST(WeaponChoice, DoubleStrikePairsAreUsedOnceInOrderAndOnlyWhenAllAreHeld) {
    FacingRig r;
    // Makes a weapon of the rig the bear's and gives it a classic_id, overwriting the variable if
    // it exists and adding it as an int if not. The ASSERT macros return from this lambda only, so
    // a failure marks the test as failed but does not stop it.
    const auto weapon = [&](std::string_view name, std::int32_t id) {
        ScriptObject& o = r.object(name);
        const auto slot = script::internName("classic_id");
        ASSERT_TRUE(slot);
        if (auto* found = script::runtime::findObjectVariable(o, *slot)) found->value = ScriptValue::ofInt(id);
        else ASSERT_TRUE(script::runtime::setObjectVar(o, "classic_id", {ScriptValue::ofInt(id), VarKind::int_}));
        script::runtime::VarSlot* owner = script::runtime::ownerSlot(o);
        ASSERT_NE(owner, nullptr);
        owner->value = ScriptValue::ofString("bear");
    };
    weapon("club", 10);
    weapon("pistol", 11);
    weapon("stick", 12);
    // Static because the service below is a lambda without captures, which cannot reach ordinary
    // locals, and because it hands out a pointer to the row.
    static rules::AbilityPairIds ids[] = {{10, 11}, {12, 13}};
    static rules::AbilitiesRow row;
    row.doubleStrike = true;
    row.pairs.ids = {ids, 2};
    // The services are shared by the whole program, so a copy is kept while fighterAbilities is
    // swapped for the one attach call.
    const core::EngineServices installed = core::engineServices();
    core::engineServices().fighterAbilities = [](script::runtime::ScriptRuntime&, ScriptObject&) {
        return static_cast<const rules::AbilitiesRow*>(&row);
    };
    ASSERT_TRUE(core::attachAbilityComponents(r.rt(), r.object("bear")));
    // The attached component now holds the pairs itself, so the lookups below work with the former
    // services back in place.
    core::engineServices() = installed;
    state::FighterSlot& bear = r.fighter(1);
    EXPECT_TRUE(hasDoubleStrike(r.object("bear")));
    EXPECT_FALSE(hasDoubleStrike(r.object("fox")));

    // The bear holds 10, 11 and 12, so the first pair is complete, yet the gap in the second voids
    // both.
    EXPECT_FALSE(pairDoubleStrike(*r.world, bear).found);  // no weapon 13: no pair at all
    weapon("twig", 13);
    // pair_counter is the index of the pair to use: 0 and 1 give the two pairs in order, and 2
    // runs past the end without wrapping back to the first.
    const auto pairAt = [&](std::uint8_t counter) {
        bear.pair_counter = counter;
        const WeaponPair pair = pairDoubleStrike(*r.world, bear);
        if (!pair.found) return std::string("none");
        return std::string(pair.first->name) + "+" + std::string(pair.second->name);
    };
    EXPECT_EQ(pairAt(0), "club+pistol");
    EXPECT_EQ(pairAt(1), "stick+twig");
    EXPECT_EQ(pairAt(2), "none");

    // An element that is not a pair of two ends the reading: one pair counts.
    static ScriptValue first[] = {ScriptValue::ofInt(10), ScriptValue::ofInt(11)};
    static ScriptValue second[] = {ScriptValue::ofInt(12), ScriptValue::ofInt(13)};
    static ScriptValue pairs[] = {ScriptValue::ofList(first, 2), ScriptValue::ofInt(5), ScriptValue::ofList(second, 2)};
    // The abilities component was attached last, so it sits at the back. Its variable is
    // overwritten directly, since the typed row has no place for an element that is not a pair.
    ScriptObject& abilities = *r.object("bear").components.back();
    script::runtime::VarSlot* slot = script::runtime::findObjectVariable(abilities, *script::lookupSymbol("pairs"));
    ASSERT_NE(slot, nullptr);
    slot->value = ScriptValue::ofList(pairs, 3);
    EXPECT_EQ(pairAt(0), "club+pistol");
    // The 5 stops the reading, so the good pair behind it is not reached. Were it merely skipped,
    // this would be stick+twig.
    EXPECT_EQ(pairAt(1), "none");
}

// A weapon in the hero's hand that its held list leaves out (it recharges)
// still fights when it has an attack zone.
TEST(WeaponChoice, AHeldRechargingWeaponInHandStillFights) {
    FacingRig r;
    ScriptObject& axe = r.object("axe");
    script::runtime::setPlaceValue(axe, 11);
    // The party's spare is still available and would be chosen if the recharging axe did not
    // count.
    axe.engine->recharge_counter = 2;
    EXPECT_EQ(fighterWeapon(*r.world, r.fighter(0)), &axe);
}

TEST(WeaponChoice, TheBestMonsterAttackRow) {
    using rules::MonsterAttackRow;
    // An empty weapon name with weapon id 0 makes a row hold for any weapon. The fighter may be
    // given by name or by id.
    const auto row = [](std::string_view fighter, std::int32_t fighterId, std::string_view weapon, std::int32_t weaponId) {
        MonsterAttackRow r;
        r.fighter = {fighter, fighterId};
        r.weapon = {weapon, weaponId};
        return r;
    };
    struct Case {
        const char* name;
        std::vector<MonsterAttackRow> rows;
        int expected;  // index of the row, -1 none
    };
    // The query is the fighter fox, id 9, with the weapon gun, id 7. In the first case the id row
    // also names the gun and still loses, so a fighter's name outweighs its id plus a weapon name.
    // Names match regardless of letter case: fox and FOX tie. In the last case the row for weapon
    // 7 beats the one for any weapon.
    const std::vector<Case> cases = {
        {"the name beats the id", {row("", 9, "gun", 0), row("fox", 0, "", 0)}, 1},
        {"equal scores keep the first", {row("fox", 0, "", 7), row("FOX", 0, "", 7)}, 0},
        {"unless the later holds for any weapon", {row("fox", 0, "", 0), row("FOX", 0, "", 0)}, 1},
        {"no match", {row("owl", 0, "", 0), row("", 8, "", 0)}, -1},
        {"an id row for the weapon", {row("", 9, "", 0), row("", 9, "", 7)}, 1},
    };
    for (const Case& c : cases) {
        rules::resetRules();
        rules::Rules record = rules::builtinRules();
        // The rules refer to the rows in place, so the case must outlive them; the reset after the
        // loop runs while cases still exists.
        record.slots[std::size_t(rules::RuleSlot::MonsterAttack)] = {c.rows.data(), c.rows.size()};
        ASSERT_TRUE(rules::installRules(record));
        const MonsterAttackRow* best = combat::findBestMatchingRow({"", "fox", 9}, {"", "gun", 7});
        // Subtracting works only because best points into this very array; -1 stands for no match.
        EXPECT_EQ(best == nullptr ? -1 : int(best - c.rows.data()), c.expected) << c.name;
    }
    rules::resetRules();
}

}  // namespace
}  // namespace halvren::battle
