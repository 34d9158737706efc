/*
 * Checks what happens to items as they are merged, given, counted, used up and used as medicine,
 * and how an object's action variables are read. The tests build objects in the rig's world, call
 * one of the item functions and then read back script variables, engine fields and the world's
 * sound and text queues. Ownership is a name held in the item's owner variable, so moving an item
 * means rewriting that string and its place. Rule rows are kept outside the fixture, so the one
 * test that needs them loads them before it makes its objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/program_state.h"
#include "base/text.h"
#include "battle/texts/combat_texts.h"
#include "battle/state/battle_state.h"
#include "rules/row_load.h"
#include "rules/rules.h"
#include "support/native_rig.h"
#include "support/row_calls.h"
#include "world/interact/area_actions.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using state::ObjectKind;
using rigs::flo;
using rigs::num;
using rigs::txt;

// Builds the heroes and items for the tests. The helpers write plain script variables, the same
// ones the item functions read, so a test can set up odd states such as an owner with no object.
class Items : public rigs::NativeRig {
protected:
    // This override replaces the rig's own TearDown, so it has to call it. The program-wide state
    // is reset first, while the rig still stands.
    void TearDown() override {
        resetProgramState();
        NativeRig::TearDown();
    }
    // The kind variable is the item's sort in the rules, apart from the object kind: 10 is
    // ammunition and 20 medicine in these tests. The default place 1 counts as carried, place 0 as
    // lying on the ground.
    ScriptObject& item(std::string_view name, std::int32_t kind, std::int32_t classicId, std::string_view owner,
                       std::int32_t count = 1, std::int32_t place = 1, ObjectKind objectKind = ObjectKind::item) {
        ScriptObject& made = make(name, objectKind);
        var(made, "kind", num(kind), VarKind::int_);
        var(made, "classic_id", num(classicId), VarKind::int_);
        var(made, "owner", txt(owner), VarKind::string);
        var(made, "count", num(count), VarKind::int_);
        var(made, "place", num(place), VarKind::int_);
        return made;
    }
    // A hero outside the party still owns items by name, but its ammunition is not merged.
    ScriptObject& hero(std::string_view name, bool inParty = true) {
        ScriptObject& made = make(name, ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->in_party = inParty ? 1 : 0;
        return made;
    }
    // An item out of play is both inactive and disabled; one of the two alone does not count.
    bool gone(const ScriptObject& object) { return object.active == 0 && object.engine->disabled != 0; }
    // Starts from empty rules, so rows of an earlier call cannot mix in. The rows are parsed into
    // the rules' arena, dispatched one by one and installed together at the end; before that last
    // step they are only being built. A failed ASSERT leaves this helper only, and the calling
    // test runs on.
    static void loadRows(std::string_view text) {
        rules::resetRules();
        rules::setProjectMode(true);
        for (const ExprNode* call : halvren::testing::parseRowCalls(rules::rulesArena(), text))
            ASSERT_TRUE(rules::dispatchRowCall(*call, "rows.hvs"));
        ASSERT_TRUE(rules::installBuiltRows());
    }
};

// The order of making is the order of age. The taken stack joins the first older one with the same
// classic_id and owner, with case ignored in the name: 5 + 3 = 8. The stack with id 41 and the
// newer one keep their 9 and 7.
TEST_F(Items, AmmunitionJoinsTheOlderStackOfAPartyOwner) {
    hero("Nato");
    hero("stranger", false);
    ScriptObject& other = item("other_id", 10, 41, "nato", 9);
    ScriptObject& older = item("older", 10, 40, "nato", 5);
    ScriptObject& taken = item("taken", 10, 40, "NATO", 3);
    ScriptObject& newer = item("newer", 10, 40, "nato", 7);
    mergeAmmo(world, taken);
    EXPECT_EQ(intVar(older, "count"), 8);
    EXPECT_TRUE(gone(taken));
    EXPECT_EQ(intVar(newer, "count"), 7);
    EXPECT_EQ(intVar(other, "count"), 9);
    // A merged item takes no further part.
    mergeAmmo(world, taken);
    EXPECT_EQ(intVar(older, "count"), 8);
    // The newer stack finds the older one, never the other way round.
    mergeAmmo(world, older);
    EXPECT_FALSE(gone(older));
    // No merge for a stranger's, an ownerless or a non-ammunition item.
    ScriptObject& a = item("a", 10, 50, "stranger", 1);
    ScriptObject& b = item("b", 10, 50, "stranger", 1);
    ScriptObject& c = item("c", 10, 60, "", 1);
    ScriptObject& d = item("d", 10, 60, "", 1);
    ScriptObject& e = item("e", 2, 70, "nato", 1);
    ScriptObject& f = item("f", 2, 70, "nato", 1);
    // Each of these has an earlier twin with the same id and owner, so only the party, owner or
    // kind rule can hold the merge back.
    for (ScriptObject* later : {&b, &d, &f}) mergeAmmo(world, *later);
    for (ScriptObject* kept : {&a, &b, &c, &d, &e, &f}) EXPECT_FALSE(gone(*kept)) << kept->name;
    // Counts past 32 bits saturate.
    ScriptObject& big = item("big", 10, 80, "nato", 2147483647);
    ScriptObject& more = item("more", 10, 80, "nato", 5);
    mergeAmmo(world, more);
    EXPECT_EQ(intVar(big, "count"), 2147483647);
}

// Stances 1 and 8 fall to 0 and start one idle. Stance 0 has nothing to change and starts none,
// though its hand flag is cleared too. Stance 3 keeps both its stance and its flag. In all four
// cases the gun moves from place 11 to 1 and takes the receiver's name as owner.
TEST_F(Items, GivingTheWeaponInHandChangesOnlyAHandStance) {
    struct Case {
        std::uint8_t stance;
        std::uint8_t after;
        std::size_t idleStarts;
    };
    const Case cases[] = {{1, 0, 1}, {0, 0, 0}, {8, 0, 1}, {3, 3, 0}};
    for (const Case& c : cases) {
        // All cases share one world, so the stance goes into the names to keep the objects apart.
        ScriptObject& giver = hero(text::cat("giver", int(c.stance)));
        ScriptObject& receiver = hero(text::cat("receiver", int(c.stance)));
        giver.engine->stance = c.stance;
        giver.engine->hand_flag = 1;
        giver.engine->idle_counts[0] = 1;
        // With a single idle for stance 0 the choice is fixed, so the animation name can be
        // compared exactly.
        giver.engine->idles[0][0] = {"rest", 1, 0};
        ScriptObject& gun = item(text::cat("gun", int(c.stance)), 2, 9, giver.name, 1, 11, ObjectKind::weapon);
        giveItem(world, giver, receiver, gun);
        EXPECT_EQ(giver.engine->stance, c.after) << int(c.stance);
        // The idle starts without a cross-fade.
        EXPECT_EQ(giver.engine->anim_changes, c.idleStarts) << int(c.stance);
        EXPECT_EQ(giver.engine->current_animation, c.idleStarts != 0 ? "rest" : "") << int(c.stance);
        EXPECT_EQ(giver.engine->crossfade_ticks, 0) << int(c.stance);
        EXPECT_EQ(giver.engine->skip_next_crossfade, 0) << int(c.stance);
        EXPECT_EQ(giver.engine->hand_flag, c.stance == 3 ? 1 : 0) << int(c.stance);
        EXPECT_EQ(intVar(gun, "place"), 1);
        EXPECT_EQ(varOf(gun, "owner").payload.s, receiver.name);
    }
    // A float place takes 1.0; a giver still walking keeps its idle.
    ScriptObject& walker = hero("walker");
    walker.engine->stance = 1;
    // With order_wait at 3 the stance still drops from 1 to 0; only the start of the idle is left
    // out.
    walker.engine->order_wait = 3;
    ScriptObject& knife = make("knife", ObjectKind::weapon);
    var(knife, "place", flo(11.0f), VarKind::float_);
    giveItem(world, walker, hero("friend"), knife);
    EXPECT_EQ(walker.engine->stance, 0);
    EXPECT_EQ(walker.engine->anim_changes, 0u);
    EXPECT_EQ(varOf(knife, "place").kind, ValueKind::float_);
    EXPECT_FLOAT_EQ(valueAsFloat(varOf(knife, "place")), 1.0f);
}

// Outside a battle any distance will do, but a hero cannot give to itself. In a battle the steps
// across and down may add up to 1 at most: (1, 0) gives, while (1, 1) adds up to 2 and is refused
// although the tiles touch at a corner.
TEST_F(Items, InABattleOnlySideNeighboursGive) {
    ScriptObject& a = hero("a");
    ScriptObject& b = hero("b");
    ScriptObject& outside = hero("outside");
    ScriptObject& rope = item("rope", 2, 3, "a");
    EXPECT_FALSE(canGiveItem(world, rope, a, a));
    EXPECT_TRUE(canGiveItem(world, rope, a, b));
    world.battle = std::make_unique<battle::state::BattleState>();
    world.inBattle = true;
    world.battle->fighters.resize(2);
    world.battle->fighters[0].object = &a;
    world.battle->fighters[1].object = &b;
    struct Case {
        std::int32_t x, y;
        bool gives;
    };
    for (const Case& c : {Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, true}, Case{1, 1, false}, Case{2, 0, false}}) {
        world.battle->fighters[1].tileX = c.x;
        world.battle->fighters[1].tileY = c.y;
        EXPECT_EQ(canGiveItem(world, rope, a, b), c.gives) << c.x << " " << c.y;
    }
    // A hero who is no fighter in the battle has no tile to measure from and is refused.
    EXPECT_FALSE(canGiveItem(world, rope, a, outside));
    // Dropped on a hero too far away: "Out of range" over the giver, the cursor keeps the item.
    world.battle->fighters[1].tileX = 2;
    world.selected_hero = "a";
    state::PlayView view;
    view.play_screen_up = 1;
    view.held_item = &rope;
    // A true result does not mean that the item changed hands: here it is true while the cursor
    // still holds the rope.
    ASSERT_TRUE(giveItemToHero(view, world, b));
    EXPECT_EQ(view.held_item, &rope);
    const auto& texts = world.battle->text_effects;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].shown(), "Out of range");
    // The colour is compared with that of a freshly made text of the same kind, so a change of
    // palette does not break the test.
    EXPECT_EQ(texts[0].colour, battle::makeCombatText(0, 0, 0, "", battle::CombatTextKind::out_of_range).colour);
    // For a hero who is not in the battle the call succeeds but adds no text.
    ASSERT_TRUE(showOutOfRange(world, outside));
    EXPECT_EQ(texts.size(), 1u);
}

// Ammunition answers with its own count variable, 12 here. Other items are counted as objects:
// potion and potion2 make 2, and the ones on the ground, with sara or out of play are left out. A
// single item such as lonely gives 1 and is not stackable.
TEST_F(Items, StackQuestionsCountCarriedLikeItems) {
    hero("nato");
    ScriptObject& arrows = item("arrows", 10, 40, "nato", 12);
    ScriptObject& potion = item("potion", 20, 5, "Nato");
    item("potion2", 20, 5, "nato");
    item("potion3", 20, 5, "nato", 1, 0);  // on the ground
    // There is no object called sara in this test; the owner's name alone keeps the potion out of
    // nato's count.
    item("potion4", 20, 5, "sara");
    ScriptObject& gone5 = item("potion5", 20, 5, "nato");
    removeFromPlay(gone5);
    ScriptObject& lonely = item("lonely", 20, 6, "nato");
    ScriptObject& nato = *objectByName(*world.runtime, "nato");
    EXPECT_EQ(stackCountFor(world, nato, arrows), 12);
    EXPECT_EQ(stackCountFor(world, nato, potion), 2);
    EXPECT_EQ(stackCountFor(world, nato, lonely), 1);
    EXPECT_TRUE(isStackable(world, arrows));
    EXPECT_TRUE(isStackable(world, potion));
    EXPECT_FALSE(isStackable(world, lonely));
}

// With two like potions, inventory state 5 opens the quantity prompt and state 4 gives at once.
// While the prompt is open the potion still belongs to nato and no sound is queued; the cursor is
// emptied either way.
TEST_F(Items, DropOnAHeroGivesOrAsksHowMany) {
    ScriptObject& nato = hero("nato");
    ScriptObject& sara = hero("sara");
    ScriptObject& potion = item("potion", 20, 5, "nato");
    item("potion2", 20, 5, "nato");
    world.selected_hero = "nato";
    struct Case {
        std::int32_t inventoryState;
        bool prompt;
    };
    for (const Case& c : {Case{5, true}, Case{4, false}}) {
        state::PlayView view;
        view.play_screen_up = 1;
        view.held_item = &potion;
        view.inventory_state = c.inventoryState;
        // The world outlives each case, so the sounds and the potion's owner are put back before
        // the next drop.
        world.sound_queue.clear();
        set(potion, "owner", txt("nato"));
        ASSERT_TRUE(giveItemToHero(view, world, sara));
        EXPECT_EQ(view.held_item, nullptr);
        EXPECT_EQ(view.quantity_prompt.open, c.prompt ? 1 : 0);
        if (c.prompt) {
            EXPECT_EQ(view.quantity_prompt.giver, &nato);
            EXPECT_EQ(view.quantity_prompt.receiver, &sara);
            // The maximum is nato's stack count, potion and potion2, and the prompt begins at 1.
            EXPECT_EQ(view.quantity_prompt.maximum, 2);
            EXPECT_EQ(view.quantity_prompt.value, 1);
            EXPECT_EQ(varOf(potion, "owner").payload.s, "nato");
            EXPECT_TRUE(world.sound_queue.empty());
        } else {
            EXPECT_EQ(varOf(potion, "owner").payload.s, "sara");
            ASSERT_EQ(world.sound_queue.size(), 1u);
            EXPECT_EQ(world.sound_queue[0].name, "invgive");
            EXPECT_EQ(world.sound_queue[0].positional, 0);
        }
    }
    // Not in play, nothing held, or no selected actor: nothing happens.
    state::PlayView idle;
    idle.held_item = &potion;
    ASSERT_TRUE(giveItemToHero(idle, world, nato));
    EXPECT_EQ(idle.held_item, &potion);
    // potion2 exists but is an item, not an actor, so it cannot stand as the giver.
    world.selected_hero = "potion2";
    idle.play_screen_up = 1;
    ASSERT_TRUE(giveItemToHero(idle, world, nato));
    EXPECT_EQ(idle.held_item, &potion);
}

// A count of 1 or less takes the item out of play and leaves the variable as it was, so 1 stays 1.
// Larger numbers go down by one and keep their kind, 3.0 to 2.0. A count held as a string is left
// alone, and the item stays.
TEST_F(Items, UsingUpOnePiece) {
    struct Case {
        ScriptValue count;
        VarKind kind;
        bool removed;
        float left;
    };
    const Case cases[] = {
        {num(1), VarKind::int_, true, 1},  {num(0), VarKind::int_, true, 0},    {num(5), VarKind::int_, false, 4},
        {flo(3.0f), VarKind::float_, false, 2}, {txt("4"), VarKind::string, false, 4},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The index goes up while the name is made, so the failure messages below number the cases
        // from 1.
        ScriptObject& made = make(text::cat("pack", i++), ObjectKind::item);
        var(made, "count", c.count, c.kind);
        useUpItem(made);
        EXPECT_EQ(gone(made), c.removed) << i;
        EXPECT_FLOAT_EQ(valueAsFloat(varOf(made, "count")), c.left) << i;
        EXPECT_EQ(varOf(made, "count").kind, c.count.kind) << i;
    }
}

// The bonus is a percentage of the medicine's hp: 30 at 50 percent adds 15, so 10 becomes 55 and
// 90 stops at max_hp 100. For quack, 50 at -15 percent is -7.5, rounded to -8, which gives 10 + 50
// - 8 = 52. Without a user there is no bonus.
TEST_F(Items, MedicineHealsWithTheHealersBonus) {
    loadRows("HealBonus(healer = \"doc\", pct = 50);\n"
             "HealBonus(healer = \"quack\", pct = -15);\n"
             "Medicine(item = \"tonic\", kind = wake);\n"
             "Medicine(item = \"salts\", kind = ungas);\n");
    ScriptObject& doc = hero("doc");
    ScriptObject& quack = hero("quack");
    struct Case {
        const char* item;
        std::int32_t heal;
        ScriptObject* user;
        std::int32_t gender;
        std::int32_t hpBefore;
        std::int32_t hpAfter;
        std::int32_t bonus;
        bool applied;
        std::size_t sounds;
    };
    // The wake and ungas items count as applied but leave hp alone, even with 30 hp of their own.
    // A heal of 0 is not applied, while -5 is, without taking any hp. The sound follows the
    // target's gender, 0 in these rows, and not the success: the heal of 0 still plays it.
    const Case cases[] = {
        {"bandage", 30, &doc, 0, 90, 100, 15, true, 1},
        {"bandage", 30, &doc, 0, 10, 55, 15, true, 1},
        {"bandage", 50, &quack, 0, 10, 52, -8, true, 1},
        {"bandage", 30, nullptr, 1, 10, 40, 0, true, 0},
        {"tonic", 30, &doc, 0, 10, 10, 0, true, 1},
        {"salts", 30, &doc, 1, 10, 10, 0, true, 0},
        {"bandage", 0, &doc, 0, 10, 10, 0, false, 1},
        {"bandage", -5, &doc, 0, 10, 10, 0, true, 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        world.sound_queue.clear();
        ScriptObject& target = make(text::cat("target", i), ObjectKind::actor);
        var(target, "hp", num(c.hpBefore), VarKind::int_);
        var(target, "max_hp", num(100), VarKind::int_);
        var(target, "gender", num(c.gender), VarKind::int_);
        // Tonic and salts need their exact names to match their Medicine rows; the bandages repeat
        // and so get a number. The string_view makes this a comparison of text, where two plain
        // char pointers would compare addresses.
        ScriptObject& medicine = make(c.item == std::string_view("bandage") ? text::cat("bandage", i) : c.item, ObjectKind::item);
        var(medicine, "hp", num(c.heal), VarKind::int_);
        var(medicine, "kind", num(20), VarKind::int_);
        const MedicineUse use = useMedicineBuiltIn(world, c.user, target, medicine);
        EXPECT_EQ(intVar(target, "hp"), c.hpAfter) << i;
        EXPECT_EQ(use.bonus, c.bonus) << i;
        EXPECT_EQ(use.applied, c.applied) << i;
        EXPECT_EQ(world.sound_queue.size(), c.sounds) << i;
        if (c.sounds == 1) {
            EXPECT_EQ(world.sound_queue[0].name, "health2");
        }
        ++i;
    }
}

// No rows are loaded, so nato heals by exactly 25, from 10 to 35, and the text shows that amount.
// One use takes the count from 2 to 1, and the next removes the potion.
TEST_F(Items, MedicineOnAFighterShowsTheHealAndUsesAPiece) {
    ScriptObject& nato = hero("nato");
    var(nato, "hp", num(10), VarKind::int_);
    var(nato, "max_hp", num(100), VarKind::int_);
    ScriptObject& potion = item("potion", 20, 5, "nato", 2);
    var(potion, "hp", num(25), VarKind::int_);
    ASSERT_EQ(*useItemOnFighter(world, &nato, nato, potion), ItemUseOutcome::done);
    EXPECT_EQ(intVar(nato, "hp"), 35);
    EXPECT_EQ(intVar(potion, "count"), 1);
    ASSERT_EQ(world.combat_texts.size(), 1u);
    EXPECT_EQ(world.combat_texts[0].shown(), "25");
    EXPECT_EQ(world.combat_texts[0].colour, battle::makeCombatText(0, 0, 0, "", battle::CombatTextKind::hp_gain).colour);
    // An empty potion is still used up, silently.
    set(potion, "hp", num(0));
    ASSERT_EQ(*useItemOnFighter(world, &nato, nato, potion), ItemUseOutcome::done);
    EXPECT_TRUE(gone(potion));
    EXPECT_EQ(world.combat_texts.size(), 1u);
    ScriptObject& rope = item("rope", 2, 3, "nato");
    // An item of kind 2 is no medicine, and the outcome nothing tells the caller that it had no
    // effect.
    EXPECT_EQ(*useItemOnFighter(world, &nato, nato, rope), ItemUseOutcome::nothing);
}

// Slot 0 reads the variable action and slot 3 reads action3. Without a variable slot 0 answers 0,
// but a higher slot answers -1, so a caller can tell an absent slot from action 0. A string value
// is read as a number with the spaces around it ignored.
TEST_F(Items, ActionNumbersAndExamineQuestions) {
    ScriptObject& chest = make("chest", ObjectKind::area);
    EXPECT_EQ(actionNumber(chest, 0), 0);
    EXPECT_EQ(actionNumber(chest, 3), -1);
    var(chest, "action", num(7), VarKind::int_);
    var(chest, "action3", txt(" 10 "), VarKind::string);
    EXPECT_EQ(actionNumber(chest, 0), 7);
    EXPECT_EQ(actionNumber(chest, 3), 10);
    EXPECT_EQ(actionNumber(chest, 255), -1);
    // Reading never interns the names of other slots.
    EXPECT_FALSE(lookupSymbol("action200"));
    struct Case {
        std::int32_t action;
        std::int32_t cntItm;
        std::int32_t levelSwitch;
        bool examine;
        std::uint8_t flag;
    };
    // In these rows the two answers are opposites: only action 7 together with cnt_itm 1 sets the
    // container flag, and then no examine screen opens. With cnt_itm 0 the same action examines,
    // and islevelswitch 1 changes neither answer for a container.
    const Case cases[] = {
        {7, 1, 0, false, 1}, {1, 1, 0, true, 0}, {99, 1, 0, true, 0},
        {7, 0, 0, true, 0},  {7, 1, 1, false, 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        ScriptObject& target = make(text::cat("target", i++), ObjectKind::area);
        var(target, "action", num(c.action), VarKind::int_);
        var(target, "cnt_itm", num(c.cntItm), VarKind::int_);
        var(target, "islevelswitch", num(c.levelSwitch), VarKind::int_);
        EXPECT_EQ(opensExamineScreen(&target), c.examine) << i;
        EXPECT_EQ(containerActionFlag(target), c.flag) << i;
    }
    EXPECT_EQ(formatUseItemKey(8), "use_item_8");
    // With no item offered and no use_item_ variables on the chest, the answer is a count of 0 and
    // not an error.
    EXPECT_EQ(*acceptedUseItems(world, &chest, nullptr), 0);
}

}  // namespace
}  // namespace halvren::world
