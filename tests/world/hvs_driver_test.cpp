#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/run_program.h"
#include "support/script_project.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::string driverTool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "hvs";
}

std::string golden(const std::string& name) {
    auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/lab/golden/" + name);
    EXPECT_TRUE(text) << name;
    return text ? *text : std::string();
}

// The driver over the sample project; each case's output is kept under golden/.
TEST(HvsDriver, SampleProjectOutputsMatchTheGoldenFiles) {
    const std::string lab = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/lab";
    struct Case {
        std::vector<std::string> args;
        std::string name;
        int exitCode;
    };
    const Case cases[] = {
        {{"check", lab}, "check", 1},
        {{"run", lab, "lab::Sum", "1", "2", "3"}, "run_sum", 0},
        {{"run", lab, "lab::Spread", "3"}, "run_spread", 0},
        {{"run", lab, "lab::Scaled", "4"}, "run_record", 0},
        {{"run", lab, "lab::Describe", "3"}, "run_record_enum", 0},
        {{"run", lab, "lab::Sum", "1", "2.5", "\"x\""}, "run_fault", 1},
        {{"run", lab, "lab::Nope"}, "run_missing", 1},
        {{"run", lab, "lab::Sum", "pink"}, "run_bad_value", 1},
        // (10 - 3) * 4: Guard answers first, Rage gets its answer.
        {{"call", lab, "fighter", "characters::champion", "Fighter.OnHit", "nil", "nil", "10"}, "call_chain", 0},
        // brawler's archetype is grunt, whose Guard comes before its own Rage.
        {{"call", lab, "fighter", "characters::brawler", "Fighter.OnHit", "nil", "nil", "10"}, "call_import", 0},
        {{"call", lab, "fighter", "characters::grunt", "Toughness"}, "call_function", 0},
        {{"call", lab, "fighter", "characters::grunt", "Nope"}, "call_no_answer", 0},
        {{"call", lab, "fighter", "characters::nobody", "Toughness"}, "call_no_block", 1},
        // A scene makes no object: nothing to ask.
        {{"call", lab, "scene", "intro", "Toughness"}, "call_no_object", 1},
        // The checker's layouts reach the runtime: Tough's default body answers.
        {{"call", lab, "fighter", "characters::grunt", "Bonus"}, "call_default_body", 0},
        // host is Fighter, not Item; host is and .get of a project trait.
        {{"call", lab, "fighter", "characters::grunt", "Probe"}, "call_trait_tests", 0},
        // Spite is for Enemy: silent on a fighter without that role.
        {{"call", lab, "fighter", "characters::sneak", "Fighter.OnHit", "nil", "nil", "10"}, "call_role", 0},
        // import twin<hero>: the hero's values, and none of its components.
        {{"call", lab, "fighter", "characters::copycat", "Fighter.OnHit", "nil", "nil", "10"}, "call_import_kind", 0},
        {{"call", lab, "fighter", "characters::echo", "Toughness"}, "call_import_bare", 0},
        // Making the object faults: the fault is warned of with its place, and the object is made.
        {{"call", lab, "fighter", "characters::faulty", "Toughness"}, "call_make_fault", 0},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun run = testing::runProgram(driverTool(), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.stdoutText, golden(c.name + ".stdout")) << c.name;
        EXPECT_EQ(run.stderrText, golden(c.name + ".stderr")) << c.name;
    }
}

// A long chain of traits under many components checks in one pass; the work
// it takes is counted by the checker's own test of the same fixture.
TEST(HvsDriver, ChecksAChainOfTraitsUnderManyComponents) {
    testing::TempDir dir;
    testing::writeTraitChainProject(dir, 1000, 200);
    const testing::ProgramRun run = testing::runProgram(driverTool(), {"check", dir.path()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, "1 files, 0 left out\n");
    EXPECT_EQ(run.stderrText, "");
}

// A game's level that a mod joins, checked and made through the driver: a
// fault of the mod names the mod's file and leaves out only the mod's share.
TEST(HvsDriver, AModsShareOfAJoinedLevelIsCheckedAsTheModsFile) {
    struct Case {
        std::string mod;
        std::string checkErr;
        std::string extra;  // what the mod's own code answers
    };
    const Case cases[] = {
        {"module m {\n    level l {\n        eye_x = 2.0;\n        fn Extra() { return eye_x + fov; }\n    }\n}\n", "",
         "3.5\n"},
        // The mod's field is wrong: the mod goes, the game's level stays.
        {"module m {\n    level l {\n        eye_x = 2.0;\n        fov2 = 3;\n        fn Extra() { return eye_x; }\n    }\n}\n",
         "warning: mods/extra.hvs:4: level has no field fov2 (LinkError)\n", "no answer\n"},
        // The mod goes for a fault elsewhere: its code leaves the level too.
        {"module m {\n    fn Bad() { return nope(); }\n    level l {\n        fn Extra() { return 2; }\n    }\n}\n",
         "warning: mods/extra.hvs:2: unknown function nope (LinkError)\n", "no answer\n"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        dir.write("src/game.hvs",
                  "module m {\n    component Look for level { fn Fov() { return fov; } }\n"
                  "    level l {\n        fov = 1.5;\n        attach Look();\n    }\n}\n");
        dir.write("src/mods/extra.hvs", c.mod);
        const bool clean = c.checkErr.empty();
        const testing::ProgramRun check = testing::runProgram(driverTool(), {"check", dir.path()});
        EXPECT_EQ(check.exitCode, clean ? 0 : 1) << c.mod;
        EXPECT_EQ(check.stdoutText, clean ? "2 files, 0 left out\n" : "2 files, 1 left out\n") << c.mod;
        EXPECT_EQ(check.stderrText, c.checkErr) << c.mod;
        // The level start makes the level from what is left.
        const testing::ProgramRun fov = testing::runProgram(driverTool(), {"call", dir.path(), "level", "m::l", "Fov"});
        EXPECT_EQ(fov.exitCode, 0) << c.mod << fov.stderrText;
        EXPECT_EQ(fov.stdoutText, "1.5\n") << c.mod;
        const testing::ProgramRun extra = testing::runProgram(driverTool(), {"call", dir.path(), "level", "m::l", "Extra"});
        EXPECT_EQ(extra.exitCode, 0) << c.mod << extra.stderrText;
        EXPECT_EQ(extra.stdoutText, c.extra) << c.mod;
        EXPECT_EQ(extra.stderrText, c.checkErr) << c.mod;
    }
}

TEST(HvsDriver, WrongUseGivesTheUsage) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"check"}, {"frob", "x"}, {"run", "x"}, {"call", "x", "fighter", "b"}}) {
        const testing::ProgramRun run = testing::runProgram(driverTool(), args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.stderrText.rfind("usage: hvs parse <project>\n", 0), 0u) << run.stderrText;
    }
}

}  // namespace
}  // namespace halvren
