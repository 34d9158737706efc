/*
 * Runs the real program as a separate process and judges it by its exit code, its error output and
 * the settings file it leaves behind. Each test prepares a settings file or a game folder in
 * isolated locations first, so the user's own settings play no part.
 */
#include <gtest/gtest.h>

#include "support/game_folder.h"
#include "support/isolated_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

using testing::ProgramOptions;
using testing::runHalvren;
using testing::TempDir;

std::string settingsWith(const std::string& gamePath, const std::string& launcher) {
    // The tests swap out the exact text "log = warn", so its spelling and spacing here matter to
    // them.
    return "scaling = integer\nhires = 1\nupscale = xbr\nfullscreen = 0\ndebug = 0\nlog = warn\n"
           "fps_limit = 60\nfps_background = 15\npause_background = 1\nconsole = 0\nlauncher = " +
           launcher + "\ngame_path = " + gamePath + "\npackage = \n";
}

struct StartupFixture : testing::IsolatedRun {
    TempDir game;
};

TEST(Startup, NoArgumentsWithAUsableGamePathPlays) {
    StartupFixture f;
    testing::writeVardunFolder(f.game.path());
    f.appData.write("Halvren/halvren.cfg", settingsWith(f.game.path(), "0"));
    ProgramOptions options = f.options;
    options.timeoutSeconds = 3;  // the interactive game runs until it is stopped
    auto run = runHalvren({}, options);
    // -1 stands for a run stopped at the time limit, which is the good outcome here.
    EXPECT_EQ(run.exitCode, -1) << "the game should still be running: " << run.stderrText;
    EXPECT_EQ(run.stderrText.find("error"), std::string::npos) << run.stderrText;
}

TEST(Startup, CommandLineFolderIsRememberedOnlyWithPlay) {
    StartupFixture f;
    testing::writeVardunFolder(f.game.path());
    auto run = runHalvren({f.game.path(), "--quit-after", "0"}, f.options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // The newlines on both sides pin the whole line, so a path after the `=` would not match.
    EXPECT_NE(f.appData.read("Halvren/halvren.cfg").find("\ngame_path = \n"), std::string::npos);

    run = runHalvren({f.game.path(), "--play", "--quit-after", "0"}, f.options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(f.appData.read("Halvren/halvren.cfg").find("\ngame_path = " + f.game.path() + "\n"), std::string::npos);
}

TEST(Startup, ErrorsBeforeTheWindowArePrintedByName) {
    StartupFixture f;
    std::string quiet = settingsWith("", "0");
    // 10 is the length of "log = warn".
    quiet.replace(quiet.find("log = warn"), 10, "log = none");  // applies only from the window on
    f.appData.write("Halvren/halvren.cfg", quiet);
    auto run = runHalvren({f.game.file("missing")}, f.options);
    EXPECT_EQ(run.exitCode, 1);
    // Compared as a whole: one line and nothing else, even though the file asks for silence.
    EXPECT_EQ(run.stderrText, "error: FileNotFound\n");
}

TEST(Startup, LogLevelNoneSilencesAFailureAfterTheWindow) {
    StartupFixture f;
    testing::writeVardunFolder(f.game.path());
    std::string quiet = settingsWith("", "0");
    quiet.replace(quiet.find("log = warn"), 10, "log = none");
    f.appData.write("Halvren/halvren.cfg", quiet);
    // The game folder is good and the archive is not, so the failure comes after the window opens.
    auto run = runHalvren({f.game.path(), "--archive", "nowhere/none.dat"}, f.options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.stderrText, "");

    // The same failure at level `warn` shows that the silence above came from the setting.
    f.appData.write("Halvren/halvren.cfg", settingsWith("", "0"));
    run = runHalvren({f.game.path(), "--archive", "nowhere/none.dat"}, f.options);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.stderrText.ends_with("error: archive not found: nowhere/none.dat\nerror: ArchiveNotFound\n"))
        << run.stderrText;
}

}  // namespace
}  // namespace halvren::app
