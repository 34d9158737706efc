/*
 * Tests which effect row answers for a weapon and its shooter, or for a fighter and its weapon.
 * Rows come either from a project, loaded here from row calls in script text, or from the built-in
 * tables. The lookups take numeric ids, so names in rows are resolved through the current entity
 * table, and the first matching row wins. The results are compared as row indexes.
 */
#include "classic/fx_row_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/entity_table.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "support/row_calls.h"

namespace halvren::classic {
namespace {

// Rules, extra rows and the entity table are program-wide state, so whatever a test leaves
// installed would change the answers in the next one.
class FxRowLookupTest : public ::testing::Test {
protected:
    void SetUp() override { rules::resetRules(); }
    void TearDown() override {
        rules::resetRules();
        ASSERT_TRUE(installEntityTable({}).ok());
    }

    // A project load of these rows.
    void load(const char* rows) {
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            rules::RowError code = rules::RowError::notAValue;
            ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code))
                << rules::rowErrorText(code);
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        // The extra rows go in after installRules: a later install of rules would leave them a
        // generation behind, and the built-in rows would answer instead.
        rules::installExtraRows(rules::extraRulesBuilder());
    }
    static int weaponRow(std::int32_t weapon, std::int32_t shooter) {
        // The found row lies in the array that extraRows gives, so the pointer difference is its
        // index, counted from 0 in load order.
        const rules::WeaponFxRow* row = findWeaponFxRow(weapon, shooter);
        return row ? static_cast<int>(row - rules::extraRows<rules::WeaponFxRow>().rows) : -1;
    }
    static int fighterRow(std::int32_t fighter, std::int32_t weapon) {
        const rules::FighterFxRow* row = findFighterFxRow(fighter, weapon);
        return row ? static_cast<int>(row - rules::extraRows<rules::FighterFxRow>().rows) : -1;
    }
};

struct LookupCase {
    // Weapon and shooter for the weapon lookups, fighter and weapon for the fighter lookups.
    std::int32_t first, second;
    int row;  // -1: none
};

TEST_F(FxRowLookupTest, FirstMatchByResolvedNamesAndIds) {
    const EntityInstall entities[] = {{"Gun", 49, 2}, {"incubus", 7, 1}};
    ASSERT_TRUE(installEntityTable(entities).ok());
    load("WeaponFx(id = 1022, who = 26); WeaponFx(id = 1022); WeaponFx(id = \"gun\", who_class = \"INCUBUS\");"
         " WeaponFx(id = \"ghost\"); WeaponFx(id = \"gun\");"
         " FighterFx(fighter = 119, weapon = 1021); FighterFx(fighter = 119); FighterFx(fighter = \"incubus\","
         " weapon = \"ghost\");");
    // For 49/7 "gun" resolves to 49 and "INCUBUS" to 7, so row 2 matches; 49/8 passes it over and
    // reaches row 4, which names no shooter. "ghost" is in no entity table and stands at -1, so
    // row 3 answers for -1 but not for 0.
    const LookupCase weapons[] = {
        {1022, 26, 0}, {1022, 5, 1}, {49, 7, 2}, {49, 8, 4}, {-1, 3, 3}, {50, 1, -1}, {0, 0, -1},
    };
    for (const LookupCase& c : weapons) EXPECT_EQ(weaponRow(c.first, c.second), c.row) << c.first << "/" << c.second;
    const LookupCase fighters[] = {{119, 1021, 0}, {119, 5, 1}, {7, -1, 2}, {7, 5, -1}, {120, 1021, -1}};
    for (const LookupCase& c : fighters) EXPECT_EQ(fighterRow(c.first, c.second), c.row) << c.first << "/" << c.second;

    // A new entity table resolves the names afresh.
    const EntityInstall renamed[] = {{"gun", 50, 2}};
    ASSERT_TRUE(installEntityTable(renamed).ok());
    // Shooter 1 does not fit the who_class of row 2, so the search goes on to row 4. No entity has
    // id 49 any more.
    EXPECT_EQ(weaponRow(50, 1), 4);
    EXPECT_EQ(weaponRow(49, 1), -1);
}

TEST_F(FxRowLookupTest, ACurrentProjectWithoutRowsFindsNone) {
    load("FighterFx(fighter = 119);");
    // A current project shuts out the built-in rows even for a kind it has no rows of: 1022/26
    // would otherwise find built-in row 4.
    EXPECT_EQ(weaponRow(49, 0), -1);
    EXPECT_EQ(weaponRow(1022, 26), -1);
    EXPECT_EQ(fighterRow(119, 3), 0);
}

// Rules installed again without their extra rows leave the loaded rows a
// generation behind: the built-in rows answer once more.
TEST_F(FxRowLookupTest, RowsOfAnOlderRulesGenerationGiveWayToTheBuiltInRows) {
    load("WeaponFx(id = 777); WeaponFx(id = 49, who = 3);");
    EXPECT_EQ(weaponRow(777, 0), 0);
    EXPECT_EQ(weaponRow(49, 3), 1);
    ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
    EXPECT_EQ(weaponRow(777, 0), -1);
    EXPECT_EQ(weaponRow(49, 3), 0);  // the first built-in row
    EXPECT_EQ(rules::extraRows<rules::WeaponFxRow>().size(), 43u);
}

TEST_F(FxRowLookupTest, WithoutAProjectTheBuiltInRowsStand) {
    ASSERT_EQ(rules::extraRows<rules::WeaponFxRow>().size(), 43u);
    ASSERT_EQ(rules::extraRows<rules::FighterFxRow>().size(), 9u);
    // Rows for one shooter stand ahead of the general row: 1022 stops at row 4 for shooter 26 and
    // goes on to row 5 for the others. Among the fighters 131 has no general row, so with weapon 1
    // it finds nothing.
    const LookupCase weapons[] = {
        {1022, 26, 4}, {1022, 5, 5}, {1022, 0, 5}, {1029, 26, 12}, {1029, 1, 13},
        {49, 0, 0},    {1026, 3, 42}, {1040, 1, 41}, {777, 0, -1},
    };
    for (const LookupCase& c : weapons) EXPECT_EQ(weaponRow(c.first, c.second), c.row) << c.first << "/" << c.second;
    const LookupCase fighters[] = {{119, 1021, 0}, {119, 5, 1}, {131, 1063, 2}, {131, 1, -1}, {133, 7, 8}};
    for (const LookupCase& c : fighters) EXPECT_EQ(fighterRow(c.first, c.second), c.row) << c.first << "/" << c.second;

    // The shooter's own ion beam turns the other way.
    const rules::WeaponFxRow* own = findWeaponFxRow(1029, 26);
    const rules::WeaponFxRow* general = findWeaponFxRow(1029, 3);
    ASSERT_TRUE(own && general);
    ASSERT_EQ(own->pre.count, 1u);
    ASSERT_EQ(general->pre.count, 1u);
    EXPECT_FLOAT_EQ(own->pre[0].beam.b.turn, 0.4F);
    EXPECT_FLOAT_EQ(general->pre[0].beam.b.turn, -0.09F);
}

}  // namespace
}  // namespace halvren::classic
