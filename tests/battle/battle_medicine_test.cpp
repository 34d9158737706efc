/*
 * Checks what happens when the selected fighter uses a medicine item on a tile: who may do it,
 * what the target gains and what it costs the user. MedicineRig extends the shared battle rig, and
 * its use method hands a named item and a tile to useMedicine. The tests then read the answer, the
 * fighters' slots, the script variables, the floating texts and the log. A use can change all of
 * these, so the tables build a new rig for each row. The last test calls wakeFighter and
 * logMedicineUse directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/controls/battle_medicine.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

// The items differ in what decides the path: dud has no hit points to give, rope has another kind,
// and charm carries an OnUse that returns true. The hawk is 29 points short of its maximum, so a
// gain of 4 is not cut off.
constexpr const char* kMedicineSource =
    "component Handles for item { fn OnUse(user, target) { return true; } }\n"
    "item salve { kind = 20; hp = 4; count = 2; owner = \"wolf\"; }\n"
    "item dud { kind = 20; hp = 0; count = 1; owner = \"wolf\"; }\n"
    "item rope { kind = 3; hp = 4; owner = \"wolf\"; }\n"
    "item charm { kind = 20; hp = 4; count = 2; owner = \"wolf\"; attach Handles(); }\n"
    "item tonic { kind = 20; hp = 4; count = 1; owner = \"wolf\"; }\n"
    "item smelling_salts { kind = 20; hp = 4; count = 1; owner = \"wolf\"; }\n"
    "fighter hawk { hp = 1; max_hp = 30; }\n";

// The wolf (hero, (1, 1), 10 hit points) is selected in the player's phase;
// the hawk, a hero with 1 of 30 hit points, stands where a case puts it.
struct MedicineRig : test::BattleRig {
    MedicineRig() : BattleRig(true, true, kMedicineSource) {
        // The items have to exist before set can reach them by name.
        for (const char* i : {"salve", "dud", "rope", "charm", "tonic", "smelling_salts"}) make("item", i);
        // The built-in Medicine rows: 1043 enrages, 1047 wakes.
        set("tonic", "classic_id", 1043);
        set("smelling_salts", "classic_id", 1047);
        make("fighter", "hawk");
        // One flag for each tile of a grid with 8 columns and 6 rows, all cleared.
        battle().grid.flags.assign(48, 0);
        battle().phase = state::BattlePhase::player;
        // useMedicine takes no user argument: the user is the fighter selected here, slot 0.
        battle().selection = {0, true};
        // The hawk becomes slot 4, which is why the tests use fighter(4) and write 4 into grid
        // cells.
        slot("hawk", state::kHeroSide, 2, 1);
    }
    // Overwrites the variable where the object already has it and otherwise adds it as an int. A
    // failed assertion leaves only this function: the test is marked as failed, but the caller
    // goes on.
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
    Result<MedicineAnswer> use(std::string_view item, std::int32_t x, std::int32_t y) {
        return useMedicine(battle(), *world, object(item), x, y);
    }
    // Each text is followed by a space, so a single heal of 4 reads "4 ", and an empty result
    // means that there was no text at all, not even a blank one.
    std::string texts() {
        std::string out;
        for (const auto& t : battle().text_effects) out += std::string(t.shown()) + " ";
        return out;
    }
};

TEST(BattleMedicine, WhoMayUseItOnWhom) {
    // The done column is the wolf's flag after the call. A refused use costs no turn, so it is
    // false for each refusal except the row that sets the flag beforehand.
    struct Case {
        const char* what;
        std::string_view item;
        std::int32_t x, y;
        void (*arrange)(MedicineRig&);
        MedicineAnswer answer;
        const char* texts;
        bool done;
    };
    const auto none = [](MedicineRig&) {};
    // Cells are indexed by y * 8 + x, so (3, 1) is 8 + 3 and (2, 2) is 16 + 2. The rows that move
    // the hawk change its slot and the grid together, or the two would disagree about where it
    // stands.
    const Case cases[] = {
        {"a side neighbour", "salve", 2, 1, none, MedicineAnswer::used, "4 ", true},
        {"itself", "salve", 1, 1, none, MedicineAnswer::used, "4 ", true},
        {"an enemy's tile", "salve", 1, 4, none, MedicineAnswer::nothing, "", false},
        {"an empty tile", "salve", 0, 0, none, MedicineAnswer::nothing, "", false},
        {"outside the grid", "salve", 8, 1, none, MedicineAnswer::nothing, "", false},
        {"two tiles away", "salve", 3, 1, [](MedicineRig& r) { r.fighter(4).tileX = 3, r.battle().grid.cells[8 + 3] = 4; },
         MedicineAnswer::out_of_range, "Out of range ", false},
        {"a diagonal neighbour", "salve", 2, 2, [](MedicineRig& r) { r.fighter(4).tileY = 2, r.battle().grid.cells[16 + 2] = 4; },
         MedicineAnswer::out_of_range, "Out of range ", false},
        {"not medicine", "rope", 2, 1, none, MedicineAnswer::nothing, "", false},
        {"a user that has acted", "salve", 2, 1, [](MedicineRig& r) { r.fighter(0).done = true; }, MedicineAnswer::nothing, "", true},
        {"an asleep user", "salve", 2, 1, [](MedicineRig& r) { r.fighter(0).sleepTurns = 1; }, MedicineAnswer::nothing, "", false},
        {"a frozen user", "salve", 2, 1, [](MedicineRig& r) { r.fighter(0).freezeTurns = 1; }, MedicineAnswer::nothing, "", false},
        {"a dead user", "salve", 2, 1, [](MedicineRig& r) { r.fighter(0).dead = true; }, MedicineAnswer::nothing, "", false},
        {"an action running", "salve", 2, 1, [](MedicineRig& r) { r.battle().action.set(state::BattleActionKind::walk); },
         MedicineAnswer::nothing, "", false},
        {"no selection", "salve", 2, 1, [](MedicineRig& r) { r.battle().selection = {}; }, MedicineAnswer::nothing, "", false},
        {"the enemies' turn", "salve", 2, 1, [](MedicineRig& r) { r.battle().phase = state::BattlePhase::enemy; },
         MedicineAnswer::nothing, "", false},
        {"hp 0: no effect, still used", "dud", 2, 1, none, MedicineAnswer::used, "", true},
    };
    for (const Case& c : cases) {
        MedicineRig r;
        c.arrange(r);
        // The two rows that move the hawk also need its old cell, (2, 1), freed, so that the grid
        // shows it in one place. No other row aims at (2, 2) or at column 3.
        if (c.x == 2 && c.y == 2) r.battle().grid.cells[8 + 2] = state::kFreeTile;
        if (c.x == 3) r.battle().grid.cells[8 + 2] = state::kFreeTile;
        auto answer = r.use(c.item, c.x, c.y);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(*answer, c.answer) << c.what;
        EXPECT_EQ(r.texts(), c.texts) << c.what;
        EXPECT_EQ(r.fighter(0).done, c.done) << c.what;
    }
}

// One salve followed through: the hawk's hit points go 1 + 4 = 5, the count 2 - 1 = 1 and the
// wolf's rage 2 - 1 = 1.
TEST(BattleMedicine, TheUseHealsLogsUsesUpAndCountsDownRage) {
    MedicineRig r;
    r.fighter(0).rageTurns = 2;
    ASSERT_EQ(*r.use("salve", 2, 1), MedicineAnswer::used);
    EXPECT_EQ(r.var("hawk", "hp"), "5");
    EXPECT_EQ(r.var("salve", "count"), "1");
    EXPECT_EQ(r.fighter(0).rageTurns, 1);
    EXPECT_EQ(r.log(), "turn 4: wolf gives hawk salve: heal +4+0\n");
    // The dud heals nothing and writes nothing, but is used up.
    MedicineRig d;
    ASSERT_EQ(*d.use("dud", 2, 1), MedicineAnswer::used);
    EXPECT_EQ(d.log(), "");
    EXPECT_EQ(d.var("hawk", "hp"), "1");
}

// The built-in Medicine rows by classic id: 1043 enrages, 83 calms, 1044
// clears gas, 1047 wakes.
TEST(BattleMedicine, TheKindsTakeEffectInBattle) {
    struct Case {
        const char* what;
        std::int64_t classicId;
        std::int32_t x;  // 1 the wolf itself, 2 the hawk
        void (*arrange)(state::FighterSlot& hawk);
        std::int32_t rage, gas, sleep;  // the target's afterwards
        std::uint8_t stance;            // the hawk's afterwards
        const char* line;
    };
    const auto none = [](state::FighterSlot&) {};
    // A use counts down the user's rage, not the target's: the wolf treating itself goes from 0 to
    // 2 and then to 1, while the hawk keeps its 2. Waking sets stance 4 on a defending fighter and
    // 7 on any other; the other rows leave the 0 they start from.
    const Case cases[] = {
        {"rage on itself: set to 2, then its own use counts 1 down", 1043, 1, none, 1, 0, 0, 0, ": rage +4+0\n"},
        {"rage on the hawk", 1043, 2, none, 2, 0, 0, 0, ": rage +4+0\n"},
        {"calm on the enraged hawk", 83, 2, [](state::FighterSlot& h) { h.rageTurns = 3; }, 0, 0, 0, 0, ": calm +4+0\n"},
        {"ungas on the gassed hawk", 1044, 2, [](state::FighterSlot& h) { h.gasTurns = 3; }, 0, 0, 0, 0, ": ungas +0+0\n"},
        {"wake on the sleeping, defending hawk", 1047, 2, [](state::FighterSlot& h) { h.sleepTurns = 2, h.defend = 1; },
         0, 0, 0, 4, ": wake +0+0\n"},
        {"wake on the sleeping hawk", 1047, 2, [](state::FighterSlot& h) { h.sleepTurns = 2; }, 0, 0, 0, 7,
         ": wake +0+0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MedicineRig r;
        // Replaces the 1043 given by the rig, so that one item can stand for each kind in turn.
        r.set("tonic", "classic_id", c.classicId);
        r.object("hawk").engine->stance = 0;
        c.arrange(r.fighter(4));
        // The wolf and the hawk share row 1, so x alone picks the target.
        ASSERT_EQ(*r.use("tonic", c.x, 1), MedicineAnswer::used);
        const state::FighterSlot& target = r.fighter(c.x == 1 ? 0 : 4);
        EXPECT_EQ(target.rageTurns, c.rage);
        EXPECT_EQ(target.gasTurns, c.gas);
        EXPECT_EQ(target.sleepTurns, c.sleep);
        EXPECT_EQ(r.object("hawk").engine->stance, c.stance);
        EXPECT_NE(r.log().find(c.line), std::string::npos) << r.log();
    }
}

// When the item's own OnUse returns true, the built-in effect is left out: no healing, no log line
// and no item taken from the count. The answer is still used, and the wolf's turn is spent.
TEST(BattleMedicine, AHandledUseKeepsTheItem) {
    MedicineRig r;
    ASSERT_EQ(*r.use("charm", 2, 1), MedicineAnswer::used);
    EXPECT_EQ(r.var("charm", "count"), "2");
    EXPECT_EQ(r.var("hawk", "hp"), "1");
    EXPECT_TRUE(r.fighter(0).done);
    EXPECT_EQ(r.log(), "");
}

TEST(BattleMedicine, WakingAndItsLogLine) {
    MedicineRig r;
    // Both passes share one rig, so the fields checked below are set again each time. Without
    // clearing the animation, the second pass would still find "guard" from the first.
    for (const std::uint8_t defending : {1, 0}) {
        state::FighterSlot& hawk = r.fighter(4);
        hawk.sleepTurns = 3;
        hawk.walked = 2.0f;
        hawk.done = true;
        hawk.defend = defending;
        r.object("hawk").engine->stance = 6;
        r.object("hawk").engine->idle_override = "guard";
        r.object("hawk").engine->current_animation.clear();
        wakeFighter(*r.world, hawk);
        // Only a defending fighter restarts its idle.
        EXPECT_EQ(r.object("hawk").engine->current_animation, defending != 0 ? "guard" : "");
        EXPECT_EQ(hawk.sleepTurns, 0);
        EXPECT_EQ(hawk.walked, 0.0f);
        EXPECT_FALSE(hawk.done);
        EXPECT_EQ(r.object("hawk").engine->stance, defending != 0 ? 4 : 7);
    }
    state::BattleLogWriter log;
    // The turn is printed with its sign. A null log is accepted too, and that call leaves no line
    // in this one.
    logMedicineUse(&log, {-3, "a", "b", "pill", "wake", 25, 0});
    logMedicineUse(nullptr, {3, "a", "b", "pill", "wake", 25, 0});
    EXPECT_EQ(log.text(), "turn -3: a gives b pill: wake +25+0\n");
}

}  // namespace
}  // namespace halvren::battle
