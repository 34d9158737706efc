#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::expectWorldToolGolden;

std::string tool() { return testing::worldToolPath(); }

// Linked calls by qualified name from a level's component: a load that
// defers the placement and fade of the same call, a later load dropped while
// its fade acts, the progress, the signature and the safe keypad, object
// calls here and as an actor, sounds and ambients, and the removal flags.
TEST(WorldToolLevelNatives, LinkedCallsFromAProjectComponent) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_natives";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(tool(),
                                         {"--project", project, "start stage", "call stage LoadThenPlace", "call stage LoadAgain",
                                          "call stage Progress", "call stage Signs", "call stage AskKeeper",
                                          "call stage AskAsActor", "call stage Noises", "call stage Remove"},
                                         options);
    expectWorldToolGolden(run, "project", 0, "level_natives");
    // The placement after an inner call is no longer the load's call.
    const auto inner =
        testing::runProgram(tool(), {"--project", project, "start stage", "call stage LoadThenCall"}, options);
    expectWorldToolGolden(inner, "project_inner_call", 0, "level_natives");
}

// The same natives called by name from a Vardun class file: two loads in one
// call, a 12-character interface mode, a scene that does not load, a sound
// of an empty piece's list picked on tick 0.
TEST(WorldToolLevelNatives, CallsByNameFromAClassFile) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                          std::filesystem::copy_options::recursive);
    dir.write("mods/sample/clerk.ftr",
              "int hp;\nint walkRange;\n"
              "function Load() { LEVEL_Load(\"harbor\"); LEVEL_Load(\"market\"); PlaceHeroes(\"gate\", 1); }\n"
              "function Later() { LEVEL_Load(\"market\"); FadeIn(); }\n"
              "function Answer(string who) { return 41 + 1; }\n"
              "function AskSelf() { return GO_RunFun(\"clerk\", \"Answer\", 1); }\n"
              "function AskAsActor() { return Actor_GORunFun(\"nato\", \"clerk\", \"Answer\"); }\n"
              "function Sign() { Signature(-1); GUI_SelectMode(\"gui_safebox \"); StartScriptlet(\"missing\"); }\n"
              "function Noise() { PlayRandomSound2D(5, 6, \"x,,y\"); ABA_Impulse(\"nothing\"); }\n");
    const auto run = testing::runProgram(tool(),
                                         {"--game", dir.path(), "world sample", "make clerk.ftr", "call clerk Load",
                                          "call clerk Later", "call clerk AskSelf", "call clerk AskAsActor", "call clerk Sign",
                                          "call clerk Noise"});
    expectWorldToolGolden(run, "class_files", 0, "level_natives");
}

}  // namespace
}  // namespace halvren
