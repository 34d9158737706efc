// The console through the engine's own paths: --console words of a --shot
// run logged as they answer, the same words through world_tool's console
// step, and --input lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/isolated_run.h"
#include "support/output_lines.h"
#include "support/run_program.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::linesWithPrefix;

// Each word is paired by index with its answer in kAnswers, and the order counts because state
// carries over: the closing "fast" answers x1 after "fast 3" had set x3, and "show walk" turns
// walk on with hud still on from the word before. "SHOW hud" is matched whatever its case.
const std::vector<std::string> kWords = {"fast 3", "scale 150", "SHOW hud", "show walk", "pause", "ui",
                                         "back", "perf", "Nonsense here", "fast"};
// What the words answer on the sample level, in order.
const std::vector<std::string> kAnswers = {
    "world speed x3",
    "model scale 150%",
    "walk off, walk2 off, cells off, areas off, objects on, hud on, depth on, shadows off",
    "walk on, walk2 off, cells off, areas off, objects on, hud on, depth on, shadows off",
    "paused",
    "ui menu false screen none level sample transition false (0) modal false",
    "no previous location",
    "perf on (fps and ms per part)",
    "unknown command Nonsense (try help)",
    "world speed x1",
};

// A printed line as the scrollback holds it: a line without two blanks in a
// row in pieces of 78 characters.
std::vector<std::string> scrollbackPieces(const std::string& line) {
    // Text with two blanks in a row is taken for laid-out columns and comes back whole, however
    // long it is.
    if (line.find("  ") != std::string::npos) return {line};
    std::vector<std::string> pieces;
    // Pieces are cut by count, even inside a word: the 84-character layer answer becomes 78
    // characters ending in "shado" and then "ws off". An empty line yields no pieces.
    for (std::size_t at = 0; at < line.size(); at += 78) pieces.push_back(line.substr(at, 78));
    return pieces;
}

class ConsoleEndToEnd : public ::testing::Test {
protected:
    // Relative names such as out.png land in the test's own temporary folder, where dir.exists
    // looks for them.
    void SetUp() override { options.workingFolder = dir.path(); }
    testing::TempDir dir;
    testing::IsolatedRun isolated;
    // A reference into isolated, so isolated has to be declared before it.
    testing::ProgramOptions& options = isolated.options;
};

TEST_F(ConsoleEndToEnd, AShotLogsEachAnswerInOrder) {
    std::vector<std::string> args = {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--shot", "out.png"};
    for (const std::string& word : kWords) args.insert(args.end(), {"--console", word});
    const testing::ProgramRun run = testing::runHalvren(args, options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // The log carries an answer as one line, so the 84-character layer list is compared uncut
    // here, and no "> " echo is among the lines.
    EXPECT_EQ(linesWithPrefix(run.stderrText, "warning: console: "), kAnswers) << run.stderrText;
    EXPECT_TRUE(dir.exists("out.png"));
}

TEST_F(ConsoleEndToEnd, WorldToolRunsTheSameWords) {
    // The world step stands before the console steps; without a world, words such as help answer
    // "no level loaded".
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME, "world " + std::string(testing::kSampleLevel)};
    for (const std::string& word : kWords) args.push_back("console " + word);
    const testing::ProgramRun run = testing::runProgram(testing::worldToolPath(), args, options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        expected.push_back("> " + kWords[i]);
        // The tool prints what the scrollback holds: an echo, then the answer cut at 78
        // characters.
        for (const std::string& piece : scrollbackPieces(kAnswers[i])) expected.push_back(piece);
    }
    EXPECT_EQ(linesWithPrefix(run.stdoutText, "console "), expected) << run.stdoutText;
    // In this run the answers go to stdout and no "warning: console:" lines reach stderr.
    EXPECT_EQ(run.stderrText, "");
}

TEST_F(ConsoleEndToEnd, WorldToolWithoutAWorldHasNoLevel) {
    const testing::ProgramRun run =
        testing::runProgram(testing::worldToolPath(), {"--game", HALVREN_SAMPLE_GAME, "console  help", "console show hud"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    // One blank after "console" belongs to the step and the second stays in the typed line, hence
    // the echo ">  help". The layer list answers without a level, with objects off, and at 85
    // characters it is cut into 78 and 7.
    EXPECT_EQ(linesWithPrefix(run.stdoutText, "console "),
              (std::vector<std::string>{">  help", "no level loaded", "> show hud",
                                        "walk off, walk2 off, cells off, areas off, objects off, hud on, depth on, shad", "ows off"}));
}

// The x and k steps all answer through the console log in script order, while w and q add no
// console line.
TEST_F(ConsoleEndToEnd, InputScriptLinesRunThroughTheSameRunner) {
    const testing::ProgramRun run = testing::runHalvren(
        {HALVREN_SAMPLE_GAME, "--archive", "sample/sprite.dat", "--level", "--input", "x pause;k fast 2;x ui;w 1;q"}, options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(linesWithPrefix(run.stderrText, "warning: console: "),
              (std::vector<std::string>{"paused", "world speed x2",
                                        "ui menu false screen none level sample transition false (0) modal false"}))
        << run.stderrText;
}

}  // namespace
}  // namespace halvren
