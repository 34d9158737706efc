#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/fs.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::string tool() {
    std::string path = HALVREN_BINARY;
    return path.substr(0, path.find_last_of('/') + 1) + "world_tool";
}

std::string project() { return std::string(HALVREN_SOURCE_DIR) + "/tests/projects/actor_natives"; }

void expectGolden(const testing::ProgramRun& run, const std::string& name) {
    EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.stderrText;
    for (const char* stream : {".stdout", ".stderr"}) {
        auto text = fs::readFile(project() + "/golden/" + name + stream);
        ASSERT_TRUE(text) << name << stream;
        EXPECT_EQ(std::string(stream) == ".stdout" ? run.stdoutText : run.stderrText, *text) << name << stream;
    }
}

// A project component drives its actor through the natives' linked names:
// its own reference arrives as the actor's name, a comparison with the
// answer comes back as a bool, the two-handed weapon in its hand is put
// away and back with the rules' names, a name nothing bears is counted.
TEST(ActorNativesTool, LinkedCallsFromAProjectComponent) {
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(tool(),
                                         {"--project", project(), "start drill", "call sergeant stance 1",
                                          "call sergeant orders", "call sergeant looks", "call sergeant stop",
                                          "call sergeant front", "call sergeant back", "call sergeant ghost"},
                                         options);
    expectGolden(run, "project");
}

// A Vardun class registers its look in init and drives itself by name; a
// walk speed given as an int, a tenth stance and a node native outside a
// path node's response change nothing.
TEST(ActorNativesTool, CallsByNameFromAClassFile) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                          std::filesystem::copy_options::recursive);
    dir.write("mods/sample/drill.ftr",
              "int hp;\n"
              "function init() {\n"
              "    hp = 1;\n"
              "    RegisterIdleAnimation(0, \"yawn\", 3);\n"
              "    RegisterIdleAnimation(9, \"never\", 3);\n"
              "    ActorSetWalkSpeed(\"run\", 2.5);\n"
              "    ActorSetWalkSpeed(\"walk\", 2);\n"
              "    RegisterExtraBody(2, 0, \"cape.3df\");\n"
              "    NotInPlaceAnimation(\"shoot\");\n"
              "}\n"
              "function drill(int n) {\n"
              "    Actor_SetState(\"drill\", n);\n"
              "    Actor_QueueState(\"drill\", -3);\n"
              "    Actor_SetAsyncAnimation(\"drill\", \"bow\", 1, 1);\n"
              "    Actor_SetAnimation(\"ghost\", \"wave\");\n"
              "    return n;\n"
              "}\n"
              "function halt() {\n"
              "    StopActor(\"drill\");\n"
              "    ActorDelay(5);\n"
              "    return 0;\n"
              "}\n");
    expectGolden(testing::runProgram(tool(), {"--game", dir.path(), "start sample", "call drill drill 12", "call drill halt"}),
                 "vardun");
}

}  // namespace
}  // namespace halvren
