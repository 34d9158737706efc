/*
 * Checks how names become ids for weapon classes and entities, and the exact wording and level of
 * three block messages. The lookups read tables shared by the whole process, so each lookup test
 * installs its own rows, asks for names, then takes its rows out again. The message test reads the
 * log through a capture object and puts back the log level it changed.
 */
#include <gtest/gtest.h>

#include "base/log.h"
#include "classic/entity_table.h"
#include "core/blocks/block_apply.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"

namespace halvren::core {
namespace {

TEST(WeaponClassId, WeaponClassRowsThenPatternRows) {
    rules::WeaponClassRow classes[2];
    classes[0].name = "Pistol";
    classes[0].classicId = 3;
    classes[1].name = "pistol";
    classes[1].classicId = 4;
    rules::PatternRow patterns[2];
    patterns[0].name = "PISTOL";
    patterns[0].classicId = 9;
    patterns[1].name = "cone";
    patterns[1].classicId = 21;
    // Starts from the built-in record and replaces two slots, so the other slots keep their
    // built-in rows.
    rules::Rules record = rules::builtinRules();
    record.slots[static_cast<std::size_t>(rules::RuleSlot::WeaponClass)] = {classes, 2};
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Pattern)] = {patterns, 2};
    ASSERT_TRUE(rules::installRules(record));
    EXPECT_EQ(weaponClassId("pistol"), 3u);  // the first row, ignoring case
    // No weapon class row is called cone, so the search goes on to the pattern rows. The pattern
    // PISTOL with id 9 stays out of reach, since a class row answers first.
    EXPECT_EQ(weaponClassId("Cone"), 21u);
    EXPECT_EQ(weaponClassId("pisto"), std::nullopt);
    EXPECT_EQ(weaponClassId("pistols"), std::nullopt);
    rules::resetRules();
}

TEST(EntityClassicId, FindsTheInstalledEntityIgnoringCase) {
    const classic::EntityInstall entries[] = {{"c_nato", 105, 1}, {"C_Nato", 7, 1}, {"medkit", 300, 3}};
    ASSERT_TRUE(classic::installEntityTable(entries));
    EXPECT_EQ(entityClassicId("C_NATO"), 105u);
    EXPECT_EQ(entityClassicId("medkit"), 300u);
    EXPECT_EQ(entityClassicId("med"), std::nullopt);
    // An empty install replaces the earlier entries, which also leaves nothing behind for later
    // tests.
    ASSERT_TRUE(classic::installEntityTable({}));
    EXPECT_EQ(entityClassicId("c_nato"), std::nullopt);
}

TEST(BlockMessages, LinesAndLogLevel) {
    LogCapture capture;
    logNoRulesWeaponClass("gun", "class", "lazer");
    logNoRulesAction("guard", "action2", "dance");
    warnAtPosition("bad tile", "lab.hvs", 12);
    EXPECT_EQ(capture.text(),
              "error: gun: class: no rules WeaponClass lazer\n"
              "error: guard: action2: no rules Action dance\n"
              "warning: bad tile: lab.hvs:12\n");
    const LogLevel before = logLevel();
    setLogLevel(LogLevel::none);
    LogCapture quiet;
    logNoRulesAction("guard", "action", "x");
    // Restored before the check, so the level is back whatever the check finds.
    setLogLevel(before);
    EXPECT_EQ(quiet.text(), "");
}

}  // namespace
}  // namespace halvren::core
