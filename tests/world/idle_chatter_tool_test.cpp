// Idle chatter through the world tool's `chatter` step: the interval, the
// resets, a party of one and a hero without a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/class_levels.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

std::size_t count(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// Vardun's three heroes by their classic ids: Kestrov's and Belqa's rows
// are Vardun's own (Belqa's with an animation), the third has none.
class IdleChatterTool : public ::testing::Test {
protected:
    void SetUp() override {
        auto hero = [](int id) {
            return "int classic_id;\nfunction init() { classic_id = " + std::to_string(id) + "; }\n";
        };
        // One line for Belqa, two for Kestrov: a dialog run counts its file's lines.
        const std::string one = testing::dialogueText({{"Belqa", {"Quiet here."}}});
        const std::string two = testing::dialogueText({{"Belqa", {"Quiet here."}}, {"Kestrov", {"Hm."}}});
        testing::writeClassLevels(
            dir.file("dat"),
            {{"camp", {{"camp.lev", "int x;\n"}, {"kestrov.hro", hero(20)}, {"belqa.hro", hero(21)}, {"tomas.hro", hero(77)}}}},
            {{"idle_bx_01.dlg", one}, {"idle_kx_01.dlg", two}});
    }
    testing::ProgramRun run(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--game", dir.path()};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args);
    }
    testing::TempDir dir;
};

// The counter reaches 1,800 ticks: the selected hero plays its row's
// animation held and starts its dialog; while that runs, the counter stays 0.
TEST_F(IdleChatterTool, TheIntervalStartsTheHerosAnimationAndDialog) {
    const auto r = run({"start camp belqa", "chatter 1799", "chatter 1", "chatter 30"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    const std::string before = r.stdoutText.substr(0, r.stdoutText.find("idle 1799\n"));
    EXPECT_FALSE(has(before, "anim \"medicine\"")) << r.stdoutText;
    const std::string after = r.stdoutText.substr(r.stdoutText.find("idle 1799\nidle 0\n"));
    EXPECT_TRUE(has(after, "+ scriptlet_run 1 \"dialog\" 0 2 ")) << r.stdoutText;
    EXPECT_TRUE(has(after, "+ belqa anim \"medicine\" loop 0 blocking 1 ")) << r.stdoutText;
    EXPECT_TRUE(r.stdoutText.ends_with("idle 0\n")) << r.stdoutText;
    // Kestrov's row names no animation: the dialog alone.
    const auto k = run({"start camp kestrov", "chatter 1800"});
    ASSERT_EQ(k.exitCode, 0) << k.stderrText;
    EXPECT_FALSE(has(k.stdoutText, " blocking 1 ")) << k.stdoutText;
    EXPECT_TRUE(has(k.stdoutText, "+ scriptlet_run 1 \"dialog\" 0 3 ")) << k.stdoutText;
}

TEST_F(IdleChatterTool, ACutsceneResetsTheCounterAPartyOfOneKeepsIt) {
    const auto cut = run({"start camp belqa", "chatter 1000", "native belqa GUI_Disable 2", "chatter 1",
                          "native belqa GUI_Disable 0", "chatter 1799"});
    ASSERT_EQ(cut.exitCode, 0) << cut.stdoutText << cut.stderrText;
    EXPECT_TRUE(has(cut.stdoutText, "idle 1000\n")) << cut.stdoutText;
    EXPECT_TRUE(has(cut.stdoutText, "idle 0\n")) << cut.stdoutText;
    EXPECT_TRUE(cut.stdoutText.ends_with("idle 1799\n")) << cut.stdoutText;
    EXPECT_FALSE(has(cut.stdoutText, " blocking 1 ")) << cut.stdoutText;

    // With two of the three heroes gone the counter neither grows nor resets.
    const auto one = run({"start camp belqa", "chatter 1000", "native belqa DeleteObject tomas",
                          "native belqa DeleteObject kestrov", "chatter 5000"});
    ASSERT_EQ(one.exitCode, 0) << one.stdoutText << one.stderrText;
    EXPECT_TRUE(one.stdoutText.ends_with("idle 1000\n")) << one.stdoutText;
    EXPECT_FALSE(has(one.stdoutText, " blocking 1 ")) << one.stdoutText;
}

TEST_F(IdleChatterTool, AHeroWithoutARowResetsTheCounterAndNothingPlays) {
    const auto r = run({"start camp tomas", "chatter 1800", "chatter 5"});
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    EXPECT_TRUE(r.stdoutText.ends_with("idle 0\nidle 5\n")) << r.stdoutText;
    EXPECT_FALSE(has(r.stdoutText, " blocking 1 ")) << r.stdoutText;
    EXPECT_FALSE(has(r.stdoutText, "\"dialog\"")) << r.stdoutText;
}

// A project's idle_ticks row below 1: every call past the resets chatters,
// a call of no ticks too.
TEST(IdleChatterProject, AnIntervalBelowOneChattersEveryCall) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_start", dir.file("quest"),
                          std::filesystem::copy_options::recursive);
    std::string main = dir.read("quest/src/main.hvs");
    const std::string party = "party = [nato, nobody];";
    ASSERT_NE(main.find(party), std::string::npos);
    main.replace(main.find(party), party.size(), "party = [nato, vera];");
    main += "hero vera { hp = 20; walk_range = 3; }\n"
            "Value(name = idle_ticks, value = -5);\n"
            "IdleChatter(hero = \"vera\", dialog = \"vera_idle.dlg\", anim = \"wave\");\n";
    dir.write("quest/src/main.hvs", main);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto r = testing::runProgram(testing::worldToolPath(),
                                       {"--project", dir.file("quest"), "start camp vera", "chatter 0", "chatter 0", "dump"},
                                       options);
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    // The first call starts the animation with a cross-fade, the second restarts it.
    EXPECT_EQ(count(r.stdoutText, "+ vera anim \"wave\" loop 0 blocking 1 done 0 async 0 crossfade 10 changes 2\n"), 1u)
        << r.stdoutText;
    const std::size_t last = r.stdoutText.rfind("idle 0\n");
    ASSERT_NE(last, std::string::npos) << r.stdoutText;
    // The dump after both calls: the idle, then two plays.
    EXPECT_EQ(count(r.stdoutText.substr(last), "\nvera anim \"wave\" loop 0 blocking 1 done 0 async 0 crossfade 0 changes 3\n"),
              1u)
        << r.stdoutText;
}

}  // namespace
}  // namespace halvren
