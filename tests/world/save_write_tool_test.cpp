#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/error.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "world/saves/save_reader.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::string golden(const std::string& name) {
    std::ifstream in(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start/golden/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string("missing ") + name;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A project level started, called, saved into the last slot and printed as a
// snapshot: the whole output, and the slot file is the snapshot under the typed name.
TEST(WorldToolSave, StartCallSaveAndSnapshot) {
    testing::TempDir dir;
    const std::string saves = dir.file("saves");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    options.env["HALVREN_SAVES"] = saves;
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start";
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", project, "start camp nato", "call wolf nothing",
                                          "save 29 before the wolf", "save 30", "snapshot"},
                                         options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(replaced(run.stdoutText, saves, "SAVES"), golden("save.stdout"));
    EXPECT_EQ(run.stderrText, golden("save.stderr"));
    const std::size_t snapshot = run.stdoutText.find("HVSAVE ");
    ASSERT_NE(snapshot, std::string::npos);
    EXPECT_EQ(dir.read("saves/slot30.hvsave"),
              replaced(run.stdoutText.substr(snapshot), "\nname \n", "\nname before the wolf\n"));
    EXPECT_FALSE(dir.exists("saves/slot30.hvsave.png"));
}

// A folder where the temporary file goes: the file system's error, the old slot kept.
TEST(WorldToolSave, ABlockedWriteKeepsTheOldSlot) {
    testing::TempDir dir;
    dir.write("slot1.hvsave", "old");
    std::filesystem::create_directory(dir.file("slot1.hvsave.tmp"));
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    options.env["HALVREN_SAVES"] = dir.path();
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start";
    const auto run = testing::runProgram(testing::worldToolPath(), {"--project", project, "start camp", "save 0"}, options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.stdoutText.find("\nerror "), std::string::npos) << run.stdoutText;
    EXPECT_EQ(run.stdoutText.find("saved "), std::string::npos);
    EXPECT_EQ(dir.read("slot1.hvsave"), "old");
    // Without a World there is nothing to snapshot.
    const auto none = testing::runProgram(testing::worldToolPath(), {"--project", project, "snapshot"}, options);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.stdoutText, "error NotFound\n");
}

// Saved, loaded and saved again in one run: the second slot file is the first
// byte for byte, the game object without a class among it. The file itself
// reads back with the game object's fields as the World held them.
TEST(WorldToolSave, ASaveLoadedAndSavedAgainIsTheSameFile) {
    testing::TempDir dir;
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    options.env["HALVREN_SAVES"] = dir.path();
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start";
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", project, "start camp nato", "call wolf nothing", "save 0 first",
                                          "load 0", "save 1 first"},
                                         options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    const std::string first = dir.read("slot1.hvsave");
    EXPECT_NE(first.find("\nobj game - other 1 "), std::string::npos) << first;
    EXPECT_NE(first.find("\nobj wolf "), std::string::npos);
    EXPECT_EQ(dir.read("slot2.hvsave"), first);
    auto read = world::readSaveText(first, "");
    ASSERT_TRUE(read) << errorName(read.error());
    const world::state::SavedObject* game = nullptr;
    for (const world::state::SavedLevel& level : read->levels)
        for (const world::state::SavedObject& object : level.objects)
            if (object.name == "game") game = &object;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->class_name, "");
    EXPECT_EQ(game->kind, world::state::ObjectKind::other);
    EXPECT_EQ(game->live, 1);
}

}  // namespace
}  // namespace halvren
