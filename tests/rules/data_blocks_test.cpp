/*
 * Loads short project sources given as strings and checks what they leave behind: active rules,
 * kept sources, tunable values and logged warnings. Most tests go through load(), which resets the
 * rules, turns project mode on and hands the sources to loadDataBlocks; the test then reads the
 * outcome through activeRules(), projectSources(), tuningTable() or the printed rows. These are
 * reached through free functions and shared between tests, so the fixture resets program state
 * around each one. The RecordLiteral tests call the literal functions directly, and the ClassicIds
 * tests look at the numbers given to rows that state none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/program_state.h"
#include "rules/load/classic_ids.h"
#include "rules/load/data_blocks.h"
#include "rules/load/record_literal.h"
#include "rules/row_load.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/setting_row.h"
#include "rules/rows/value_row.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "rules/script_source.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// The reset on both sides lets a test start the same whatever ran before it, and keeps what it
// loaded from reaching tests that do not use this fixture.
class DataBlocks : public ::testing::Test {
protected:
    void SetUp() override { resetProgramState(); }
    void TearDown() override { resetProgramState(); }

    // Loads the sources as a project load does, after its rules reset.
    static void load(std::vector<ProjectSourceFile> sources) {
        // A test may call load() several times; without this reset, rows of the earlier call could
        // mix with the new ones.
        resetRules();
        setProjectMode(true);
        // ASSERT needs a void function, and a failure here leaves load() alone: the calling test
        // still runs its own checks afterwards.
        ASSERT_TRUE(loadDataBlocks(sources));
    }

    static std::string activeRowsText() {
        std::string out;
        EXPECT_TRUE(writeActiveRows(out));
        return out;
    }

    // Matches only at the start of a line, either the first line or one after a newline, so a
    // prefix found in the middle of another row does not count.
    static bool hasLine(const std::string& text, std::string_view prefix) {
        return text.find(std::string("\n").append(prefix)) != std::string::npos || text.starts_with(prefix);
    }
};

// The stray brace on the third line of bad.hvs fails the whole file, so the action and the Value
// before it are lost as well, while the files on both sides of it still load.
TEST_F(DataBlocks, AFileThatDoesNotParseIsToldOnceAndLeftOut) {
    LogCapture capture;
    load({{"good.hvs", "Value(name = crit_pm, value = 150);"},
          {"bad.hvs", "action open { label = \"x\"; }\nValue(name = rage_pm, value = 7);\n}"},
          {"also.hvs", "Value(name = stat_cap, value = 9);"}});
    const std::string rows = activeRowsText();
    EXPECT_NE(rows.find("crit_pm"), std::string::npos);
    EXPECT_NE(rows.find("stat_cap"), std::string::npos);
    EXPECT_EQ(rows.find("rage_pm"), std::string::npos);
    EXPECT_EQ(activeRules().view<ActionRow>().size(), 0u);
    // Comparing the whole log, not searching it, is what shows that the file is told of once and
    // that the other two give no warning.
    EXPECT_EQ(capture.text(), "warning: rules bad.hvs:3: expected a value\n");
    ASSERT_EQ(projectSources().size(), 2u);
    EXPECT_EQ(projectSources()[0].path, "good.hvs");
    EXPECT_EQ(projectSources()[1].path, "also.hvs");
}

// The load still succeeds when each file fails: it installs a new, empty set of rules, which the
// risen generation number shows.
TEST_F(DataBlocks, NoFileParsingInstallsEmptyRules) {
    const std::uint64_t before = rulesGeneration();
    load({{"a.hvs", "Value("}, {"b.hvs", "}"}});
    EXPECT_GT(rulesGeneration(), before);
    for (std::size_t i = 0; i < ruleSlotCount; ++i)
        EXPECT_EQ(activeRules().slots[i].count, 0u) << ruleKindName(static_cast<RuleSlot>(i));
    EXPECT_TRUE(projectSources().empty());
    // A kind that keeps one current row falls back to its built-in row.
    EXPECT_TRUE(activeRowsText().ends_with("\nCanvas(width = 640, height = 480)\n")) << activeRowsText();

    // A project with no files at all ends the same way as one whose files all fail.
    load({});
    EXPECT_EQ(activeRules().view<ValueRow>().size(), 0u);
    EXPECT_TRUE(projectSources().empty());
}

// Three sources of actions give two rows: the block puts open in the list, and the written row of
// the same name amends it in place, so open stays first with the label "written".
TEST_F(DataBlocks, AWrittenRowWinsOverABlockRowOfItsKey) {
    // The written row comes first in the file, yet blocks are dispatched first.
    load({{"a.hvs", "Action(name = \"open\", label = \"written\");\naction open { label = \"block\"; }"},
          {"b.hvs", "action shut { label = \"b\"; }"}});
    auto actions = activeRules().view<ActionRow>();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].name, "open");
    EXPECT_EQ(actions[0].label, "written");
    EXPECT_EQ(actions[1].name, "shut");
}

// The module is left out of the name: the row is called sign, not town::sign, unlike a weapon's
// setting rows, which use weapons::pistol. The number 3 given for portrait ends up as the flag
// true.
TEST_F(DataBlocks, ASpeakerBlockBecomesASpeakerRowNamedByItsBareName) {
    load({{"people.hvs", "module town { speaker sign { portrait = 3; prefix = \"SGN\"; } }"}});
    EXPECT_TRUE(hasLine(activeRowsText(), "Speaker(name = \"sign\", prefix = \"SGN\", portrait = true)"))
        << activeRowsText();
}

// UiText, Examine and AreaExamine are passed over without a word, FxAs gets a warning that lists
// the fields to use instead, and NoSuchKind is an unknown table. None of them stops the Value row
// after them.
TEST_F(DataBlocks, RowsTheLoaderPassesOverOrDrops) {
    LogCapture capture;
    load({{"r.hvs",
           "UiText(name = \"a\", text = \"b\");\nExamine(x = 1);\nAreaExamine(x = 1);\nFxAs(weapon = 1);\n"
           "NoSuchKind(x = 1);\nValue(name = crit_pm, value = 150);"}});
    EXPECT_EQ(capture.text(),
              "warning: rules r.hvs:4: FxAs: no such row in Halvren (the weapon's effects_from, flash_from, "
              "launch_from, hit_from, hit_sound)\n"
              "warning: rules r.hvs:5: NoSuchKind: unknown table\n");
    EXPECT_EQ(activeRules().view<ValueRow>().size(), 1u);
}

TEST_F(DataBlocks, ABlockRowThatFailsNamesTheBlock) {
    LogCapture capture;
    load({{"m.hvs", "\n\naction open { label = 5; }"}});
    EXPECT_NE(capture.text().find("warning: rules m.hvs:3: action open: Action: "), std::string::npos)
        << capture.text();
    EXPECT_EQ(activeRules().view<ActionRow>().size(), 0u);
}

// Field names are matched by case: Miss is reported as unknown, while miss before it and counter
// after it still take effect. A top-level literal reaches the tuning table under the tunable's own
// name, such as cfcMiss for miss; a weapon's literal must not, since its values hold for that
// weapon only.
TEST_F(DataBlocks, TopLevelLiteralsSetTunablesAndWeaponLiteralsDoNot) {
    LogCapture capture;
    load({{"look.hvs", "PopupColors(miss = [255, 0, 0], Miss = [1, 2, 3], counter = [0, 0, 9]);"},
          {"weapons.hvs", "module weapons { weapon pistol { fx_range = Flame(color = [255, 160, 0], range = 200); } }"}});
    EXPECT_EQ(capture.text(), "warning: rules: PopupColors has no field Miss\n");
    const config::TunableValue* miss = config::tuningTable().find("cfcMiss");
    ASSERT_NE(miss, nullptr);
    EXPECT_EQ(miss->kind, config::TunableKind::color);
    EXPECT_EQ(miss->asColor().red, 255);
    EXPECT_NE(config::tuningTable().find("cfcCounter"), nullptr);
    EXPECT_EQ(config::tuningTable().find("attack_flame_col"), nullptr);
    EXPECT_EQ(config::tuningTable().find("attack_flame_range"), nullptr);

    auto settings = activeRules().view<SettingRow>();
    int weaponRows = 0;
    for (const SettingRow& row : settings) {
        // Only rows tied to the pistol are counted. Each must be one of the two expected names,
        // and the count of 2 below shows that neither is absent.
        if (row.weapon.name != "weapons::pistol") continue;
        ++weaponRows;
        if (row.name == "attack_flame_col") EXPECT_TRUE(row.hasColor);
        else EXPECT_EQ(row.name, "attack_flame_range");
    }
    EXPECT_EQ(weaponRows, 2);
}

// One bad value costs only its own field: the text given for height is refused with a warning, yet
// step1 in the same literal is set.
TEST_F(DataBlocks, ALiteralOfTheWrongValueFormFailsItsSettingRow) {
    LogCapture capture;
    load({{"look.hvs", "\nPopupText(height = \"tall\", step1 = 0.5);"}});
    EXPECT_NE(capture.text().find("warning: rules look.hvs:2: PopupText: "), std::string::npos) << capture.text();
    const config::TunableValue* step = config::tuningTable().find("teff_m1_step");
    ASSERT_NE(step, nullptr);
    // 0.5 has an exact binary form, so comparing floats for equality holds here.
    EXPECT_EQ(step->asFloat(), 0.5f);
    EXPECT_EQ(config::tuningTable().find("teff_height"), nullptr);
}

// The pistol gives class gun a recharge of 2 and the rifle then gives it 3, so the rifle is warned
// about and its value stays. The row keeps the place of the first block that used the key, hence
// gun before other.
TEST_F(DataBlocks, BlocksSharingAClassKeyAreToldWhenTheirRowsDiffer) {
    LogCapture capture;
    load({{"a.hvs", "module weapons {\n weapon pistol { class = \"gun\"; class_rules = WeaponClass(recharge = 2); }\n}"},
          {"b.hvs", "\n\nweapon rifle { class = \"gun\"; class_rules = WeaponClass(recharge = 3); }\n"
                    "weapon carbine { class = \"gun\"; class_rules = WeaponClass(recharge = 3); }\n"
                    "weapon other { class = \"other\"; class_rules = WeaponClass(recharge = 1); }"}});
    // The carbine's row prints as the rifle's: no second warning.
    EXPECT_EQ(capture.text(), "warning: rules b.hvs:3: weapon rifle: class_rules differs from another block's of its "
                              "class (the later one is in force)\n");
    auto classes = activeRules().view<WeaponClassRow>();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].name, "gun");
    EXPECT_EQ(classes[0].recharge, 3);
    EXPECT_EQ(classes[1].name, "other");
}

// The second load must not see anything left by the first, such as rows, numbering or order. The
// sources mix blocks, class rules, literals and written rows so that each path is run twice.
TEST_F(DataBlocks, TheSameSourcesGiveTheSameRows) {
    const std::vector<ProjectSourceFile> sources = {
        {"a.hvs", "module weapons { weapon pistol { class = \"gun\"; class_rules = WeaponClass(recharge = 2); "
                  "fx_a = Flame(range = 5); } }\nPopupColors(miss = [1, 2, 3]);\nAction(name = \"x\");"},
        {"b.hvs", "action open { label = \"o\"; }\nspeaker sign { portrait = 1; }\nValue(name = crit_pm, value = 3);"},
    };
    load(sources);
    const std::string first = activeRowsText();
    load(sources);
    EXPECT_EQ(activeRowsText(), first);
    // Guards against two equal but empty texts passing the comparison.
    EXPECT_NE(first.find("Action(name = \"open\""), std::string::npos);
}

// Works on the pending rows before they are dispatched, so it shows the exact script text a
// literal turns into. An empty weapon name leaves the weapon field out of the rows.
TEST(RecordLiteral, EachFieldBecomesOneSettingRowInFieldOrder) {
    struct Case {
        const char* literal;
        const char* weapon;
        std::vector<std::string> rows;
    };
    // The field, not the way the number is written, decides the value form: volume_start = 300
    // becomes a float, but range = 200 an int. A field that is unknown or in the wrong case gives
    // no row, and those after it are still read; the call succeeds even when no row results.
    const Case cases[] = {
        {"PopupColors(miss = [255, 0, 0])", "", {"Setting(name = \"cfcMiss\", rgba = [255, 0, 0])"}},
        {"Sound(volume_start = 300, pan_factor = 0.001)", "",
         {"Setting(name = \"sound_volume_start\", float = 300)", "Setting(name = \"sound_pan_factor\", float = 0.001)"}},
        {"Flame(color = [255, 160, 0], range = 200)", "weapons::pistol",
         {"Setting(name = \"attack_flame_col\", weapon = ~w\"weapons::pistol\", rgba = [255, 160, 0])",
          "Setting(name = \"attack_flame_range\", weapon = ~w\"weapons::pistol\", int = 200)"}},
        {"Cinema(bar_height = 40)", "", {"Setting(name = \"gui_panorama_height\", int = 40)"}},
        {"Grenade(angle = 1.5)", "", {"Setting(name = \"attack_grenade_angle\", float = 1.5)"}},
        {"Sound(Volume_start = 300)", "", {}},
        {"Sound()", "", {}},
        {"Sound(volume_start = 1, nope = 2, volume_falloff = 3)", "",
         {"Setting(name = \"sound_volume_start\", float = 1)", "Setting(name = \"sound_volume_falloff\", float = 3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        script::Arena arena;
        // New for each case, because rows are added to this list and those of an earlier case
        // would show up in the comparison.
        PendingRows rows;
        ASSERT_TRUE(applyRecordLiteral(arena, testing::parseRowCall(arena, c.literal), rows, c.weapon));
        std::vector<std::string> printed;
        for (const script::ExprNode* row : rows.calls) {
            std::string text;
            ASSERT_TRUE(formatScriptSource(text, *row));
            printed.push_back(text);
        }
        EXPECT_EQ(printed, c.rows);
    }
}

// A type can be allowed in more than one place, as Flame is in game blocks and in weapons. Setting
// is a row kind, not a literal type, although literals turn into Setting rows.
TEST(RecordLiteral, TypesArePlacedByTheirTable) {
    EXPECT_TRUE(isTopLevelLiteralType("PopupColors"));
    EXPECT_FALSE(isGameBlockLiteralType("PopupColors"));
    EXPECT_TRUE(isGameBlockLiteralType("Flame"));
    EXPECT_TRUE(isWeaponLiteralType("Flame"));
    EXPECT_FALSE(isWeaponLiteralType("Sound"));
    EXPECT_FALSE(isGameBlockLiteralType("sound"));
    EXPECT_FALSE(isTopLevelLiteralType("Setting"));
}

// Builds on DataBlocks for its load() and resets, and adds readers that list the numbers in row
// order.
class ClassicIds : public DataBlocks {
protected:
    static std::vector<std::int32_t> actionIds() {
        std::vector<std::int32_t> ids;
        for (const ActionRow& row : activeRules().view<ActionRow>()) ids.push_back(row.classicId);
        return ids;
    }
    // WeaponClass and Pattern are read together because they share numbers by name. The separator
    // is no id used in these tests, so a row that landed in the wrong kind would change the list.
    static std::vector<std::int32_t> classIds() {
        std::vector<std::int32_t> ids;
        for (const WeaponClassRow& row : activeRules().view<WeaponClassRow>()) ids.push_back(row.classicId);
        ids.push_back(-1000);  // between the two kinds
        for (const PatternRow& row : activeRules().view<PatternRow>()) ids.push_back(row.classicId);
        return ids;
    }
};

// Given numbers are looked at before new ones are handed out, so a row without a number can
// precede the row that sets the largest. Action counts by itself; WeaponClass and Pattern count
// together, and rows of one name, in whatever letter case, share a number.
TEST_F(ClassicIds, NewNumbersFollowTheLargestGivenOne) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> actions;
        std::vector<std::int32_t> classes;
    };
    // In the second case 12 is the largest given, so pistol gets 13 in both spellings and in both
    // kinds, and shotgun gets 14. Negative numbers are kept but do not lower the start: after -4
    // the next new number is 1.
    const Case cases[] = {
        {"Action(name = \"a\", classic_id = 5); Action(name = \"b\"); Action(name = \"c\", classic_id = 2); "
         "Action(name = \"d\");",
         {5, 6, 2, 7}, {-1000}},
        {"WeaponClass(name = \"pistol\"); WeaponClass(name = \"rifle\", classic_id = 12); "
         "WeaponClass(name = \"Pistol\"); Pattern(name = \"pistol\"); Pattern(name = \"shotgun\");",
         {}, {13, 12, 13, -1000, 13, 14}},
        {"WeaponClass(name = \"axe\"); Pattern(name = \"axe\", classic_id = 40);", {}, {40, -1000, 40}},
        {"Action(name = \"a\", classic_id = -4); Action(name = \"b\"); WeaponClass(name = \"w\", classic_id = -2); "
         "Pattern(name = \"p\");",
         {-4, 1}, {-2, -1000, 1}},
        // The first numbered row of a name gives its number.
        {"Pattern(name = \"k\", classic_id = 3); Pattern(name = \"K\", classic_id = 9); WeaponClass(name = \"k\"); "
         "Pattern(name = \"k2\"); WeaponClass(name = \"K2\");",
         {}, {3, 10, -1000, 3, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        load({{"ids.hvs", c.text}});
        EXPECT_EQ(actionIds(), c.actions);
        EXPECT_EQ(classIds(), c.classes);
    }
}

// Many names, so that the name table's probes run into each other: every
// Pattern takes the number of its WeaponClass, written in other letters.
TEST_F(ClassicIds, ManyNamesKeepTheirNumbersAcrossKinds) {
    // Large enough to fill the table well beyond a handful of names; 100 of them, each fifth,
    // state their number and 400 have to be given one.
    constexpr int kNames = 500;
    std::string text;
    std::vector<std::int32_t> expected;
    for (int i = 0; i < kNames; ++i) {
        text += "WeaponClass(name = \"arm" + std::to_string(i) + "\"";
        text += i % 5 == 0 ? ", classic_id = " + std::to_string(10000 + i) + ");" : ");";
    }
    // Reverse order, so that a Pattern cannot get the right number merely by its position.
    for (int i = kNames - 1; i >= 0; --i) text += "Pattern(name = \"ARM" + std::to_string(i) + "\");";
    text += "Pattern(name = \"fresh\");";
    // The largest given number: the last multiple of 5 below 500 is 495, which makes 10495. The
    // first unnumbered name, arm1, therefore gets 10496.
    std::int32_t next = 10000 + kNames - 5;
    std::vector<std::int32_t> classOf(kNames);
    for (int i = 0; i < kNames; ++i) classOf[i] = i % 5 == 0 ? 10000 + i : ++next;
    expected = classOf;
    expected.push_back(-1000);
    for (int i = kNames - 1; i >= 0; --i) expected.push_back(classOf[i]);
    // No WeaponClass is called fresh, so it takes the next new number. The 400 unnumbered names
    // used 10496 to 10895, which leaves 10896.
    expected.push_back(++next);
    load({{"ids.hvs", text}});
    EXPECT_EQ(classIds(), expected);
}

// One more than 2147483647 does not fit an int32, so b and q stay at 0 and each kind logs a
// warning. P needs no new number: it shares the name of p and takes its number even though none
// are left.
TEST_F(ClassicIds, ANumberPastTheLargestIntIsNotGiven) {
    LogCapture capture;
    load({{"ids.hvs", "Action(name = \"a\", classic_id = 2147483647); Action(name = \"b\");"
                      "Pattern(name = \"p\", classic_id = 2147483647); Pattern(name = \"q\"); Pattern(name = \"P\");"}});
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(actionIds(), (std::vector<std::int32_t>{2147483647, 0}));
    EXPECT_EQ(classIds(), (std::vector<std::int32_t>{-1000, 2147483647, 0, 2147483647}));
    EXPECT_NE(capture.text().find("warning: rules: Action: no classic id left"), std::string::npos);
    EXPECT_NE(capture.text().find("warning: rules: Pattern: no classic id left"), std::string::npos);
}

}  // namespace
}  // namespace halvren::rules
