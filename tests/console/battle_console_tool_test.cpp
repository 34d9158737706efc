// The console's battle commands through world_tool's console step: the
// lines the runner prints, the battle log and what changed in the World,
// compared whole, and the same again on a second run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/output_lines.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::linesWithPrefix;

using testing::expectWorldToolGolden;

// The sample game with fighter classes of its mods folder: a base file the
// generated classes include, a grunt without weapons, an archer whose list
// names three weapons (one missing), an ogre of four tiles and a snippet.
void writeSpawnClasses(testing::TempDir& dir) {
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"), std::filesystem::copy_options::recursive);
    dir.write("mods/sample/Fighter.s",
              "int hp;\nint max_hp;\nint walk_range;\nstring weapons;\nint footprint_tiles;\nint inits;\nfloat accuracy;\nfloat luck;\n"
              "float x;\nfloat y;\nfloat z;\nfloat angle;\n");
    dir.write("mods/sample/grunt.ftr", "#include Fighter.s\nfunction init() { hp = 5; walk_range = 3; inits = inits + 1; }\n");
    dir.write("mods/sample/archer.ftr",
              "#include Fighter.s\n"
              "function init() { hp = 6; walk_range = 2; accuracy = 100.0; weapons = \"cw_bow.wpn, cw_knife.wpn;\tmissing.wpn cw_axe.wpn\"; }\n");
    dir.write("mods/sample/ogre.ftr", "#include Fighter.s\nfunction init() { hp = 30; footprint_tiles = 4; }\n");
    dir.write("mods/sample/imp.ss", "hp = 2;\nwalk_range = 5;\n");
    const std::string weapon = "string owner;\nint place;\nint class;\nint inits;\n"
                               "function class_init() { inits = inits + 1; }\nfunction init() { class = 3; }\n";
    for (const char* name : {"cw_bow.wpn", "cw_axe.wpn", "cw_club.wpn"}) dir.write(std::string("mods/sample/") + name, weapon);
    // The weapon attack makes: strong enough to fell a grunt.
    dir.write("mods/sample/cw_stick.s", "string owner;\nint place;\nint class;\nint max_damage;\nint classic_id;\n"
                                        "function init() { class = 1; max_damage = 50; classic_id = 89; }\n");
    // A weapon whose place is a float: the copy keeps the kind.
    dir.write("mods/sample/cw_knife.wpn", "string owner;\nfloat place;\nint class;\n");
}

std::vector<std::string> spawnSteps() {
    return {"world sample",
            "seed 5",
            "object nato actor hp=30 max_hp=30 walk_range=4",
            "party nato",
            "make grunt.ftr",
            "make cw_club.wpn",
            "startup grunt",
            "grid 8 6",
            "fighter nato hero 0 5",
            "fighter grunt enemy 1 1",
            "hand grunt cw_club",
            "console spawn grunt.ftr 1 1",
            "console spawn grunt.ftr -1 2",
            "console spawn grunt.ftr 2 1",
            "console spawn Grunt.ftr 2 2",
            "console spawn archer.ftr 3 3",
            "console spawn imp 5 1",
            "console spawn imp 5 2",
            "console spawn ogre.ftr 6 4",
            "console spawn ogre.ftr 7 0",
            "console spawn missing 4 4",
            "console spawn nothing.ftr 4 4",
            "console spawn ../grunt.ftr 4 4",
            "console fighters",
            "console targets",
            "console popups",
            "console attack archer cw_nothing grunt",
            "console attack archer cw_stick grunt_2",
            "tick 80",
            "console fighters"};
}

// Spawns from class files, a snippet and a fighter of four tiles: the taken
// tile, a negative one, names numbered on, weapons from the list (the first
// in hand) and from a kindred fighter, the class generated once, a footprint
// off the grid, a missing snippet and class, a path that would leave the
// data folder; then the listings, and attacks with weapons made from class
// files, the second felling its target.
TEST(BattleConsoleTool, SpawnsListingsAndMadeWeapons) {
    testing::TempDir dir;
    writeSpawnClasses(dir);
    const auto first = testing::runProgram(testing::worldToolPath(), [&] {
        std::vector<std::string> args = {"--game", dir.path()};
        for (const std::string& step : spawnSteps()) args.push_back(step);
        return args;
    }());
    expectWorldToolGolden(first, "spawn_vardun", 0, "console");
    const auto second = testing::runProgram(testing::worldToolPath(), [&] {
        std::vector<std::string> args = {"--game", dir.path()};
        for (const std::string& step : spawnSteps()) args.push_back(step);
        return args;
    }());
    EXPECT_EQ(second.stdoutText, first.stdoutText);
    EXPECT_EQ(second.stderrText, first.stderrText);
}

// The lines of the dump that name the object or its weapons.
std::string linesAbout(const std::string& dump, const std::string& name) {
    std::istringstream in(dump);
    std::string out, line;
    while (std::getline(in, line)) {
        const std::string body = line.rfind("+ ", 0) == 0 ? line.substr(2) : line;
        if (body.rfind(name + " ", 0) == 0 || body.rfind(name + "_", 0) == 0 || body.rfind("object " + name, 0) == 0)
            out += body + "\n";
    }
    return out;
}

// A script's BattleSpawnEnemy reaches the spawn through the engine's seam:
// the same fighter, weapons and all, as the console's spawn makes.
TEST(BattleConsoleTool, TheSpawnNativeMakesTheSameFighterAsTheCommand) {
    testing::TempDir dir;
    writeSpawnClasses(dir);
    const std::vector<std::string> setup = {"--game", dir.path(), "world sample", "make grunt.ftr", "startup grunt", "grid 8 6",
                                            "fighter grunt enemy 1 1"};
    std::vector<std::string> byCommand = setup, byNative = setup;
    byCommand.push_back("console spawn archer.ftr 3 5");
    byNative.push_back("native grunt BattleSpawnEnemy archer.ftr 3 5");
    const auto command = testing::runProgram(testing::worldToolPath(), byCommand);
    const auto native = testing::runProgram(testing::worldToolPath(), byNative);
    ASSERT_EQ(command.exitCode, 0) << command.stderrText;
    ASSERT_EQ(native.exitCode, 0) << native.stderrText;
    EXPECT_NE(command.stdoutText.find("console archer -> 3,5\n"), std::string::npos) << command.stdoutText;
    EXPECT_NE(native.stdoutText.find("result \"archer\"\n"), std::string::npos) << native.stdoutText;
    const std::string made = linesAbout(command.stdoutText, "archer");
    EXPECT_NE(made.find("archer_cw_bow var place 11"), std::string::npos) << made;
    EXPECT_EQ(linesAbout(native.stdoutText, "archer"), made);
}


std::string arenaSteps() { return "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/console/arena.steps"; }

// Every battle command over an arena battle of two heroes, two enemies and
// a barrel: the console's lines, the battle log and the World's changes,
// compared whole, then byte for byte with a second run.
TEST(BattleConsoleTool, AnArenaBattleThroughEveryCommand) {
    const auto first = testing::runProgram(testing::worldToolPath(), {"--game", HALVREN_SAMPLE_GAME, arenaSteps()});
    expectWorldToolGolden(first, "arena", 0, "console");
    const auto second = testing::runProgram(testing::worldToolPath(), {"--game", HALVREN_SAMPLE_GAME, arenaSteps()});
    EXPECT_EQ(second.stdoutText, first.stdoutText);
    EXPECT_EQ(second.stderrText, first.stderrText);
}


// A project battle: the hero, two enemies and a package's fighter blocks to
// spawn, one of which spawns the other when it joins the battle.
void writeBattleProject(const testing::TempDir& project) {
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/assets/levels/sample/grid.cm",
                  "centerX=0\ncenterY=0\ncenterZ=0\nrotation=0\nxSize=32\nySize=32\nwidth=5\nheight=3\n.....\n.....\n..O..\n");
    project.write("src/main.hvs", testing::battleGameBlock("sample", "nato") +
                                      "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                                      "battle sample {\n"
                                      "    fighter wolf { hp = 3; walk_range = 2; x = 112; y = 16; }\n"
                                      "    fighter bear { hp = 9; walk_range = 1; x = 144; y = 48; }\n"
                                      "}\n" +
                                      testing::projectUiRows());
    project.write("src/characters.hvs", "module characters {\n"
                                        "    fighter pup { hp = 2; walk_range = 1; }\n"
                                        "    fighter hen { hp = 4; walk_range = 1; attach Breeder(); }\n"
                                        "}\n"
                                        "component Breeder for fighter {\n"
                                        "    fn OnSpawn() { battle::SpawnEnemy(\"characters::pup\", 1, 2); }\n"
                                        "}\n");
}

// The same console lines reach the program's own battle in a --shot run,
// logged as warnings in order, and the world tool's start of it.
TEST(BattleConsoleEndToEnd, AProjectBattleAnswersTheCommandsOfAShot) {
    testing::TempDir project;
    writeBattleProject(project);
    const std::vector<std::string> lines = {"targets",  "popups", "put nato 0 1", "put nato 3 0", "fire 1 1 2", "gas 9 9",
                                            "state wolf BURN", "spawn characters::pup 0 2", "spawn nothing 0 2", "win"};
    const std::vector<std::string> answers = {"", "popups 0", "nato -> 0,1: ok", "nato -> 3,0: occupied", "fire at 1,1 for 2",
                                              "gas at 9,9 for 1", "wolf: BURN", "pup -> 0,2", "cannot spawn nothing at 0,2",
                                              "enemies killed"};
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    std::vector<std::string> args = {project.path(), "--start", "battle:sample", "--mute", "--shot", "out.png"};
    for (const std::string& line : lines) args.insert(args.end(), {"--console", line});
    const testing::ProgramRun run = isolated.run(args);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> logged = linesWithPrefix(run.stderrText, "warning: console: ");
    // The empty line of targets prints nothing.
    std::vector<std::string> printed;
    for (const std::string& answer : answers)
        if (!answer.empty()) printed.push_back(answer);
    EXPECT_EQ(logged, printed) << run.stderrText;

    testing::ProgramOptions toolOptions;
    toolOptions.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    std::vector<std::string> steps = {"--project", project.path(), "start sample"};
    for (const std::string& line : lines) steps.push_back("console " + line);
    const testing::ProgramRun tool = testing::runProgram(testing::worldToolPath(), steps, toolOptions);
    ASSERT_EQ(tool.exitCode, 0) << tool.stderrText;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expected.push_back("> " + lines[i]);
        if (!answers[i].empty()) expected.push_back(answers[i]);
    }
    EXPECT_EQ(linesWithPrefix(tool.stdoutText, "console "), expected) << tool.stdoutText;
}

// A fighter whose Fighter.OnSpawn spawns another through the spawn native,
// while the battle takes the first in: both join, each on its tile, and the
// console names the first.
TEST(BattleConsoleTool, ASpawnFromAnOnSpawnHandlerJoinsTheBattleToo) {
    testing::TempDir project;
    writeBattleProject(project);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun run = testing::runProgram(
        testing::worldToolPath(), {"--project", project.path(), "start sample", "console spawn characters::hen 0 2", "console targets"},
        options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(linesWithPrefix(run.stdoutText, "console "),
              (std::vector<std::string>{"> spawn characters::hen 0 2", "hen -> 0,2", "> targets"}))
        << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("  spawn pup enemy at 1,2 on turn 0\n"), std::string::npos) << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("+ row 2 3 4 # . .\n"), std::string::npos) << run.stdoutText;
}

// What the player sees: a pup spawned beside the heroes, a fire on its tile,
// and the fighters listing in the console over the battle, as the program
// draws it in a --shot run.
TEST(BattleConsoleEndToEnd, ASpawnAndTheFightersListingOverTheBattle) {
    testing::TempDir project;
    writeBattleProject(project);
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    std::vector<std::string> args = {project.path(), "--start", "battle:sample", "--mute", "--shot", "out.png"};
    for (const char* line : {"spawn characters::pup 1 1", "fire 0 1 3", "fighters"}) args.insert(args.end(), {"--console", line});
    const testing::ProgramRun run = isolated.run(args);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(testing::matchesGoldenPng(work.file("out.png"),
                                          std::string(HALVREN_SOURCE_DIR) + "/tests/golden/console/battle_spawn_fighters.png"));
}

}  // namespace
}  // namespace halvren
