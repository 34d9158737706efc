/*
 * Checks how attack and setting rows are read from text: which code a bad row gets, and how rows
 * with the same key merge. load takes the rows in order and gives one code for each, with -1 for a
 * row that is accepted, and the stored rows are then read back by type. A row whose key matches an
 * earlier one amends that row instead of adding another, so the order of the strings passed to
 * load is part of each test.
 */
#include "rules/rows/attack_rows.h"
#include "rules/rows/row_kind.h"

#include "rules/rows/setting_row.h"
#include "row_kinds_support.h"

namespace halvren::rules {
namespace {

using AttackRows = testing_rows::RuleRowsTest;

TEST_F(AttackRows, MonsterAttackCodes) {
    // Most cases change one thing in a row that would otherwise pass. A class alone does not stand
    // in for the key: fighter_class without fighter and weapon_class without weapon both give 2.
    // Names are matched by case, so Fire is refused here while fire is accepted in the next test.
    expectCodes({
        {"MonsterAttack(fighter = 100, weapon = 57, anim = \"long_attack\", hit_delay = adjust(\"d\", 43))", -1},
        {"MonsterAttack(fighter_class = \"elmer\", anim = \"a\", hit_delay = 1)", 2},
        {"MonsterAttack(fighter = 100, anim = \"a\", hit_delay = 1, react_delay = -1)", 5},
        {"MonsterAttack(fighter = 100, anim = \"a\", hit_delay = 1, vanish_delay = -1)", 5},
        {"MonsterAttack(fighter = 100, anim = \"a\", hit_delay = 1, damage_kind = Fire)", 7},
        {"MonsterAttack(fighter = 100, anim = a, hit_delay = 1)", 15},
        {"MonsterAttack(fighter = 100, anim = \"a\")", 2},
        {"MonsterAttack()", 2},
        {"MonsterAttack(100, anim = \"a\", hit_delay = 1)", 0},
        {"MonsterAttack(fighter = 100, anim = \"a\", hit_delay = 1, bogus = 1)", 1},
        {"MonsterAttack(fighter = 100, anim = \"a\", hit_delay = 1, strike_class = 3)", 15},
        {"HeroAttack(weapon_class = \"fist\", anim = \"a\", wait = 1)", 2},
        {"HeroAttack(weapon = 48, anim = \"a\")", 2},
        {"HeroAttack(weapon = 48, anim = \"a\", wait = 1.5)", 20},
        {"HeroAttack(weapon = \"fist\", hero = 24, anim = \"a\", wait = 1)", -1},
    });
}

TEST_F(AttackRows, MonsterAttackFieldsAndAmends) {
    auto codes = load({
        "MonsterAttack(fighter = 100, weapon = 57, anim = \"long_attack\", hit_delay = adjust(\"d1\", 43) + 5, "
        "damage_kind = fire, flash_delay = 7, effects_from = 12, effects_from_class = \"rocket\")",
        "MonsterAttack(fighter = 100, anim = \"short_attack\", hit_delay = 36)",
        "MonsterAttack(fighter = 100, weapon = 57, after_delay = 40)",  // amends the first row
        "MonsterAttack(fighter = 100, after_delay = 9)",                // amends (100, none)
        "MonsterAttack(fighter = 101)",  // takes a base: another fighter's row is no key match, so alone: 2
    });
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1, -1, 2}));
    // Five rows went in but two are stored: two were amends and the last was refused.
    auto rows = this->rows<MonsterAttackRow>();
    ASSERT_EQ(rows.size(), 2u);
    const MonsterAttackRow& rockets = rows[0];
    EXPECT_EQ(rockets.fighter.id, 100);
    EXPECT_EQ(rockets.weapon.id, 57);
    EXPECT_EQ(rockets.anim, "long_attack");
    EXPECT_EQ(rockets.hitDelay.first.name, "d1");
    // The 43 belongs to the adjust term, so only the + 5 ends up in the constant.
    EXPECT_EQ(rockets.hitDelay.constant, 5);
    // The 40 comes from the third row. That row left out anim and hit_delay, and both keep the
    // values of the row it amends.
    EXPECT_EQ(rockets.afterDelay.constant, 40);
    EXPECT_EQ(rockets.damageKind, 1);
    EXPECT_TRUE(rockets.hasFlashDelay);  // from the base with its value
    EXPECT_EQ(rockets.flashDelay.constant, 7);
    // The companion sets the name and keeps the id it found.
    EXPECT_EQ(rockets.effectsFrom.id, 12);
    EXPECT_EQ(rockets.effectsFrom.name, "rocket");
    // No weapon was given, which is stored as id 0. This makes (100, none) a key of its own beside
    // (100, 57).
    EXPECT_EQ(rows[1].weapon.id, 0);
    EXPECT_EQ(rows[1].anim, "short_attack");
    EXPECT_EQ(rows[1].afterDelay.constant, 9);
    EXPECT_FALSE(rows[1].hasFlashDelay);
}

TEST_F(AttackRows, RowWithoutRequiredFieldsNeedsAnEarlierRowOfItsKey) {
    EXPECT_EQ(codeAlone("MonsterAttack(fighter = 100, second_delay = 3)"), 2);
    // Emptied so that the rows loaded next can amend only each other.
    builder.clear();
    auto codes = load({"MonsterAttack(fighter = 100, anim = \"a\", hit_delay = 36)",
                       "MonsterAttack(fighter = 100, second_delay = 3)",
                       "MonsterAttack(fighter = 100, weapon = 57, second_delay = 3)",
                       "MonsterAttack(fighter = 100, weapon = 57, anim = \"b\", hit_delay = 1)"});
    // The third row is refused because nothing with the key (100, 57) exists yet. The fourth has
    // the required fields and starts that key.
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, 2, -1}));
    auto rows = this->rows<MonsterAttackRow>();
    ASSERT_EQ(rows.size(), 2u);  // (100, 57) does not amend (100, none)
    EXPECT_EQ(rows[0].anim, "a");
    EXPECT_EQ(rows[0].hitDelay.constant, 36);
    EXPECT_EQ(rows[0].secondDelay.constant, 3);
    EXPECT_EQ(rows[1].anim, "b");
    // A refused row leaves nothing behind: its second_delay = 3 does not reach the row that is
    // accepted later under the same key.
    EXPECT_EQ(rows[1].secondDelay.constant, 0);
}

TEST_F(AttackRows, HeroAttackPreSurvivesAnAmend) {
    auto codes = load({"HeroAttack(weapon = 1029, anim = \"attack_ionrifle\", wait = 31, pre = 35)",
                       "HeroAttack(weapon = 1029, wait = 40)", "HeroAttack(weapon = 1029, hero = 24, wait = 1)",
                       "HeroAttack(weapon = 1029, hero = 24, anim = \"x\", wait = 1)"});
    // The hero is part of the key. The third row therefore can't amend the one without a hero, and
    // fails for lack of an anim.
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, 2, -1}));
    auto rows = this->rows<HeroAttackRow>();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].hasPre);
    EXPECT_EQ(rows[0].pre.constant, 35);
    EXPECT_EQ(rows[0].wait.constant, 40);
    EXPECT_EQ(rows[1].hero.id, 24);
    // The pre of 35 stays with the row for any hero and is not passed on to the row for hero 24.
    EXPECT_FALSE(rows[1].hasPre);
}

TEST(HeroAttackFallback, IsTheLastBuiltinRow) {
    const HeroAttackRow& fallback = fallbackHeroAttackRow();
    EXPECT_TRUE(fallback.weapon.empty() && fallback.hero.empty());
    // Addresses are compared, not contents, so the fallback has to be the table's own last row and
    // not an equal copy.
    EXPECT_EQ(&fallback, &builtinRows<HeroAttackRow>()[builtinRows<HeroAttackRow>().size() - 1]);
}

TEST_F(AttackRows, SettingRows) {
    // A setting needs a name, and it has to be a string. An rgba list passes with three numbers
    // and fails with four.
    expectCodes({
        {"Setting(int = 1)", 2},
        {"Setting()", 2},
        {"Setting(name = \"c\", rgba = [1, 2, 3, 4])", 8},
        {"Setting(name = c, int = 1)", 15},
        {"Setting(name = \"c\", weapon_class = 5)", 15},
        {"Setting(name = \"c\", alpha = 5)", 1},
        {"Setting(name = \"c\", rgba = [1, 2, 3])", -1},
    });
    builder.clear();
    // The key is the name, compared by case, plus the weapon's id and class. Only the second row
    // finds an earlier match, so five rows become four, and the first ends up with both an int and
    // a float.
    auto codes = load({"Setting(name = \"attack_ion_life\", int = 1)", "Setting(name = \"attack_ion_life\", float = 2.0)",
                       "Setting(name = \"attack_ion_life\", weapon = 5, int = 3)",
                       "Setting(name = \"ATTACK_ION_LIFE\", int = 4)",
                       "Setting(name = \"attack_ion_life\", weapon = 5, weapon_class = \"rifle\", int = 6)"});
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1, -1, -1}));
    auto rows = this->rows<SettingRow>();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].hasInt && rows[0].hasFloat);
    EXPECT_EQ(rows[0].intValue, 1);
    EXPECT_EQ(rows[0].floatValue, 2.0f);
    EXPECT_TRUE(rows[0].weapon.empty());
    EXPECT_EQ(rows[1].weapon.id, 5);
    EXPECT_EQ(rows[1].intValue, 3);  // (5, "rifle") is another key than 5
    EXPECT_EQ(rows[2].name, "ATTACK_ION_LIFE");
    EXPECT_EQ(rows[3].weapon.name, "rifle");
    EXPECT_EQ(rows[3].weapon.id, 5);
    // The names are equal, so it is the weapon alone that keeps these two keys apart.
    EXPECT_FALSE(rowKeyEqual(rows[0], rows[1]));
}

}  // namespace
}  // namespace halvren::rules
