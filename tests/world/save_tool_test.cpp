// Save games through the engine's own paths: the world tool's load and slots
// steps and the program's --load-slot, over a temporary saves folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// Matches a whole line. The newline put before out lets its first line match, and the one after
// line rejects a longer line that only starts the same. A last line with no newline behind it is
// not found.
bool hasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

void setSaveTime(const std::string& path, int seconds) {
    // The file clock's epoch differs between standard libraries, so only the distance between two
    // of these times means anything, not the date.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000 + seconds)));
}

class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        options.env["HALVREN_SAVES"] = saves.path();
        // APPDATA gets no value, so the temporary folder is the only saves folder these options
        // name.
        options.env["APPDATA"] = std::nullopt;
    }
    testing::TempDir saves;
    testing::ProgramOptions options;
    const std::string game = HALVREN_SAMPLE_GAME;
};

// A running level is replaced by the saved one, whose hero is selected.
TEST_F(SaveTool, LoadReplacesTheRunningLevel) {
    // The tool counts slots from 0 and the file names count from 1, so load 3 opens slot4.hvsave.
    saves.write("slot4.hvsave", "HVSAVE 1\ncurrent SAMPLE\nhero guard\nname Watch\nworld sample\nend\n");
    const auto run = testing::runProgram(testing::worldToolPath(), {"--game", game, "start sample", "load 3"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    // A start_flag on the very first line has no newline before it and is passed over, so the
    // checks below start at a later printout.
    const std::size_t second = run.stdoutText.find("\nstart_flag ");
    ASSERT_NE(second, std::string::npos) << run.stdoutText;
    const std::string loaded = run.stdoutText.substr(second + 1);
    EXPECT_TRUE(hasLine(loaded, "level_name \"SAMPLE\"")) << loaded;
    EXPECT_TRUE(hasLine(loaded, "selected_hero \"guard\"")) << loaded;

    // The obj line holds three numbers after the kind, where the writer puts four: flags, floor,
    // stance and points.
    saves.write("slot5.hvsave", "HVSAVE 1\ncurrent sample\nworld sample\nobj guard x actor 0 0 12\nend\n");
    const auto bad = testing::runProgram(testing::worldToolPath(), {"--game", game, "load 4"}, options);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.stdoutText, "error BadSave\n");
    const auto missing = testing::runProgram(testing::worldToolPath(), {"--game", game, "load 9"}, options);
    EXPECT_EQ(missing.stdoutText, "error FileNotFound\n");
}

TEST_F(SaveTool, SlotsListsLabelsAndTheNewest) {
    saves.write("slot1.hvsave", "HVSAVE 1\ncurrent sample\nhero guard\nname Before the gate\nworld sample\nend\n");
    // With an empty name the label falls back to the current level, giving "slot 2 sample".
    saves.write("slot3.hvsave", "HVSAVE 1\ncurrent sample\nname \nworld sample\nend\n");
    saves.write("slot30.hvsave", "HVSAVE 1\nworld sample\nend\n");
    // The times run 10, 30, 20, so the newest slot is neither the first nor the last file.
    setSaveTime(saves.file("slot1.hvsave"), 10);
    setSaveTime(saves.file("slot3.hvsave"), 30);
    setSaveTime(saves.file("slot30.hvsave"), 20);
    const auto run = testing::runProgram(testing::worldToolPath(), {"--game", game, "slots"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, "slot 0 Before the gate\nslot 2 sample\nnewest 2\n");
    testing::TempDir empty;
    options.env["HALVREN_SAVES"] = empty.path();
    EXPECT_EQ(testing::runProgram(testing::worldToolPath(), {"--game", game, "slots"}, options).stdoutText,
              "newest none\n");
}

// The program loads a slot before its shot, in play mode; a bad save ends
// the run with its error.
TEST_F(SaveTool, TheProgramLoadsASlot) {
    testing::TempDir out;
    saves.write("slot2.hvsave", "HVSAVE 1\ncurrent sample\nhero guard\nworld sample\nend\n");
    // Here the number is the one in the file name: 2 opens slot2.hvsave, while the world tool's
    // load 2 would open slot3.hvsave.
    auto run = testing::runHalvren({game, "--play", "--load-slot", "2", "--shot", out.file("shot.png")}, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(out.exists("shot.png"));
    saves.write("slot3.hvsave", "HVSAVE 9\n");
    run = testing::runHalvren({game, "--play", "--load-slot", "3", "--shot", out.file("bad.png")}, options);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.stderrText.find("BadSave"), std::string::npos) << run.stderrText;
    // The load fails before a picture is written.
    EXPECT_FALSE(out.exists("bad.png"));
}

}  // namespace
}  // namespace halvren
