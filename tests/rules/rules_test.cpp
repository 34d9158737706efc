/*
 * Checks the global rules record: how resets and installs change it, what the built-in one holds,
 * and how Setting rows refill the table of tunables. Records are either built by hand around a
 * vector of rows or parsed into the shared builder, then installed and read back through
 * activeRules() and ruleValue(). Rules and tunables are both process-wide, so the fixture clears
 * both around each test.
 */
#include "rules/rows/row_kind.h"
#include "rules/rules.h"

#include <gtest/gtest.h>

#include "app/config/tuning.h"
#include "rules/row_load.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/setting_row.h"
#include "rules/rows/value_row.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetRules();
        config::clearTunables();
    }
    void TearDown() override {
        resetRules();
        config::clearTunables();
    }
};

SettingRow setting(std::string_view name) {
    SettingRow row;
    row.name = name;
    return row;
}
// The flag goes with the value: a row with no flag set counts as empty, as setting("none") does
// below.
SettingRow intSetting(std::string_view name, std::int32_t v) {
    SettingRow row = setting(name);
    row.intValue = v;
    row.hasInt = true;
    return row;
}

// The slot points into the vector without copying it, so the rows must live as long as the
// returned record is read.
Rules withSettings(const std::vector<SettingRow>& rows) {
    Rules rules;
    rules.slots[static_cast<std::size_t>(RuleSlot::Setting)] = {rows.data(), rows.size()};
    return rules;
}

// A reset and an install each move the generation by exactly one, while setProjectMode() does not
// move it. Even an empty install makes another record active; a reset turns project mode off and
// brings back the built-in record itself.
TEST_F(RulesTest, GenerationMovesOnEveryResetAndInstall) {
    const std::uint64_t start = rulesGeneration();
    resetRules();
    EXPECT_EQ(rulesGeneration(), start + 1);
    setProjectMode(true);
    ASSERT_TRUE(installRules(Rules{}));
    EXPECT_EQ(rulesGeneration(), start + 2);
    EXPECT_TRUE(projectMode());
    EXPECT_EQ(&activeRules() == &builtinRules(), false);
    resetRules();
    EXPECT_EQ(rulesGeneration(), start + 3);
    EXPECT_FALSE(projectMode());
    EXPECT_EQ(&activeRules(), &builtinRules());
}

TEST_F(RulesTest, BuiltinRecordHoldsTheTwelveValues) {
    RowView<ValueRow> values = activeRules().view<ValueRow>();
    ASSERT_EQ(values.size(), 12u);
    // The built-in rows stand in key order, so row i holds key i.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(values[i].key), i);
    EXPECT_EQ(ruleValue(ValueKey::crit_pm, 0), 1200);
    EXPECT_EQ(ruleValue(ValueKey::lose_on_hero_death, 0), 1);
    EXPECT_TRUE(activeRules().view<SettingRow>().empty());
}

// A refill needs both project mode and at least one Setting row in the record. It then replaces
// the whole table, so a tunable set earlier is lost.
TEST_F(RulesTest, SettingRefill) {
    ASSERT_TRUE(config::setTunable("kept", config::TunableValue::ofInt(1)));

    // Without Setting rows the table is not touched.
    setProjectMode(true);
    ASSERT_TRUE(installRules(Rules{}));
    EXPECT_EQ(config::tunableInt("kept", 0), 1);

    // Int beats float beats colour; object rows and empty rows are skipped;
    // a later row of a name wins at the first one's place.
    SettingRow both = intSetting("both", 3);
    both.floatValue = 2.5f;
    both.hasFloat = true;
    SettingRow onlyFloat = setting("f");
    onlyFloat.floatValue = 0.5f;
    onlyFloat.hasFloat = true;
    SettingRow colour = setting("c");
    colour.color = {255, 160, 0};
    colour.hasColor = true;
    SettingRow weapon = intSetting("w", 9);
    weapon.weapon = {"pistol", 0};
    SettingRow weaponId = intSetting("wid", 9);
    weaponId.weapon = {{}, 57};
    // Seven rows leave three entries: the last "both" puts its 4 at index 0, f and c follow, and
    // the two weapon rows and the empty one drop out. Either a name or an id in weapon marks an
    // object row.
    std::vector<SettingRow> rows = {both,  onlyFloat, colour, weapon, weaponId, setting("none"), intSetting("both", 4)};
    ASSERT_TRUE(installRules(withSettings(rows)));
    const config::TuningTable& table = config::tuningTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.nameAt(0), "both");
    EXPECT_EQ(table.valueAt(0), config::TunableValue::ofInt(4));
    EXPECT_EQ(table.valueAt(1), config::TunableValue::ofFloat(0.5f));
    // Red is packed in the lowest byte: 255, 160, 0 are FF, A0 and 00, which gives 0x00A0FF.
    EXPECT_EQ(table.valueAt(2).payload, 0x00A0FFu);
    EXPECT_FALSE(config::lookupTunable("kept"));

    // Only object rows: the table is emptied all the same.
    ASSERT_TRUE(installRules(withSettings({weapon})));
    // table is a reference, so it shows the contents after this second install.
    EXPECT_EQ(table.size(), 0u);

    // Vardun's own data never refills.
    ASSERT_TRUE(config::setTunable("kept", config::TunableValue::ofInt(1)));
    setProjectMode(false);
    ASSERT_TRUE(installRules(withSettings(rows)));
    EXPECT_EQ(config::tunableInt("kept", 0), 1);
}

// Takes one row through the steps of a load: the source is kept, the row is parsed into the shared
// builder, and the record and the extra rows are installed. A single reset must undo all of it.
TEST_F(RulesTest, ResetFreesTheLoadAndForgetsTheStore) {
    setProjectMode(true);
    script::Arena& arena = rulesArena();
    auto kept = keepRulesSource("Value(name = crit_pm, value = 1500);\n");
    ASSERT_TRUE(kept);
    RowError code = RowError::notAValue;
    const ExprNode& call = testing::parseRowCall(arena, "Value(name = crit_pm, value = 1500)");
    ASSERT_TRUE(parseRuleRow(arena, rulesBuilder(), call, code));
    ASSERT_TRUE(installRules(rulesBuilder().record()));
    installExtraRows(extraRulesBuilder());
    EXPECT_EQ(ruleValue(ValueKey::crit_pm, 0), 1500);
    EXPECT_TRUE(extraStoreCurrent());

    resetRules();
    EXPECT_FALSE(extraStoreCurrent());
    EXPECT_EQ(ruleValue(ValueKey::crit_pm, 0), 1200);
    // The shared builder is emptied too; otherwise the next load would start with this row in it.
    EXPECT_EQ(rulesBuilder().lists[static_cast<std::size_t>(RuleSlot::Value)].count, 0u);
    // Compares the row pointers, not the contents: the view must be the built-in array itself.
    EXPECT_EQ(activeRules().view<ValueRow>().rows, builtinRows<ValueRow>().rows);
}

// Tunables are written in the order they were set, as name, type word and value. A whole float
// keeps its fraction, so 3.0 does not look like an int, and a colour is unpacked to red, green and
// blue.
TEST_F(RulesTest, TunablesAsText) {
    ASSERT_TRUE(config::setTunable("grid_mode", config::TunableValue::ofInt(2)));
    ASSERT_TRUE(config::setTunable("zoom_speed", config::TunableValue::ofFloat(0.5f)));
    ASSERT_TRUE(config::setTunable("gravity", config::TunableValue::ofFloat(3.0f)));
    ASSERT_TRUE(config::setTunable("attack_flame_col", config::TunableValue::ofColor({255, 160, 0})));
    std::string out;
    ASSERT_TRUE(writeTunables(out));
    EXPECT_EQ(out, "grid_mode int 2\nzoom_speed float 0.5\ngravity float 3.0\nattack_flame_col rgb 255 160 0\n");
}

}  // namespace
}  // namespace halvren::rules
