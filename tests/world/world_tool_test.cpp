#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren {
namespace {

std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "world_tool";
}

std::string golden(const std::string& name) {
    auto text = fs::readFile(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world/golden/" + name);
    EXPECT_TRUE(text) << name;
    return text ? *text : std::string();
}

void expectGolden(const testing::ProgramRun& run, const std::string& name, int exitCode) {
    EXPECT_EQ(run.exitCode, exitCode) << name << "\n" << run.stderrText;
    EXPECT_EQ(run.stdoutText, golden(name + ".stdout")) << name;
    EXPECT_EQ(run.stderrText, golden(name + ".stderr")) << name;
}

// A project with archetypes, a look, an import and nested items: each make
// prints what it added, startup the battle stances' copies, dump the whole.
TEST(WorldTool, ProjectObjectsFromBlocks) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(tool(),
                                         {"--project", project, "world town", "make soldier", "make captain", "make nato",
                                          "make stone", "make town/guest", "make nobody", "startup captain", "roles", "dump"},
                                         options);
    expectGolden(run, "project", 0);
    const auto failed = testing::runProgram(tool(), {"--project", project, "world town", "startup ghost", "dump"}, options);
    expectGolden(failed, "project_no_object", 1);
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
    const auto run = testing::runProgram(tool(), {"--game", dir.path(), "world sample", "make guard.ftr", "make Post.obs_i",
                                                  "make readme.txt", "make broken.itm", "make missing.ftr",
                                                  "startup guard", "dump"});
    expectGolden(run, "vardun", 0);
}

// A project scene (a cutscene switch, a wait, a sound, a camera move, a
// dialog line and music) and the sample game's opening scriptlet, run for
// 40 ticks, then again skipped.
TEST(WorldTool, ScriptletsRunTickByTick) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/world";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::string game = HALVREN_SAMPLE_GAME;
    expectGolden(testing::runProgram(tool(), {"--project", project, "world town", "scriptlet town_intro", "tick 40"}, options),
                 "scene", 0);
    expectGolden(testing::runProgram(tool(), {"--project", project, "world town", "scriptlet town_intro", "skip", "tick 40"},
                                     options),
                 "scene_skip", 0);
    expectGolden(testing::runProgram(tool(), {"--game", game, "world sample", "scriptlet sample_intro", "tick 40",
                                              "cells 0 0 0 2 1"}),
                 "sample_intro", 0);
    expectGolden(testing::runProgram(tool(), {"--game", game, "world sample", "scriptlet sample_intro", "skip", "tick 40"}),
                 "sample_intro_skip", 0);
}

TEST(WorldTool, WrongUseGivesTheUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--game"}, {"--frob", "x", "dump"}}) {
        const auto run = testing::runProgram(tool(), args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.stderrText.rfind("usage: world_tool", 0), 0u) << run.stderrText;
    }
}

}  // namespace
}  // namespace halvren
