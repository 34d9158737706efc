#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dat_writer.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::expectWorldToolGolden;

std::string worldTool() { return testing::worldToolPath(); }

// A project with archetypes, a look, an import and nested items: each make
// prints what it added, startup the battle stances' copies, dump the whole.
TEST(WorldTool, ProjectObjectsFromBlocks) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(worldTool(),
                                         {"--project", project, "world town", "make soldier", "make captain", "make nato",
                                          "make stone", "make town/guest", "make nobody", "startup captain", "roles", "dump"},
                                         options);
    expectWorldToolGolden(run, "project", 0);
    const auto failed = testing::runProgram(worldTool(), {"--project", project, "world town", "startup ghost", "dump"}, options);
    expectWorldToolGolden(failed, "project_no_object", 1);
}

// Vardun's classes from the level's mods folder: a fighter, an obstacle, a
// file of no kind, a class that does not parse and one that is missing.
TEST(WorldTool, VardunClassFilesFromTheModsFolder) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                          std::filesystem::copy_options::recursive);
    dir.write("mods/sample/guard.ftr", "int hp;\nint walkRange;\nfunction init() { hp = 7; }\n");
    dir.write("mods/sample/Post.obs_i", "int ok;\n");
    dir.write("mods/sample/broken.itm", "if (\n");
    const auto run = testing::runProgram(worldTool(), {"--game", dir.path(), "world sample", "make guard.ftr", "make Post.obs_i",
                                                  "make readme.txt", "make broken.itm", "make missing.ftr",
                                                  "startup guard", "dump"});
    expectWorldToolGolden(run, "vardun", 0);
}

// A project scene (a cutscene switch, a wait, a sound, a camera move, a
// dialog line and music) and the sample game's opening scriptlet, run for
// 40 ticks, then again skipped.
TEST(WorldTool, ScriptletsRunTickByTick) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::string game = HALVREN_SAMPLE_GAME;
    expectWorldToolGolden(testing::runProgram(worldTool(), {"--project", project, "world town", "scriptlet town_intro", "tick 40"}, options),
                 "scene", 0);
    expectWorldToolGolden(testing::runProgram(worldTool(), {"--project", project, "world town", "scriptlet town_intro", "skip", "tick 40"},
                                     options),
                 "scene_skip", 0);
    expectWorldToolGolden(testing::runProgram(worldTool(), {"--game", game, "world sample", "scriptlet sample_intro", "tick 40",
                                              "cells 0 0 0 2 1"}),
                 "sample_intro", 0);
    expectWorldToolGolden(testing::runProgram(worldTool(), {"--game", game, "world sample", "scriptlet sample_intro", "skip", "tick 40"}),
                 "sample_intro_skip", 0);
}

// A project level started with its game block's party: the hooks say their
// order (the objects' OnCreate, the level's camera and OnCreate, its
// OnRestore, the anims' OnRestore, the OnStarts, the anims' CanRender, then
// OnShown, OnEnter and the game's OnLevelEnter), the game object answers the level's entry, the test kit puts its
// owner's knife away and a party name without a block is warned about.
TEST(WorldTool, ProjectLevelStart) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(worldTool(), {"--project", project, "--info", "start camp nato"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, testing::worldToolGolden("start_project.stdout").value_or("missing"));
    EXPECT_EQ(run.stderrText, testing::worldToolGolden("start_project.stderr").value_or("missing"));
    // A requested hero that no object bears leaves the campaign's leader (none here) selected.
    const auto other = testing::runProgram(worldTool(), {"--project", project, "start camp ghost"}, options);
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_EQ(other.stdoutText.find("selected_hero"), std::string::npos) << other.stdoutText;
    const auto missing = testing::runProgram(worldTool(), {"--project", project, "start nowhere"}, options);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.stdoutText, "error NoSuchLevel\n");
}

// The sample level's own objects, then override files from its mods
// folder: one whose stem names an archive object is not loaded again; a
// fighter whose init puts it off the origin, an anim that refuses to be
// drawn; then calls of a fighter's functions with an int, a float and none.
TEST(WorldTool, VardunLevelStartAndCalls) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                          std::filesystem::copy_options::recursive);
    dir.write("mods/sample/guard.ftr", "int hp;\nfunction init() { hp = 1; }\n");
    dir.write("mods/sample/keeper.ftr",
              "int hp;\nint walkRange;\nint x;\nfunction init() { hp = 7; x = 3; }\n"
              "function post_init() { hp = hp + 1; }\nfunction heal(int by) { hp = hp + by; return hp; }\n");
    dir.write("mods/sample/lamp.ba", "int frame;\nfloat frames_per_second;\nfunction allowRender() { return \"no\"; }\n");
    const auto run = testing::runProgram(worldTool(), {"--game", dir.path(), "start sample", "call keeper heal 5",
                                                  "call keeper heal 2.5", "call keeper nothing"});
    expectWorldToolGolden(run, "start_vardun", 0);
}

// The level variables file: its names translated for the class's group, a
// float read by its number prefix, an int by its leading digits.
TEST(WorldTool, VardunLevelVariables) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat",
                             {{"variables\\guard.var",
                               testing::variablesText({{"count", "12abc"}, {"ratio", "12abc"}, {"minus", "-3"},
                                                       {"fminus", "-3"}, {"absent", "4"}})}});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    // The sprite archive names the level's objects; their classes are the level's data files.
    testing::writeDatArchive(dat + "/camp/other.dat",
                             {{"guard.ftr", "int count;\nfloat ratio;\nint minus;\nfloat fminus;\n"}});
    testing::writeDatArchive(dat + "/camp/sprite.dat", {{"guard.ftr", ""}});
    const auto run = testing::runProgram(worldTool(), {"--game", dir.path(), "start camp"});
    EXPECT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    for (const char* line : {"guard var count 12\n", "guard var ratio 12\n", "guard var minus 0\n", "guard var fminus -3\n"})
        EXPECT_NE(run.stdoutText.find(line), std::string::npos) << line << run.stdoutText << run.stderrText;
    EXPECT_EQ(run.stdoutText.find("absent"), std::string::npos);
}

// The level object's camera fields, set in initCamera, turn into the
// World's projection; unusable ones leave it off (no projection line).
TEST(WorldTool, LevelCameraFromTheLevelObject) {
    struct Case {
        const char* fields;
        bool on;
    };
    const Case cases[] = {
        {"perspective = \" 1 \"; eye_z = 10; target_y = 10; fov = 90;", true},
        {"perspective = 1; eye_z = 10; target_z = 10; fov = 90;", false},  // eye = target
        {"perspective = 1; eye_z = 10; target_y = 10; fov = 180;", false},
        {"perspective = 1; eye_z = 10; target_y = 10; fov = 0;", false},
        {"perspective = 0; eye_z = 10; target_y = 10; fov = 90;", false},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                              std::filesystem::copy_options::recursive);
        dir.write("mods/sample/sample.lev",
                  std::string("string perspective;\nfloat eye_x;\nfloat eye_y;\nfloat eye_z;\nfloat target_x;\nfloat target_y;\n"
                              "float target_z;\nfloat fov;\nfunction initCamera() { ") +
                      c.fields + " }\n");
        const auto run = testing::runProgram(worldTool(), {"--game", dir.path(), "start sample"});
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_EQ(run.stdoutText.find("projection 1 ") != std::string::npos, c.on) << c.fields << "\n" << run.stdoutText;
    }
}

// A level whose data source cannot tell its background size (its sprite
// archive holds no background) gets no projection from the same fields.
TEST(WorldTool, ALevelWithoutABackgroundSizeHasNoProjection) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    testing::writeDatArchive(dat + "/camp/other.dat",
                             {{"camp.lev", "int perspective;\nfloat eye_z;\nfloat target_y;\nfloat fov;\n"
                                           "function initCamera() { perspective = 1; eye_z = 10; target_y = 10; fov = 90; }\n"}});
    testing::writeDatArchive(dat + "/camp/sprite.dat", {{"camp.lev", ""}});
    const auto run = testing::runProgram(worldTool(), {"--game", dir.path(), "start camp"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stdoutText.find("level_object @camp\n"), std::string::npos) << run.stdoutText;
    EXPECT_NE(run.stdoutText.find("camp var perspective 1\n"), std::string::npos) << run.stdoutText;
    EXPECT_EQ(run.stdoutText.find("projection 1 "), std::string::npos) << run.stdoutText;
}

// The game object takes only components written for "game": one written
// for "Game" is refused by the checker and never attached.
TEST(WorldTool, AGameComponentWrittenForGameIsNotAttached) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start", dir.file("quest"),
                          std::filesystem::copy_options::recursive);
    dir.write("quest/src/shout.hvs", "component Shout for Game {\n    fn OnLevelEnter(level) { print(\"Game: entered\"); }\n}\n");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(worldTool(), {"--project", dir.file("quest"), "--info", "start camp"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("warning: shout.hvs:1: Shout for Game: a host kind is lowercase"), std::string::npos)
        << run.stderrText;
    EXPECT_NE(run.stdoutText.find("game comp Welcome\n"), std::string::npos) << run.stdoutText;
    EXPECT_EQ(run.stdoutText.find("Shout"), std::string::npos) << run.stdoutText;
    EXPECT_NE(run.stderrText.find("print \"game: level entered\""), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("Game: entered"), std::string::npos) << run.stderrText;
}

// A Vardun level whose class declares iscombat, even as 0, is a combat
// level: with a battle grid of 70-unit cells its actor_scale becomes 70 / 350
// and its speed_scale 70 × 0.02, in the variables' declared kinds.
TEST(WorldTool, ACombatLevelScalesByItsGridCell) {
    struct Case {
        const char* declarations;
        const char* actorScale;
        const char* speedScale;
    };
    const Case cases[] = {
        {"int iscombat;\nfloat actor_scale;\nfloat speed_scale;\n", "0.2", "1.4"},
        {"int iscombat;\nint actor_scale;\nint speed_scale;\n", "0", "1"},
        {"float actor_scale;\nfloat speed_scale;\n", "0", "0"},  // not a combat level
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const std::string dat = dir.file("dat");
        testing::writeDatArchive(dat + "/common/other.dat", {});
        testing::writeDatArchive(dat + "/common/lang.dat", {});
        testing::GridSpec grid;
        grid.xSize = grid.ySize = 70;
        grid.rows = {"..", ".."};
        testing::writeDatArchive(dat + "/camp/other.dat",
                                 {{"camp.lev", std::string(c.declarations) + "function init() { iscombat = 0; }\n"},
                                  {"camp.cm", testing::gridText(grid)}});
        testing::writeDatArchive(dat + "/camp/sprite.dat", {{"camp.lev", ""}});
        const auto run = testing::runProgram(worldTool(), {"--game", dir.path(), "start camp"});
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_NE(run.stdoutText.find(std::string("camp var actor_scale ") + c.actorScale + "\n"), std::string::npos)
            << c.declarations << run.stdoutText;
        EXPECT_NE(run.stdoutText.find(std::string("camp var speed_scale ") + c.speedScale + "\n"), std::string::npos)
            << c.declarations << run.stdoutText;
    }
}

// Battle natives called by name on a Vardun level with a battle grid, outside
// a battle: the fighter's own record changes, the battle's natives answer as
// outside one, and two large time bombs get consecutive numbers.
TEST(WorldTool, BattleNativesOutsideABattle) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                          std::filesystem::copy_options::recursive);
    dir.write("mods/sample/guard.ftr",
              "int hp;\nint level;\nint experience;\nint ai_mode;\nint footprint_tiles;\nfloat x;\nfloat y;\nfloat z;\n"
              "float angle;\nfunction init() { hp = 7; }\n");
    dir.write("mods/sample/ft_time_bomb_large.ss",
              "int steps;\nfloat x;\nfloat y;\nfloat z;\nfunction init() { steps = 1; }\n"
              "function post_init() { steps = steps * 10 + 2; }\n");
    const auto run = testing::runProgram(
        worldTool(), {"--game", dir.path(), "world sample", "make guard.ftr", "native guard FighterSetHp guard 12",
                 "native guard FighterSetHp guard 40.5", "native guard FighterSetHp guard 40", "native guard FighterGetHp guard",
                 "native guard FighterAlive guard", "native guard BattleWin", "native guard AIGetTurnNo",
                 "native guard BattleNearest guard enemy", "native guard FighterSide guard",
                 "native guard FighterAddState guard sleep 2", "native guard FighterDamage guard 5",
                 "native guard BattleSpawnCivilian rat 1 1", "native guard FighterTransform guard bat",
                 "native guard AIGuardPoint guard 2 3", "native guard AITargetLock guard boss",
                 "native guard AIEnemyAppear guard 2 1 7 8", "native guard PlaceCombatActor guard 0.5 2 90",
                 "native guard FighterSetWeaponSkillLevel guard 3 2", "native guard FighterSetLevel guard 2",
                 "native guard PutLargeTimeBomb 1 1", "native guard PutLargeTimeBomb 9 5", "native guard PutLargeTimeBomb 10 0",
                 "native guard NoSuchNative 1", "native ghost FighterGetHp ghost"});
    expectWorldToolGolden(run, "battle_natives_vardun", 1);
    // A project level without a grid puts no bomb down.
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    expectWorldToolGolden(testing::runProgram(worldTool(), {"--project", project, "world town", "make soldier", "native soldier PutLargeTimeBomb 1 1",
                                              "native soldier FighterGetHp soldier", "native soldier EndTurnGlobal"},
                                     options),
                 "battle_natives_project", 0);
}

TEST(WorldTool, WrongUseGivesTheUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--game"}, {"--frob", "x", "dump"}}) {
        const auto run = testing::runProgram(worldTool(), args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.stderrText.rfind("usage: world_tool", 0), 0u) << run.stderrText;
    }
}

}  // namespace
}  // namespace halvren
