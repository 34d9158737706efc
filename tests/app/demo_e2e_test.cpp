// The main job: the sample project the build writes, its generator's
// refusals, and the headless run of scripts/demo from the hall into the
// cellar's battle and to its end, twice, byte for byte, against the golden shot.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "base/fs.h"
#include "support/isolated_run.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/sample_project.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// The build folder, which holds the program, the sample project and the tool
// that writes it.
std::string buildFolder() { return std::filesystem::path(HALVREN_BINARY).parent_path().string(); }
std::string demoSampleProject() { return buildFolder() + "/sample-project"; }
std::string projectTool() { return buildFolder() + "/tests/make_sample_project"; }

std::vector<std::string> linesStartingWith(const std::string& text, std::string_view prefix) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string line = text.substr(at, eol - at);
        if (line.starts_with(prefix)) found.push_back(line);
        at = eol + 1;
    }
    return found;
}

// The folder the build wrote holds every file of the writers, byte for byte,
// and nothing else; its scripts check with no file left out.
TEST(SampleProject, TheBuildWroteTheWritersFilesAndTheyCheck) {
    const std::string folder = demoSampleProject();
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) ++written;
    const std::vector<testing::SampleProjectFile> files = testing::sampleProjectFiles();
    EXPECT_EQ(written, files.size());
    for (const testing::SampleProjectFile& file : files) {
        auto bytes = fs::readFile(folder + "/" + file.path);
        ASSERT_TRUE(bytes) << file.path;
        EXPECT_TRUE(*bytes == file.bytes) << file.path;
    }
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun check = testing::runProgram(buildFolder() + "/hvs", {"check", folder}, options);
    EXPECT_EQ(check.exitCode, 0) << check.stdoutText << check.stderrText;
    EXPECT_EQ(check.stderrText, "");
    EXPECT_NE(check.stdoutText.find(", 0 left out"), std::string::npos) << check.stdoutText;
}

// A project that cannot be written (its folder's parent is a file) stops the
// generator with the file named, and nothing is written.
TEST(SampleProject, AFailedWriteNamesTheFile) {
    testing::TempDir dir;
    dir.write("blocker", "a file where a folder must go");
    const std::string folder = dir.file("blocker/project");
    const testing::ProgramRun blocked = testing::runProgram(projectTool(), {folder});
    EXPECT_EQ(blocked.exitCode, 1);
    // The first path it cannot make is named: the staging folder beside the project.
    EXPECT_TRUE(blocked.stderrText.starts_with("make_sample_project: " + folder + ".tmp: ")) << blocked.stderrText;
    EXPECT_EQ(blocked.stderrText.find('\n'), blocked.stderrText.size() - 1) << blocked.stderrText;
    EXPECT_EQ(dir.read("blocker"), "a file where a folder must go");
}

// The hall is the project's own level: Vardun's folder has no archive of it,
// yet --start enters it, with the party at the entrance, and the view draws
// the project's own background.
TEST(SampleProject, ItsOwnLocationStartsAndShowsItsBackground) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const testing::ProgramRun run = isolated.run({demoSampleProject(), "--start", "location:hall@entrance", "--mute",
                                                  "--shot", work.file("hall.png"), "--time", "34"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("error"), std::string::npos) << run.stderrText;
    EXPECT_TRUE(testing::matchesGoldenPng(work.file("hall.png"), std::string(HALVREN_SOURCE_DIR) + "/tests/golden/demo/hall.png"));
}

// Arriving from the hall the party brings the weapons in its hands: on the
// console's `auto` the heroes strike with them and win the cellar.
TEST(SampleProject, FromTheHallTheHeroesOnAutoWinWithTheirOwnWeapons) {
    testing::TempDir work;
    testing::IsolatedRun isolated;
    isolated.options.workingFolder = work.path();
    isolated.options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    isolated.options.env["HALVREN_BATTLE_LOG"] = work.file("battle.log");
    const testing::ProgramRun run =
        isolated.run({sampleProject(), "--start", "location:hall@entrance", "--mute", "--input",
                      "W; w 1; c 223,115; w 150; c 435,170; w 550; x auto; w 3000; x map; q"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const std::string out = run.stdoutText + run.stderrText;
    EXPECT_NE(out.find("info: level -> cellar"), std::string::npos) << out;
    EXPECT_NE(out.find("console: battle: phase won"), std::string::npos) << out;
    const std::string log = work.read("battle.log");
    EXPECT_TRUE(log.find(": mira hits ") != std::string::npos || log.find(": bran hits ") != std::string::npos) << log;
}

struct DemoRun {
    testing::ProgramRun run;
    std::string shot;
    std::string log;
};

// Pinned to one processor when `oneProcessor`, else on all of them.
DemoRun runDemo(const testing::TempDir& out, bool oneProcessor) {
    testing::ProgramOptions options;
    options.env["HALVREN_DEMO_OUT"] = out.path();
    options.env["HALVREN_DEMO_BUILD"] = buildFolder();
    options.env["DISPLAY"] = std::nullopt;
    options.env["WAYLAND_DISPLAY"] = std::nullopt;
    options.timeoutSeconds = 280;
    DemoRun demo;
    const std::string script = std::string(HALVREN_SOURCE_DIR) + "/scripts/demo";
    demo.run = oneProcessor ? testing::runProgram("/usr/bin/taskset", {"-c", "0", "/bin/bash", script}, options)
                            : testing::runProgram("/bin/bash", {script}, options);
    if (auto shot = fs::readFile(out.file("shot.png"))) demo.shot = *shot;
    if (auto log = fs::readFile(out.file("demo-battle.log"))) demo.log = *log;
    return demo;
}

// The headless main job walks the road of a player's action: the battle is
// entered, a hero strikes, the rats plan their turns and carry them out, and
// the battle has its outcome by the script's last tick, which the script
// prints. A second run beside it, with another number of processors, writes
// the same shot and log, byte for byte; the shot is the golden frame.
TEST(DemoEndToEnd, TheHeadlessMainJobPlaysTheBattleToItsEnd) {
    testing::TempDir first, second;
    // The two runs go side by side, one on a single processor and one on
    // all: neither shares a file with the other.
    auto later = std::async(std::launch::async, [&second] { return runDemo(second, false); });
    const DemoRun a = runDemo(first, true);
    const DemoRun b = later.get();
    ASSERT_EQ(a.run.exitCode, 0) << a.run.stdoutText << a.run.stderrText;
    EXPECT_NE(a.run.stdoutText.find("no display: wrote " + first.file("shot.png") + " and " +
                                    first.file("demo-battle.log") + "\n"),
              std::string::npos)
        << a.run.stdoutText;
    const std::vector<std::string> outcomes = linesStartingWith(a.log, "  Outcome: ");
    ASSERT_EQ(outcomes.size(), 1u) << a.log;
    EXPECT_NE(a.run.stdoutText.find("battle: " + outcomes[0].substr(2) + "\nspeed: 75.7 game seconds in "), std::string::npos)
        << a.run.stdoutText;
    EXPECT_FALSE(linesStartingWith(a.log, "turn 0: mira hits ").empty()) << a.log;
    EXPECT_FALSE(linesStartingWith(a.log, "  AI final rat_").empty()) << a.log;
    EXPECT_FALSE(linesStartingWith(a.log, "turn 0: rat_").empty()) << a.log;
    EXPECT_EQ(a.run.stderrText.find("error"), std::string::npos) << a.run.stderrText;
    // Nothing of the run goes to the machine's own settings or saves.
    EXPECT_TRUE(std::filesystem::exists(first.file("demo-home/Halvren/halvren.cfg")));

    ASSERT_EQ(b.run.exitCode, 0) << b.run.stderrText;
    EXPECT_TRUE(a.shot == b.shot);
    EXPECT_EQ(a.log, b.log);
    EXPECT_TRUE(testing::matchesGoldenPng(first.file("shot.png"), std::string(HALVREN_SOURCE_DIR) + "/tests/golden/demo/shot.png"));
}

}  // namespace
}  // namespace halvren
