// The hero, item, world and variable commands through the engine's own
// paths: world_tool's console step over a project, and the program's
// --console lines in --shot runs, their "warning: console: " lines compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/output_lines.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::linesWithPrefix;

const std::string kPrefix = "warning: console: ";

// The sample project the build writes beside the program.
std::string sampleProject() { return (std::filesystem::path(HALVREN_BINARY).parent_path() / "sample-project").string(); }

std::string keepProject() { return std::string(HALVREN_SOURCE_DIR) + "/tests/projects/console/keep"; }
std::string keepSteps() { return "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/console/keep.steps"; }

// The keep's heroes through give, items, equip, pick, the hero, level,
// experience, heal and ammunition commands, get, set, call, where, map and
// level: the console's lines and what changed in the World, compared whole,
// then byte for byte with a second run.
TEST(HeroWorldConsoleTool, AProjectsHeroesItemsAndVariables) {
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const std::vector<std::string> args = {"--project", keepProject(), "--info", keepSteps()};
    const auto first = testing::runProgram(testing::worldToolPath(), args, options);
    testing::expectWorldToolGolden(first, "keep", 0, "console");
    const auto second = testing::runProgram(testing::worldToolPath(), args, options);
    EXPECT_EQ(second.stdoutText, first.stdoutText);
    EXPECT_EQ(second.stderrText, first.stderrText);
}

// The console's appear and vanish keep a shock off, the shocker's strike's
// as well as the console's own: one test of the fade for both.
TEST(HeroWorldConsoleTool, AFadingActorTakesNoShock) {
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--game", HALVREN_SAMPLE_GAME, "arena", "object nato actor hp=30 max_hp=30 classic_id=1",
         "object wolf actor hp=40 max_hp=40 classic_id=50", "object fox actor hp=40 max_hp=40 classic_id=50",
         // Vardun's weapon 52 is the shocker.
         "object zap weapon class=1 owner=nato max_damage=3 classic_id=52", "party nato", "grid 8 6", "fighter nato hero 0 0",
         "fighter wolf enemy 1 0", "fighter fox enemy 2 0", "console fxstate fox appear", "damage nato zap fox 2 hit",
         "damage nato zap wolf 2 hit", "console fxstate wolf vanish", "console fxstate wolf shock", "console fxstate fox shock"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> marks;
    for (const std::string& line : linesWithPrefix(run.stdoutText, ""))
        if (line.find(" shock ") != std::string::npos || line.find(" fade ") != std::string::npos ||
            line.rfind("console ", 0) == 0)
            marks.push_back(line);
    const std::vector<std::string> expected = {
        "+ nato fade 0 alpha 255",      "+ wolf fade 0 alpha 255",      "+ fox fade 0 alpha 255",
        "console > fxstate fox appear", "console fox: appear",          "- fox fade 0 alpha 255",
        "+ fox fade 2 alpha 255",       "+ wolf shock 1 30 600 500",    "console > fxstate wolf vanish",
        "console wolf: vanish",         "- wolf fade 0 alpha 255",      "+ wolf fade 3 alpha 255",
        "console > fxstate wolf shock", "console wolf: shock",          "console > fxstate fox shock",
        "console fox: shock",
    };
    EXPECT_EQ(marks, expected) << run.stdoutText;
}

// A location whose own scene waits long as the party enters, and a short
// tour to play in its place.
void writeStageProject(const testing::TempDir& project) {
    project.write("halvren.mod", "format = hvs\n");
    project.write("src/main.hvs", testing::battleGameBlock("stage::sample", "nato") + testing::projectUiRows() +
                                      "Campaign(level = \"sample\", leader = \"nato\");\n"
                                      "hero nato { hp = 30; walk_range = 4; }\n");
    project.write("src/stage.hvs", "module stage {\n"
                                   "    component Opening for level {\n"
                                   "        fn OnEnter() { scene::Start(\"opening\"); }\n"
                                   "    }\n"
                                   "    level sample { attach Opening(); }\n"
                                   "    scene opening { scene::Wait(100.0); }\n"
                                   "    scene tour { scene::Wait(2.0); }\n"
                                   "}\n");
}

// What a --shot run's --console lines print, in order.
std::vector<std::string> consoleLinesOf(const std::vector<std::string>& start, const std::vector<std::string>& lines) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    std::vector<std::string> args = start;
    args.insert(args.end(), {"--mute", "--shot", work.file("out.png")});
    for (const std::string& line : lines) args.insert(args.end(), {"--console", line});
    const testing::ProgramRun run = isolated.run(args);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return linesWithPrefix(run.stderrText, kPrefix);
}

// playscene drops the level's own scene for the one asked, the waits run
// world ticks, map tells where the game stands; a level name that would
// leave the levels folder is refused and leaves no switch pending; skipscene
// lets the scene run out; a click is ignored while the scene runs, a walk after.
TEST(HeroWorldConsoleEndToEnd, PlaysceneWaitAndMapInAShot) {
    testing::TempDir project;
    writeStageProject(project);
    const std::vector<std::string> lines = {"map",   "playscene tour", "click 300.4 340.6", "wait 30", "map",
                                            "level ../x", "level", "map", "skipscene", "wait 1", "map", "click 300.4 340.6"};
    const std::vector<std::string> expected = {
        "level sample, tick 0",
        "scene opening (command 0/1)",
        "hero nato: bg 280,300, floor 0",
        "scene tour (the level's own dropped)",
        // The scene holds the player's clicks.
        "click 300,341: ignored",
        "30 ticks",
        "level sample, tick 33",
        "scene tour (command 1/1)",
        "hero nato: bg 280,300, floor 0",
        "usage: level <name>",
        "level sample",
        "usage: level <name>",
        "level sample, tick 33",
        "scene tour (command 1/1)",
        "hero nato: bg 280,300, floor 0",
        "scene skipped",
        "1 ticks",
        "level sample, tick 34",
        "hero nato: bg 280,300, floor 0",
        "click 300,341: ok",
    };
    EXPECT_EQ(consoleLinesOf({project.path(), "--start", "location:sample"}, lines), expected);
}

// The party starts at an exit's points, the first hero at the first; without
// an exit it lines up at the level's start. The sample project's hall has
// the entrance and the door as areas.
TEST(HeroWorldConsoleEndToEnd, TheStartAtAnExitPutsThePartyThere) {
    const std::string project = sampleProject();
    const std::vector<std::string> lines = {"map", "where mira", "where bran"};
    struct Case {
        const char* start;
        const char* mira;
        const char* bran;
    };
    const Case cases[] = {
        {"location:hall@entrance", "250,400", "390,400"},
        {"location:hall@door", "394,118", "476,118"},
        {"location:hall", "280,300", "320,310"},
    };
    for (const Case& c : cases) {
        const std::string where = " enabled true placed true floor 0 state 0 anim '' pick false weapon ''";
        const std::vector<std::string> expected = {
            "level hall, tick 0",
            "scene arrival (command 0/2)",
            std::string("hero mira: bg ") + c.mira + ", floor 0",
            std::string("bg ") + c.mira + where,
            std::string("bg ") + c.bran + where,
        };
        EXPECT_EQ(consoleLinesOf({project, "--start", c.start}, lines), expected) << c.start;
    }
}

}  // namespace
}  // namespace halvren
