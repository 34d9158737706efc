// The console overlay as the program draws it, compared pixel for pixel with
// golden frames through the independent decoder: after help over the play
// view of a --shot, over the viewer, and scrolled up (note and scrollbar)
// in an --input run. HALVREN_UPDATE_GOLDENS=1 rewrites the goldens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/isolated_run.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::string goldenPath(const std::string& name) { return std::string(HALVREN_SOURCE_DIR) + "/tests/golden/console/" + name + ".png"; }

::testing::AssertionResult matchesGolden(const std::string& drawn, const std::string& name) {
    return testing::matchesGoldenPng(drawn, goldenPath(name));
}

class ConsoleFrames : public ::testing::Test {
protected:
    void SetUp() override { options.workingFolder = dir.path(); }
    testing::TempDir dir;
    testing::IsolatedRun isolated;
    testing::ProgramOptions& options = isolated.options;
};

TEST_F(ConsoleFrames, HelpOverThePlayViewOfAShot) {
    const testing::ProgramRun run = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--console", "help", "--shot", "out.png"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(matchesGolden(dir.file("out.png"), "help_play_view"));
}

TEST_F(ConsoleFrames, OverTheViewer) {
    // The viewer runs no --console words; an input script opens the console
    // (its welcome line) and runs help, which needs a level view.
    const testing::ProgramRun run = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--input", "p F2;x help;w 2;s out.png;w 2;q"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(matchesGolden(dir.file("out.png"), "viewer"));
}

TEST_F(ConsoleFrames, ScrolledUpWithNoteAndScrollbar) {
    // Help, then Page Up: 20 lines up, the note of the lines below.
    const testing::ProgramRun run = testing::runHalvren({HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level",
                                                         "--input", "p F2;x help;p PageUp;w 2;s out.png;w 2;q"},
                                                        options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(matchesGolden(dir.file("out.png"), "help_scrolled_up"));
}

TEST_F(ConsoleFrames, ClosedByTheLastWordNoOverlay) {
    const testing::ProgramRun open = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--shot", "plain.png"}, options);
    const testing::ProgramRun closed = testing::runHalvren({HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level",
                                                            "--console", "help", "--console", "close", "--shot", "closed.png"},
                                                           options);
    ASSERT_EQ(open.exitCode, 0) << open.stderrText;
    ASSERT_EQ(closed.exitCode, 0) << closed.stderrText;
    const auto plain = testing::decodePngWithReference(dir.file("plain.png"));
    const auto shut = testing::decodePngWithReference(dir.file("closed.png"));
    ASSERT_TRUE(plain && shut);
    EXPECT_TRUE(plain->rgba == shut->rgba);
}

}  // namespace
}  // namespace halvren
