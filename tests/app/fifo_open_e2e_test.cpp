// Named pipes under the names of files the program opens: each open answers at
// once (a pipe with no writer would block a plain open for ever).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

using testing::TempDir;

void makePipe(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

struct FifoFixture : testing::IsolatedRun {
    FifoFixture() {
        testing::writeVardunFolder(game.path());
        // Far above a start over the sample folder; a hang fails here, not on the suite's timeout.
        options.timeoutSeconds = 30;
    }
    TempDir game;
    TempDir other;
};

TEST(FifoOpen, APipeAsTheSettingsFileIsWarnedOfAndTheDefaultsApply) {
    FifoFixture f;
    f.appData.write("Halvren/keep", "");
    makePipe(f.appData.file("Halvren/halvren.cfg"));
    const auto run = f.run({f.game.path(), "--quit-after", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("halvren.cfg: not read: NotFile"), std::string::npos) << run.stderrText;
}

TEST(FifoOpen, APipeGivenAsAFileEndsTheStartWithNotFile) {
    FifoFixture f;
    makePipe(f.other.file("input"));
    f.other.write("project/src/keep", "");
    makePipe(f.other.file("project/halvren.mod"));
    const std::vector<std::vector<std::string>> cases = {
        {f.game.path(), "--input", "@" + f.other.file("input"), "--quit-after", "0"},
        {f.other.file("project"), "--quit-after", "0"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const auto run = f.run(args);
        EXPECT_EQ(run.exitCode, 1) << run.stderrText;
        EXPECT_NE(run.stderrText.find("NotFile"), std::string::npos) << run.stderrText;
    }
}

}  // namespace
}  // namespace halvren::app
