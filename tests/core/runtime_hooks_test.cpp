/*
 * Checks the hooks that link the script runtime to the World: methods called on objects, variables
 * owned by the battle, the components of abilities, and the installation of them all. The fixture
 * builds objects with engine records, places them in battle slots and gives ability components
 * their parameters. A test then calls a hook directly and compares its answer as text, or looks at
 * what the hook changed in the battle, such as targets, animations and healing texts. Battle slots
 * refer to each other by index, so the order of the addSlot calls matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "battle/state/battle_state.h"
#include "core/hooks/runtime_hooks.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::core {
namespace {

using namespace script;
using namespace script::runtime;
using test::valueString;

// Objects and engine records belong to the World, while ability components belong to the fixture.
// Both records and components sit behind unique_ptr, so references to them stay valid as the
// vectors grow.
class RuntimeHooks : public ::testing::Test {
protected:
    // Some tests install their own rules, which are not part of the fixture's World and would
    // otherwise reach the next test.
    void TearDown() override { rules::resetRules(); }

    // An object of the World with an engine record of the kind.
    ScriptObject& object(std::string_view name, world::state::ObjectKind kind = world::state::ObjectKind::actor) {
        ScriptObject* made = *runtime().createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world.engineRecords.back()->kind = kind;
        // The object only borrows the record; the World owns it.
        made->engine = world.engineRecords.back().get();
        return *made;
    }
    static void set(ScriptObject& object, std::string_view name, ScriptValue value,
                    VarKind kind = VarKind::any) {
        EXPECT_TRUE(setObjectVar(object, name, {value, kind}));
    }
    // Ownership is held in script variables: owner is a name, not a pointer, and place is a
    // number. In these tests 0 is the ground, 11 the hand and 13 the armor.
    ScriptObject& item(std::string_view name, std::string_view owner, std::int32_t place,
                       world::state::ObjectKind kind = world::state::ObjectKind::item) {
        ScriptObject& made = object(name, kind);
        set(made, "owner", ScriptValue::ofString(owner), VarKind::string);
        set(made, "place", ScriptValue::ofInt(place), VarKind::int_);
        return made;
    }
    // A second call destroys the previous battle, so references into the old one, its slots
    // included, must not be used afterwards.
    battle::state::BattleState& startBattle() {
        world.battle = std::make_unique<battle::state::BattleState>();
        world.inBattle = true;
        world.battle->running = true;
        return *world.battle;
    }
    // The slot's index is its position in the vector, and targets and grid cells refer to it by
    // that number. The grid itself is not touched. Use the returned reference at once, since the
    // next call may move the slots.
    battle::state::FighterSlot& addSlot(ScriptObject& fighter, std::uint8_t side, std::int32_t x = 0, std::int32_t y = 0) {
        battle::state::FighterSlot slot;
        slot.object = &fighter;
        slot.side = side;
        slot.tileX = x;
        slot.tileY = y;
        world.battle->fighters.push_back(slot);
        return world.battle->fighters.back();
    }
    // An ability component of `fighter` with the given parameters.
    ScriptObject& ability(ScriptObject& fighter, std::vector<std::pair<std::string_view, ScriptValue>> params) {
        components.push_back(std::make_unique<ScriptObject>());
        ScriptObject& c = *components.back();
        c.host = &fighter;
        for (const auto& [name, value] : params) set(c, name, value);
        return c;
    }
    // An error comes back as its bare name, such as NoSuchPlace, while nil is a successful answer;
    // the tests depend on telling the two apart.
    std::string method(ScriptObject* acting, std::string_view name, std::vector<ScriptValue> args = {}) {
        auto result = nativeMethodHook(&world, runtime(), acting, name, args.data(), static_cast<std::uint32_t>(args.size()));
        if (!result) return std::string(errorName(result.error()));
        return valueString(*result);
    }
    // The index selects the ability row the component stands for, from 0 to 16. There are three
    // outcomes: an error name, a value, or "no answer" when the hook leaves the question open. The
    // last is not the same as nil or false.
    std::string ask(ScriptObject& component, std::uint8_t index, std::string_view name, std::vector<ScriptValue> args) {
        auto result = abilityComponentHook(&world, runtime(), component, index, name, args.data(),
                                           static_cast<std::uint32_t>(args.size()));
        if (!result) return std::string(errorName(result.error()));
        return result->answered ? valueString(result->value) : "no answer";
    }
    ScriptRuntime& runtime() { return *world.runtime; }
    ScriptValue tile(std::int32_t x, std::int32_t y) {
        // The list value is made from a pointer into this vector, so use it before calling tile()
        // again, which may move the arrays.
        tiles.push_back({ScriptValue::ofInt(x), ScriptValue::ofInt(y)});
        return ScriptValue::ofList(tiles.back().data(), 2);
    }

    world::state::World world;
    std::vector<std::unique_ptr<ScriptObject>> components;
    std::vector<std::array<ScriptValue, 2>> tiles;
};

TEST_F(RuntimeHooks, InventoryAndEquipped) {
    ScriptObject& hero = object("Nato");
    item("pack", "nato", 1);
    item("ground", "Nato", 0);  // on the ground
    item("gun", "NATO", 11, world::state::ObjectKind::weapon);
    item("vest", "Nato", 13);
    item("other", "Nat", 1);
    object("not_an_item", world::state::ObjectKind::actor);
    item("off", "Nato", 1).engine->disabled = 1;
    // Owner names match in any case but must match in full, which keeps out the item of "Nat". The
    // item at place 0 and the disabled one are left out as well, and the rest follow the order of
    // creation.
    EXPECT_EQ(method(&hero, "inventory"), "[@pack, @gun, @vest]");
    EXPECT_EQ(method(&hero, "equipped", {ScriptValue::ofString("hand")}), "@gun");
    EXPECT_EQ(method(&hero, "equipped", {ScriptValue::ofString("armor")}), "@vest");
    EXPECT_EQ(method(&object("Empty"), "equipped", {ScriptValue::ofString("hand")}), "nil");
    // Place names are exact, unlike owner names, so "Hand" fails. The number 11 fails too,
    // although it is the very place that "hand" stands for.
    for (ScriptValue bad : {ScriptValue::ofString("belt"), ScriptValue::ofString("Hand"), ScriptValue::ofInt(11)})
        EXPECT_EQ(method(&hero, "equipped", {bad}), "NoSuchPlace");
    EXPECT_EQ(method(&hero, "equipped"), "NoSuchPlace");
    EXPECT_EQ(method(&hero, "fly"), "NoSuchNative");
}

TEST_F(RuntimeHooks, PartySlotAndSkill) {
    ScriptObject& first = object("Ann");
    first.engine->hero = 1;
    ScriptObject& second = object("Bob");
    second.engine->hero = 1;
    ScriptObject& outsider = object("Cid");  // no hero flag
    // The slot is counted over the objects with the hero flag in order of creation, so Ann is 0
    // and Bob 1. An object without the flag gets nil rather than a number.
    EXPECT_EQ(method(&first, "party_slot"), "0");
    EXPECT_EQ(method(&second, "party_slot"), "1");
    EXPECT_EQ(method(&outsider, "party_slot"), "nil");

    ScriptObject& weapon = item("gun", "Ann", 11, world::state::ObjectKind::weapon);
    set(weapon, "classic_id", ScriptValue::ofInt(7), VarKind::int_);
    // Each pair is a weapon's classic_id and the skill with it. The gun has classic_id 7, so the
    // second pair answers with 4.
    first.engine->weaponSkills = {{3, 1}, {7, 4}};
    EXPECT_EQ(method(&first, "skill", {referenceTo(weapon)}), "4");
    EXPECT_EQ(method(&second, "skill", {referenceTo(weapon)}), "nil");
    // The argument has to be a reference: the name of an existing weapon is refused with an error,
    // while a fighter merely lacking the skill gets nil.
    EXPECT_EQ(method(&first, "skill", {ScriptValue::ofString("gun")}), "NotAWeapon");
}

TEST_F(RuntimeHooks, BattleMethodsNeedASlot) {
    ScriptObject& enemy = object("Rat");
    set(enemy, "max_hp", ScriptValue::ofInt(80), VarKind::int_);
    EXPECT_EQ(method(&enemy, "reward"), "nil");  // no battle
    startBattle();
    EXPECT_EQ(method(&enemy, "ai_profile"), "nil");  // no slot
    addSlot(enemy, battle::state::kEnemySide);
    ScriptObject& hero = object("Nato");
    addSlot(hero, battle::state::kHeroSide);
    EXPECT_EQ(method(&enemy, "ai_profile"), "\"generic\"");
    EXPECT_EQ(method(&enemy, "forced_target"), "nil");
    // The target is a slot index: 1 is Nato, who was added second. Before this line the slot's
    // default target names nobody.
    world.battle->fighters[0].target.slot = 1;
    EXPECT_EQ(method(&enemy, "forced_target"), "@Nato");
    // A name on the engine record goes before the slot's target and matches in any case. If it
    // finds no one, the answer is nil; the hook does not fall back to Nato in slot 1.
    enemy.engine->forcedTarget = "RAT";
    EXPECT_EQ(method(&enemy, "forced_target"), "@Rat");
    enemy.engine->forcedTarget = "nobody";
    EXPECT_EQ(method(&enemy, "forced_target"), "nil");

    rules::Rules record = rules::builtinRules();
    // Emptying the Value rows makes the reward follow from max_hp alone, which is what the
    // expected 16 rests on.
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Value)] = {};
    ASSERT_TRUE(rules::installRules(record));
    EXPECT_EQ(method(&enemy, "reward"), "16");  // 80 * 200 / 1000
    // A mark's bit number is its position in the foundation's list of names, so it is searched for
    // instead of written down.
    const std::uint32_t bit = [] {
        const auto& names = loadFoundation().bitNames;
        for (std::uint32_t i = 0; i < names.size(); ++i)
            if (names[i] == "NoKillCredit") return i;
        return 0u;
    }();
    // The set is split into 64-bit words: bit 70, for example, would be bit 6 of word 1.
    enemy.methodSet[bit / 64] |= std::uint64_t{1} << (bit % 64);
    EXPECT_EQ(method(&enemy, "reward"), "0");
    // Without the mark, an explosive obstacle's kill gives no reward either.
    enemy.methodSet[bit / 64] &= ~(std::uint64_t{1} << (bit % 64));
    EXPECT_EQ(method(&enemy, "reward"), "16");
    world.battle->fighters[0].explodable = 1;
    EXPECT_EQ(method(&enemy, "reward"), "0");
}

TEST_F(RuntimeHooks, HostVariablesAreTheBattlesOwn) {
    ScriptObject& hero = object("Nato");
    // Outside a battle the hook has nothing to offer, which shows as an empty result and not as an
    // error.
    EXPECT_FALSE(hostVariableHook(&world, hero, "side"));
    startBattle();
    addSlot(hero, battle::state::kHeroSide, 4, 5);
    auto side = hostVariableHook(&world, hero, "tile");
    ASSERT_TRUE(side);
    EXPECT_EQ(valueString(*side), "[4, 5]");
    // Having a slot is not enough: hp is an ordinary object variable, so the hook leaves it alone.
    EXPECT_FALSE(hostVariableHook(&world, hero, "hp"));
}

TEST_F(RuntimeHooks, GuardDividesFrontDamage) {
    ScriptObject& guard = object("Guard");
    ScriptObject& front = object("Front");
    set(front, "x", ScriptValue::ofFloat(5));
    ScriptObject& back = object("Back");
    set(back, "x", ScriptValue::ofFloat(-5));
    auto damage = [&](ScriptObject& component, ScriptObject& from, std::int32_t amount) {
        // The hook takes the one who strikes first and the amount third.
        return ask(component, 4, "GuardDamage", {referenceTo(from), ScriptValue::nil(), ScriptValue::ofInt(amount)});
    };
    // Damage is divided by div and then raised to min: 30 / 3 gives 10, while 6 / 3 gives 2 and
    // becomes 4. The guard has no position or angle set, and the answers show it facing along
    // positive x.
    ScriptObject& c = ability(guard, {{"div", ScriptValue::ofInt(3)}, {"min", ScriptValue::ofInt(4)},
                                      {"cone", ScriptValue::ofFloat(1.0f)}});
    EXPECT_EQ(damage(c, front, 30), "10");
    EXPECT_EQ(damage(c, front, 6), "4");  // at least min
    EXPECT_EQ(damage(c, back, 30), "no answer");  // outside the cone
    // A div of 0 makes the component decline, so no division by zero takes place. The missing cone
    // further down leads to the same outcome.
    ScriptObject& noDiv = ability(guard, {{"div", ScriptValue::ofInt(0)}, {"cone", ScriptValue::ofInt(4)}});
    EXPECT_EQ(damage(noDiv, front, 30), "no answer");
    ScriptObject& noCone = ability(guard, {{"div", ScriptValue::ofInt(2)}});
    EXPECT_EQ(damage(noCone, front, 30), "no answer");
    // The lowest int divided by -1 would be 2147483648, one more than an int can hold. The min is
    // the lowest int too, so that it cannot hide the wrapped result.
    ScriptObject& wrap = ability(guard, {{"div", ScriptValue::ofInt(-1)}, {"min", ScriptValue::ofInt(-2147483647 - 1)},
                                         {"cone", ScriptValue::ofInt(4)}});
    EXPECT_EQ(damage(wrap, front, -2147483647 - 1), "-2147483648");  // wraps, no trap
}

TEST_F(RuntimeHooks, OpenFromAndArms) {
    battle::state::BattleState& battle = startBattle();
    ScriptObject& fighter = object("Tank");
    set(fighter, "angle", ScriptValue::ofFloat(0));
    addSlot(fighter, battle::state::kEnemySide, 2, 2);
    // With angle 0, one tile ahead of (2, 2) is (3, 2). A strike from there is left open, and one
    // from (1, 2), behind the fighter, is refused.
    ScriptObject& open = ability(fighter, {{"right", ScriptValue::ofInt(0)}, {"ahead", ScriptValue::ofInt(1)},
                                           {"dodge", ScriptValue::ofString("dodge_a")}});
    EXPECT_EQ(ask(open, 5, "CanBeStruck", {tile(3, 2)}), "no answer");  // the open tile, ahead along x
    EXPECT_EQ(ask(open, 5, "CanBeStruck", {tile(1, 2)}), "false");
    EXPECT_EQ(ask(open, 5, "OnDodge", {referenceTo(fighter)}), "no answer");
    EXPECT_EQ(fighter.engine->current_animation, "dodge_a");
    EXPECT_EQ(fighter.engine->anim_blocking, 1);
    // The counter goes up by one with each animation started, which lets the later checks tell a
    // new start from an animation that is simply still set.
    EXPECT_EQ(fighter.engine->anim_changes, 1u);

    // Arms: left arm one tile to the left (right -1), right arm one to the right.
    battle.grid = {5, 5, {}, std::vector<std::uint16_t>(25, battle::state::kFreeTile)};
    ScriptObject& rock = object("rock");
    addSlot(rock, battle::state::kNeutralSide, 2, 1);
    // A cell is found at y * 5 + x and holds a slot index. The rock is slot 1, after the fighter
    // in slot 0, and stands at (2, 1), which is cell 7 and the left arm's tile.
    battle.grid.cells[1 * 5 + 2] = 1;
    ScriptObject& arms = ability(fighter, {{"left_right", ScriptValue::ofInt(-1)}, {"left_ahead", ScriptValue::ofInt(0)},
                                           {"right_right", ScriptValue::ofInt(1)}, {"right_ahead", ScriptValue::ofInt(0)},
                                           {"blocked", ScriptValue::ofString("stuck")}});
    EXPECT_EQ(ask(arms, 6, "OnMoveEnd", {}), "no answer");
    EXPECT_EQ(fighter.engine->anim_changes, 1u);  // only one arm blocked
    ScriptObject& rock2 = object("rock2");
    addSlot(rock2, battle::state::kNeutralSide, 2, 3);
    // The second rock, slot 2, stands at (2, 3), cell 17, on the right arm's tile. Now both arms
    // are blocked, and the animation named by the blocked parameter starts.
    battle.grid.cells[3 * 5 + 2] = 2;
    EXPECT_EQ(ask(arms, 6, "OnMoveEnd", {}), "no answer");
    EXPECT_EQ(fighter.engine->current_animation, "stuck");
    EXPECT_EQ(fighter.engine->anim_changes, 2u);

    rules::WeaponClassRow classes[2];
    classes[0].classicId = 40;
    classes[0].kind = rules::WeaponClassKind::messiah_left;
    classes[1].classicId = 41;
    classes[1].kind = rules::WeaponClassKind::plain;
    rules::Rules record = rules::builtinRules();
    // The record gets a pointer to the local array and its length, so the array has to stay alive
    // while the hook still reads the rules.
    record.slots[static_cast<std::size_t>(rules::RuleSlot::WeaponClass)] = {classes, 2};
    ASSERT_TRUE(rules::installRules(record));
    ScriptObject& leftGun = object("left_gun", world::state::ObjectKind::weapon);
    set(leftGun, "class", ScriptValue::ofInt(40), VarKind::int_);
    ScriptObject& plainGun = object("plain_gun", world::state::ObjectKind::weapon);
    set(plainGun, "class", ScriptValue::ofInt(41), VarKind::int_);
    // The gun's class variable leads to the row with the same classicId. That row's kind ties the
    // gun to the left arm, which is blocked, so its use is refused. The plain kind depends on
    // neither arm and stays unanswered.
    EXPECT_EQ(ask(arms, 6, "CanUse", {referenceTo(leftGun)}), "false");
    EXPECT_EQ(ask(arms, 6, "CanUse", {referenceTo(plainGun)}), "no answer");
}

TEST_F(RuntimeHooks, ObstacleCells) {
    battle::state::BattleState& battle = startBattle();
    // One row of three cells: free, then slot 0 (the crate), then slot 1 (the chest). The slots'
    // own tile coordinates all stay 0, so the answers can only come from the grid.
    battle.grid = {3, 1, {}, {battle::state::kFreeTile, 0, 1}};
    addSlot(object("crate"), battle::state::kNeutralSide);
    ScriptObject& chest = object("chest");
    set(chest, "cnt_itm", ScriptValue::ofInt(2), VarKind::int_);
    addSlot(chest, battle::state::kNeutralSide);
    struct Case {
        std::int32_t x, y;
        // The chest is no obstacle because its cnt_itm is 2. Places outside the grid give false
        // and must not be read: (3, 0) and (1, 1) would otherwise point past the last cell.
        bool obstacle;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, false}, {3, 0, false}, {-1, 0, false}, {1, 1, false}};
    for (const Case& c : cases) EXPECT_EQ(isObstacleAt(battle, c.x, c.y), c.obstacle) << c.x << "," << c.y;
    // The same cell and slot stop counting as an obstacle once the slot leaves the neutral side.
    battle.fighters[0].side = battle::state::kEnemySide;
    EXPECT_FALSE(isObstacleAt(battle, 1, 0));
}

TEST_F(RuntimeHooks, HealsTheNamedFighter) {
    battle::state::BattleState& battle = startBattle();
    ScriptObject& medic = object("Medic");
    addSlot(medic, battle::state::kHeroSide);
    ScriptObject& gone = object("Nato");
    // This slot comes first and its name matches "nato" as well, so the test fails if the search
    // does not pass over fighters who are gone.
    addSlot(gone, battle::state::kHeroSide).gone = true;
    ScriptObject& nato = object("NATO");
    set(nato, "hp", ScriptValue::ofInt(30), VarKind::int_);
    set(nato, "max_hp", ScriptValue::ofInt(50), VarKind::int_);
    addSlot(nato, battle::state::kHeroSide);
    ScriptObject& heals = ability(medic, {{"who", ScriptValue::ofString("nato")}});
    // The amount lost is the third argument, and text is accepted for it: "40" heals like the int
    // 40.
    auto dealt = [&](ScriptValue lost) { return ask(heals, 10, "OnDamageDealt", {ScriptValue::nil(), ScriptValue::nil(), lost}); };
    EXPECT_EQ(dealt(ScriptValue::ofInt(5)), "no answer");
    EXPECT_EQ(valueString(findObjectVariable(nato, *lookupSymbol("hp"))->value), "35");
    EXPECT_EQ(dealt(ScriptValue::ofString("40")), "no answer");  // capped at max_hp
    EXPECT_EQ(valueString(findObjectVariable(nato, *lookupSymbol("hp"))->value), "50");
    EXPECT_EQ(dealt(ScriptValue::ofInt(9)), "no answer");  // nothing left to heal
    EXPECT_EQ(dealt(ScriptValue::nil()), "no answer");
    // Healing texts over the healed fighter, the second behind the first.
    ASSERT_EQ(battle.text_effects.size(), 2u);
    // The texts show the points really gained: 30 + 5 is 35, and the 40 after that can add only 15
    // before max_hp of 50. The two calls that healed nothing made no text.
    EXPECT_EQ(battle.text_effects[0].shown(), "5");
    EXPECT_EQ(battle.text_effects[0].colour, (std::array<std::uint8_t, 3>{50, 160, 175}));
    EXPECT_EQ(battle.text_effects[1].shown(), "15");
    EXPECT_EQ(battle.text_effects[1].start_delay, 37u);
}

TEST_F(RuntimeHooks, AvengerRetargetsAndLogs) {
    for (bool project : {false, true}) {
        SCOPED_TRACE(project);
        rules::setProjectMode(project);
        world::state::World fresh;
        world.release();
        battle::state::BattleState& battle = startBattle();
        battle.phase = battle::state::BattlePhase::player;
        // The log is optional and absent by default, so it has to be created before the hook runs.
        battle.log.emplace();
        ScriptObject& victim = object("Boss");
        ScriptObject& buddy = object("Buddy");
        ScriptObject& killer = object("Nato");
        // Slot 2 will be the killer, added third below. The hook hands this whole record to the
        // avenger as its target, which is why both the slot and the first flag are checked on
        // Buddy.
        addSlot(victim, battle::state::kEnemySide).lastAttacker = {2, {1, 0}};
        addSlot(buddy, battle::state::kEnemySide);
        addSlot(killer, battle::state::kHeroSide);
        ScriptObject& avenger = ability(victim, {{"avenger", ScriptValue::ofString("buddy")}});
        EXPECT_EQ(ask(avenger, 11, "OnDeath", {referenceTo(killer)}), "no answer");
        EXPECT_EQ(battle.fighters[1].target.slot, 2);
        EXPECT_EQ(battle.fighters[1].target.flags[0], 1);
        // The new target is set in both modes. The log line and the request to end the turn come
        // only with project mode off.
        EXPECT_EQ(battle.log->text(), project ? "" : "  Buddy: target Nato\n");
        EXPECT_EQ(battle.endTurnRequest, !project);
    }
    // The mode is a global setting, so it is put back for the rest of this test and for those that
    // follow.
    rules::setProjectMode(false);
    // Without an attacker the line names "-".
    battle::state::BattleState& battle = startBattle();
    battle.log.emplace();
    ScriptObject& victim = object("Boss2");
    ScriptObject& buddy = object("Buddy2");
    addSlot(victim, battle::state::kEnemySide);
    addSlot(buddy, battle::state::kEnemySide);
    ScriptObject& avenger = ability(victim, {{"avenger", ScriptValue::ofString("Buddy2")}});
    ask(avenger, 11, "OnDeath", {ScriptValue::nil()});
    EXPECT_EQ(battle.log->text(), "  Buddy2: target -\n");
    EXPECT_FALSE(battle.endTurnRequest);  // not the player phase
}

TEST_F(RuntimeHooks, SimpleAnswers) {
    ScriptObject& fighter = object("F");
    // These abilities need no parameters: some always give the same answer, and a plain mark gives
    // none at all.
    ScriptObject& plain = ability(fighter, {});
    EXPECT_EQ(ask(plain, 0, "ExtraAction", {}), "true");
    EXPECT_EQ(ask(plain, 14, "CanPush", {}), "false");
    EXPECT_EQ(ask(plain, 16, "CanSelect", {}), "false");
    EXPECT_EQ(ask(plain, 2, "Immobile", {}), "no answer");  // a mark only
    // The angle may be written as text and is read as a number, with the leading space skipped.
    // The ability answers only when the question's argument equals after_move, here false.
    ScriptObject& stand = ability(fighter, {{"angle", ScriptValue::ofString(" 2.5")}, {"after_move", ScriptValue::ofBool(false)}});
    EXPECT_EQ(ask(stand, 3, "StandAngle", {ScriptValue::ofBool(false)}), "2.5");
    EXPECT_EQ(ask(stand, 3, "StandAngle", {ScriptValue::ofBool(true)}), "no answer");
    // The text " 3 " reads as the int 3 and is compared with the level's mode, so the ability
    // needs a level object before it can answer.
    ScriptObject& first = ability(fighter, {{"level_mode", ScriptValue::ofString(" 3 ")}});
    EXPECT_EQ(ask(first, 1, "TurnPriority", {}), "no answer");  // no level object
    ScriptObject& level = object("level", world::state::ObjectKind::level);
    set(level, "mode", ScriptValue::ofInt(3), VarKind::int_);
    world.level_object = &level;
    EXPECT_EQ(ask(first, 1, "TurnPriority", {}), "1");
    set(level, "mode", ScriptValue::ofInt(2), VarKind::int_);
    // Makes sure the stored mode is 2, so the last question compares 2 with 3 and stays
    // unanswered.
    findObjectVariable(level, *lookupSymbol("mode"))->value = ScriptValue::ofInt(2);
    EXPECT_EQ(ask(first, 1, "TurnPriority", {}), "no answer");
}

TEST_F(RuntimeHooks, InstallationSetsEverySlot) {
    SourceNameContext sources;
    installRuntimeHooks(world, sources);
    ScriptRuntime& r = runtime();
    EXPECT_NE(r.readScript, nullptr);
    // The runtime keeps plain pointers to both contexts, so the World and the name context must
    // outlive any script work that uses the hooks.
    EXPECT_EQ(r.readScriptContext, &sources);
    EXPECT_EQ(r.hostVariableContext, &world);
    EXPECT_TRUE(r.hostVariablePresent);
    EXPECT_TRUE(r.nativeMethodPresent);
    EXPECT_NE(r.nameToNumber, nullptr);
    EXPECT_EQ(r.nativeHandlerContext, &world);
    EXPECT_EQ(r.abilityCount, 17u);
    const AbilityTable& table = resolveNativeMarkBits();
    // The resolved table is shared: the runtime holds the address of the same one that this call
    // returns, not a copy.
    EXPECT_EQ(r.abilityTable, &table);
    // OpenFrom answers two foundation names, the others one.
    for (const AbilityComponent& row : table) {
        // A row's bits may lie in any word of its set, so they are summed over all of them. Arms
        // is expected to have two like OpenFrom, in line with its answers to both OnMoveEnd and
        // CanUse above.
        int bits = 0;
        for (std::uint64_t word : row.bits) bits += __builtin_popcountll(word);
        EXPECT_EQ(bits, row.name == "OpenFrom" || row.name == "Arms" ? 2 : 1) << row.name;
    }
}

TEST(ActionIdStore, VariableNameDecides) {
    test::ScriptRig rig("component C { var int Action2; var int action10; var int action; var int mood;\n"
                        "  fn f() { Action2 = \"walk\"; action10 = \"walk\"; action = \"none\"; mood = \"walk\";\n"
                        "    return [Action2, action10, action, mood]; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // Set before f runs, because the text is turned into a number at the moment it is assigned to
    // an int variable.
    rig.runtime->nameToNumber = &actionIdHook;
    // The same text "walk" becomes -1 in Action2 but 0 in action10 and mood, so the variable's
    // name decides how a text is converted, and a two-digit number after the word is treated like
    // an unrelated name.
    EXPECT_EQ(rig.outcome("f"), "[-1, 0, 0, 0]");
}

}  // namespace
}  // namespace halvren::core
