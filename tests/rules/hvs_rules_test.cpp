/*
 * Runs the hvs_rules program as a separate process and compares its exit code, standard output and
 * standard error with expected text. The cases cover rule files given by path, and the --builtin,
 * --print and --project modes. Scripts are written to a temporary directory, and the expected
 * warnings are built from the same paths. The built-in rows are counted by kind and sampled as
 * whole lines, so a change to the built-in data or to the print format may have to be carried over
 * here.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/game_folder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Swaps the file name of HALVREN_BINARY for hvs_rules, so the two programs have to lie in one
// directory: /build/halvren gives /build/hvs_rules. Without a slash find_last_of returns npos,
// npos + 1 wraps to 0, and the bare name is left.
std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "hvs_rules";
}

TEST(HvsRules, LoadsDispatchesAndPrints) {
    testing::TempDir dir;
    dir.write("v.hvs",
              "Value(name = crit_pm, value = 1500);\n"
              "Value(name = CRIT_PM, value = 1);\n"
              "module m {\n"
              "  Value(name = rage_pm);\n"
              "  Value(name = \"rage_pm\", value = 2500);\n"
              "}\n"
              "Canvas(width = 0);\n"
              "Value(name = rage_pm);\n");
    // A file that doesn't parse costs a warning, not the run: the exit code stays 0 and the rows
    // of v.hvs are still printed.
    dir.write("broken.hvs", "Value(name = ;\n");
    auto run = testing::runProgram(tool(), {dir.file("v.hvs"), dir.file("broken.hvs")});
    EXPECT_EQ(run.exitCode, 0);
    // The rules' rows, then the extra kinds' current rows (here the built-in ones).
    EXPECT_EQ(run.stdoutText.substr(0, 72),
              "Value(value = 1500, name = crit_pm)\n"
              "Value(value = 2500, name = rage_pm)\n");
    EXPECT_TRUE(run.stdoutText.ends_with("\nCanvas(width = 640, height = 480)\n")) << run.stdoutText;
    const std::string v = dir.file("v.hvs");
    // Every file is parsed before the rows are read; the file's top level
    // comes before its nested modules.
    EXPECT_EQ(run.stderrText, "warning: rules " + dir.file("broken.hvs") + ":1: expected a value\n" +
                                  "warning: rules " + v + ":2: Value: unknown name\n" +
                                  "warning: rules " + v + ":7: Canvas: number out of range\n" +
                                  "warning: rules " + v + ":8: Value: a field without a default is missing\n" +
                                  "warning: rules " + v + ":4: Value: a field without a default is missing\n");

    auto builtin = testing::runProgram(tool(), {"--builtin"});
    EXPECT_EQ(builtin.exitCode, 0);
    // Value rows follow the kinds of the earlier slots.
    EXPECT_NE(builtin.stdoutText.find("\nValue(value = 1800, name = idle_ticks)\nValue(value = 6, name = party_max)\n"),
              std::string::npos);
    EXPECT_NE(builtin.stdoutText.find("Value(value = 1, name = lose_on_hero_death)\n"), std::string::npos);

    // --print shows rows as written, without checking them or filling in values: the rows refused
    // above appear, the fields keep their written order and the quotes stay. The module's rows
    // still come after the top level.
    auto printed = testing::runProgram(tool(), {"--print", dir.file("v.hvs")});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.stdoutText,
              "Value(name = crit_pm, value = 1500)\n"
              "Value(name = CRIT_PM, value = 1)\n"
              "Canvas(width = 0)\n"
              "Value(name = rage_pm)\n"
              "Value(name = rage_pm)\n"
              "Value(name = \"rage_pm\", value = 2500)\n");

    // Running with no arguments gives 2 and a file that isn't there gives 1, unlike the broken
    // file above, which still gives 0.
    EXPECT_EQ(testing::runProgram(tool(), {}).exitCode, 2);
    EXPECT_EQ(testing::runProgram(tool(), {dir.file("missing.hvs")}).exitCode, 1);
}

}  // namespace
TEST(HvsRules, BuiltinRowsOfEveryKind) {
    auto run = testing::runProgram(tool(), {"--builtin"});
    ASSERT_EQ(run.exitCode, 0);
    std::map<std::string, int> counts;
    std::set<std::string> lines;
    std::size_t start = 0;
    // Each output line has to end in a newline: start moves to the character after it, and the
    // loop ends when that equals the size.
    while (start < run.stdoutText.size()) {
        std::size_t end = run.stdoutText.find('\n', start);
        std::string line = run.stdoutText.substr(start, end - start);
        // The kind is the text before the first parenthesis. A line without one is counted whole,
        // so stray output turns up as an unknown kind in the comparison.
        counts[line.substr(0, line.find('('))] += 1;
        // A set keeps one copy of equal lines, which is why the counting is done apart from it.
        lines.insert(line);
        start = end + 1;
    }
    // The maps are compared whole, so a new kind, a lost kind or a different number of rows fails.
    // Adding a built-in Pattern row, for example, means raising 71 to 72.
    const std::map<std::string, int> expected = {
        {"MonsterAttack", 52}, {"HeroAttack", 45},  {"WdelayHero", 2},    {"Resist", 35},      {"KillIcon", 39},
        {"Glow", 1},           {"SkillIcon", 29},   {"WeaponSound", 15},  {"WeaponClass", 38}, {"WeaponFlags", 9},
        {"Pattern", 71},       {"Medicine", 5},     {"HealBonus", 1},     {"Action", 18},      {"ExpLevel", 20},
        {"IdleChatter", 3},    {"HiddenWeapons", 2}, {"Value", 12},       {"AiProfile", 15},   {"Campaign", 1},
        // the extra kinds
        {"Abilities", 16},     {"AiScoring", 11},   {"Canvas", 1},        {"Device", 4},       {"DistrictMusic", 2},
        {"ExeAnims", 1},       {"ExeMusic", 1},     {"ExeVideo", 7},      {"FighterStrike", 1}, {"GridFloor", 1},
        {"HoldPoints", 1},     {"MainMenu", 1},     {"MidDialog", 2},     {"PanelPlace", 15},  {"PostChain", 1},
        {"RepeatTrim", 1},     {"Speaker", 2},      {"StateEffect", 6},   {"Transform", 1},    {"UiAssets", 1},
        {"UiEffects", 1},      {"UiSounds", 1},     {"Windows", 1},       {"WeaponFx", 43},    {"FighterFx", 9},
    };
    EXPECT_EQ(counts, expected);
    // Samples compared as complete lines, including field order, empty fields and number format,
    // such as size = 46.0. The grenade row lists all 49 pairs from -3,-3 to 3,3. The four
    // backslashes in the WeaponSound literal are two in the printed line. Value has no sample
    // here; the first test looks for its rows.
    const char* spots[] = {
        "MonsterAttack(fighter = 110, weapon = 1004, anim = \"ladder_start\", hit_delay = "
        "adjust(\"attack_smokerider_shot2_delay\", 0) + adjust(\"attack_smokerider_shot3_delay\", 20), after_delay = 30, "
        "second_delay = 0, linked_anim = \"long_attack\", attack_zone = \"\", sound = \"\", effects_from = 0, "
        "hit_from = 0, launch_from = 0, strike = 0, flash_from = 0, react_delay = 0, drop_delay = 0, lift_delay = 0, "
        "vanish_delay = 0, max_damage = 0, damage_kind = none, recharge_turns = 0, range = 0, give = false, gas = false)",
        "HeroAttack(weapon = 48, hero = 0, anim = \"attack_boxing\", wait = adjust(\"attack_fist_hit_delay\", 50), "
        "extra = -adjust(\"wdelay_fist\", 12), then = \"\", after = 0, until_end = false)",
        "WdelayHero(hero = 29)",
        "Resist(fighter = 110, armor = -2, resist = [fire, electricity, attract, energy, freeze, gas, flammable])",
        "KillIcon(fighter = 142, icon = \"Oskele\")",
        "Glow(fighter = 138, effect = \"poswiata\", links = \"t1 t2 t3 t4 t5 t6\", size = 46.0, rgb = [0.5, 0.4, 1.0])",
        "SkillIcon(weapon = 1021, icon = \"MedusaLong\")",
        "WeaponSound(weapon = 1037, sound = \"weapons\\\\energy_blaster\")",
        "WeaponClass(name = \"stinger_long\", effects = [], classic_id = 1005, recharge = 0, rolls_to_hit = false, "
        "effect = sleep, ignites_soaked = false, kind = sleep_ball)",
        "WeaponFlags(weapon = 45, no_counter = true, shock = false, sparks = false, silent_frames = true)",
        "Pattern(name = \"grenade\", rays = \"-3,-3,s,0,100 -3,-2,s,0,100 -3,-1,s,0,100 -3,0,s,0,100 -3,1,s,0,100 "
        "-3,2,s,0,100 -3,3,s,0,100 -2,-3,s,0,100 -2,-2,s,0,100 -2,-1,s,0,100 -2,0,s,0,100 -2,1,s,0,100 -2,2,s,0,100 "
        "-2,3,s,0,100 -1,-3,s,0,100 -1,-2,s,0,100 -1,-1,s,0,100 -1,0,s,0,100 -1,1,s,0,100 -1,2,s,0,100 -1,3,s,0,100 "
        "0,-3,s,0,100 0,-2,s,0,100 0,-1,s,0,100 0,0,s,0,100 0,1,s,0,100 0,2,s,0,100 0,3,s,0,100 1,-3,s,0,100 "
        "1,-2,s,0,100 1,-1,s,0,100 1,0,s,0,100 1,1,s,0,100 1,2,s,0,100 1,3,s,0,100 2,-3,s,0,100 2,-2,s,0,100 "
        "2,-1,s,0,100 2,0,s,0,100 2,1,s,0,100 2,2,s,0,100 2,3,s,0,100 3,-3,s,0,100 3,-2,s,0,100 3,-1,s,0,100 "
        "3,0,s,0,100 3,1,s,0,100 3,2,s,0,100 3,3,s,0,100\", effects = \"-1,-1 0,-1 1,-1 -1,0 0,0 1,0 -1,1 0,1 1,1\", "
        "classic_id = 11, wide = false)",
        "Pattern(name = \"judge\", rays = \"1,0,s,0,100 -1,0,s,0,100 0,1,s,0,100 0,-1,s,0,100\", effects = \"0,0\", "
        "classic_id = 1014, wide = true)",
        "Medicine(item = 1049, random = [1045, 1047, 1044, 1043], kind = heal)",
        "HealBonus(healer = 24, pct = 15, hit = 0, damage = 0, walk = 0)",
        "Action(name = \"Explore\", label = \"\", classic_id = 7, text = 0, kind = explore, auto_open = true, "
        "on_exit = false, walk_click = false)",
        "ExpLevel(level = 9, exp = 8745)",
        "IdleChatter(hero = 21, dialog = \"idle_bx_01.dlg\", anim = \"medicine\")",
        "HiddenWeapons(hero = 24, weapons = [34, 1022, 1024, 1025, 1026, 1037, 1028, 1029])",
        "AiProfile(fighter = 0, class_name = \"\", generic_ai = \"sleep_hunter\", profile = \"\", scoring = \"guard\", "
        "class = 14, damage_bonus = 0, ally_penalty = 10, lock = 100, monitor = 1, decoy_pull = 2000, decoys = false, "
        "step_away = false, threat = false)",
        "Campaign(level = \"01_port\", leader = \"Kestrov\", party = \"\", panel_first = \"Kestrov Belqa Varoune\", "
        "area = \"\", scene = \"\", intro = \"introkon.avi\", startup = \"logo1.avi quorvane.avi brelkin.avi logo.avi "
        "presents.avi intro.avi\", menu_logo = \"vardun.3df\", menu_music = \"menu\", credits_music = \"credits\", "
        "credits = \"credits.inf\", credits_video = \"\", point = 0)",
    };
    for (const char* spot : spots) EXPECT_TRUE(lines.count(spot)) << spot;
}

TEST(HvsRules, ProjectPrintsItsRowsAndBattles) {
    testing::TempDir dir;
    testing::writeVardunFolder(dir.file("vardun"));
    testing::writeProjectFolder(dir.file("quest"), "format = hvs\n");
    dir.write("quest/src/battles.hvs", "battle b1 { }\nValue(name = crit_pm, value = 150);\n");
    dir.write("quest/src/locations/town/main.hvs", "level::Load(\"B1\")\n");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = dir.file("vardun");
    auto run = testing::runProgram(tool(), {"--project", dir.file("quest")}, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stdoutText.find("Value(value = 150, name = crit_pm)\n"), std::string::npos) << run.stdoutText;
    // The script declares b1 and the level loads B1; the line printed has the spelling of the load
    // call, followed by the folder under locations that holds the call.
    EXPECT_TRUE(run.stdoutText.ends_with("\nbattle B1 town\n")) << run.stdoutText;

    // Without a game folder anywhere the start fails by name.
    options.env["HALVREN_GAME"] = std::nullopt;
    auto failed = testing::runProgram(tool(), {"--project", dir.file("quest")}, options);
    EXPECT_EQ(failed.exitCode, 1);
    // The start fails before a row is printed, so a caller sees no partial output.
    EXPECT_EQ(failed.stdoutText, "");
    EXPECT_TRUE(failed.stderrText.ends_with("error: NoGame\n")) << failed.stderrText;
}


// Each file alone, beside the output of an empty file: what it adds to the
// rows and tunables printed, and its warnings.
TEST(HvsRules, FilesAreReadAsAProjectStartReadsThem) {
    testing::TempDir dir;
    dir.write("empty.hvs", "");
    auto baseline = testing::runProgram(tool(), {dir.file("empty.hvs")});
    ASSERT_EQ(baseline.exitCode, 0) << baseline.stderrText;
    struct Case {
        const char* text;
        const char* added;  // a line the output gains; null: the output is the baseline's
        const char* warning;
    };
    const Case cases[] = {
        {"PopupColors(miss = [255, 0, 0]);\n", "cfcMiss rgb 255 0 0\n", ""},
        // The UI's texts are read by the UI, not as rule rows.
        {"UiText(name = \"a\", text = \"b\");\n", nullptr, ""},
        {"\nFxAs(weapon = 1, as = 2);\n", nullptr,
         ":2: FxAs: no such row in Halvren (the weapon's effects_from, flash_from, launch_from, hit_from, "
         "hit_sound)\n"},
        {"Action(name = \"a\", classic_id = 7);\nAction(name = \"b\");\n",
         "Action(name = \"b\", label = \"\", classic_id = 8, ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.write("rows.hvs", c.text);
        auto run = testing::runProgram(tool(), {dir.file("rows.hvs")});
        EXPECT_EQ(run.exitCode, 0);
        if (c.added) {
            EXPECT_NE(run.stdoutText.find(c.added), std::string::npos) << run.stdoutText;
        } else {
            EXPECT_EQ(run.stdoutText, baseline.stdoutText);
        }
        // An empty warning means standard error must be empty as well; otherwise the entry is the
        // part after the path, starting with the line number.
        const std::string warning = *c.warning ? "warning: rules " + dir.file("rows.hvs") + c.warning : "";
        EXPECT_EQ(run.stderrText, warning);
    }
}

}  // namespace halvren
