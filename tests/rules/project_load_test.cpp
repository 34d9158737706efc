/*
 * Runs whole project loads from in-memory sources against a temporary game folder, then checks the
 * returned data path, the warnings, the installed rules and the battle list derived from the
 * scripts. The fixture's load() builds the description and hands the sources over. Results are
 * read back through process-wide accessors such as rulesGeneration(), projectMode() and
 * loadedProject(), so the fixture resets that state before and after each test. A separate table
 * checks the key line search on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "data/key_line.h"
#include "rules/load/data_blocks.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "support/game_folder.h"
#include "support/script_project.h"
#include "support/temp_dir.h"

namespace halvren::rules {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class ProjectLoading : public ::testing::Test {
protected:
    void SetUp() override {
        resetProgramState();
        // A successful load returns the path of game/dat, so that folder has to exist; writing an
        // empty file into it creates it.
        dir.write("game/dat/keep", "");
    }
    void TearDown() override { resetProgramState(); }

    // The game path is relative to the temporary folder: "game" finds the folder made in SetUp,
    // while "" and "elsewhere" are the failing cases.
    Result<std::string> load(std::vector<ProjectSourceFile> sources, std::string game = "game") {
        ProjectDescription description;
        description.manifest.game = std::move(game);
        return loadProject(dir.path(), std::move(description), std::move(sources));
    }

    // Flattens the locations to (battle, folder) pairs, so that a test can compare the whole list,
    // order included, in one expectation.
    static Pairs locationPairs() {
        Pairs pairs;
        for (const BattleLocation& entry : battleLocations()) pairs.emplace_back(entry.battle, entry.folder);
        return pairs;
    }

    // Tests about something else add this source, because a load that has sources but lacks these
    // rows ends with MissingRow.
    static ProjectSourceFile required() { return {"required.hvs", testing::requiredProjectRows()}; }

    testing::TempDir dir;
};

// Both early failures leave the generation where it was, which shows that the rules were not reset
// yet. An empty game path gives NoGame; a folder that does not exist gives FileNotFound.
TEST_F(ProjectLoading, AnEmptyGamePathFailsBeforeAnyStateChanges) {
    const std::uint64_t generation = rulesGeneration();
    auto dat = load({required()}, "");
    ASSERT_FALSE(dat);
    EXPECT_EQ(dat.error(), Error::NoGame);
    EXPECT_EQ(rulesGeneration(), generation);
    EXPECT_FALSE(projectMode());
    EXPECT_EQ(loadedProject(), nullptr);

    auto missing = load({required()}, "elsewhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::FileNotFound);
    EXPECT_EQ(rulesGeneration(), generation);
}

// The first load fills the battle list, so the empty list after the second one proves that the
// second load cleared it. With no sources at all the required rows are not asked for, though a
// source without them fails the load.
TEST_F(ProjectLoading, NoSourcesLoadsWithAnEmptyBattleList) {
    ASSERT_TRUE(load({required(), {"b.hvs", "battle b { }"}, {"locations/town/a.hvs", "level::Load(\"b\")"}}));
    ASSERT_EQ(battleLocations().size(), 1u);
    const std::uint64_t generation = rulesGeneration();
    LogCapture capture;
    auto dat = load({});
    ASSERT_TRUE(dat) << errorName(dat.error());
    EXPECT_EQ(*dat, dir.file("game/dat"));
    EXPECT_EQ(capture.text(), "");
    EXPECT_GT(rulesGeneration(), generation);
    EXPECT_TRUE(projectMode());
    EXPECT_TRUE(battleLocations().empty());
    // Zero, although the built-in record has twelve values: a loaded project replaces that record
    // rather than adding to it.
    EXPECT_EQ(activeRules().slots[static_cast<std::size_t>(RuleSlot::Value)].count, 0u);
    ASSERT_NE(loadedProject(), nullptr);
    EXPECT_TRUE(loadedProject()->sources.empty());
}

// A missing row is found late, after the reset and after the rows went in. The generation has
// moved and project mode is on, yet loadedProject() is null, so project mode alone is no proof of
// a loaded project.
TEST_F(ProjectLoading, AFailureAfterTheResetLeavesProjectMode) {
    const std::uint64_t generation = rulesGeneration();
    auto dat = load({{"main.hvs", "Value(name = crit_pm, value = 1);"}});
    ASSERT_FALSE(dat);
    EXPECT_EQ(dat.error(), Error::MissingRow);
    EXPECT_GT(rulesGeneration(), generation);
    EXPECT_TRUE(projectMode());
    EXPECT_EQ(loadedProject(), nullptr);
    // The rows were installed before the check.
    EXPECT_EQ(activeRules().slots[static_cast<std::size_t>(RuleSlot::Value)].count, 1u);
}

// Each case loads one text and expects success or a single missing row warning. Where several rows
// are missing, the order of the checks decides which is told: the last two cases have no Windows,
// menu or music either, but report only the game start.
TEST_F(ProjectLoading, TheFirstMissingRequiredRowIsTold) {
    struct Case {
        std::string text;
        std::string warning;  // empty: the load succeeds
    };
    const std::string windows = "Windows(skills = place(at = [5, 40], from = [0, 40], size = [1, 1]), "
                                "skills_inventory = [1, 1], stats = place(at = [1, 1], from = [1, 1], size = [1, 1]), "
                                "stats_inventory = [1, 1], level_up = [1, 1]);\n";
    const std::string menu = "MainMenu(model = \"m\", anim = \"a\", light = \"l\", circle = \"c\", flare = \"f\", "
                             "lens = \"l\", lens2 = \"l\", arrow = \"a\", cursor = \"c\", font = \"f\", glow = \"g\");\n";
    const std::string game = "game g { start = level::town; music = Music(battle = \"b\"); anims = Anims(); "
                             "holds = Holds(); }\n";
    // The game values may come from a game block or from the separate rows Campaign, ExeMusic,
    // ExeAnims and HoldPoints. Row names match in any case, and windows(x = 1) is enough to count
    // as present. The block word and its fields are stricter: neither Game nor Start is accepted
    // for game and start.
    const Case cases[] = {
        {game + windows + menu + "UiSounds();", ""},
        {game + "windows(x = 1);\nmainmenu(x = 1);\nuisounds();", ""},
        {"Campaign(level = \"town\"); ExeMusic(); ExeAnims(); HoldPoints();" + windows + menu + "UiSounds();", ""},
        {game + menu + "UiSounds();",
         "warning: rules: no Windows(\u2026) row: a project needs one (no Classic default stands in)\n"},
        {windows + menu,
         "warning: rules: no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)\n"},
        {"Campaign(level = \"town\");" + windows + menu + "UiSounds();",
         "warning: rules: no game music: the game block needs music = Music(level_up = \"\u2026\", battle_enter = "
         "\"\u2026\", \u2026)\n"},
        {"game g { Start = level::town; }",
         "warning: rules: no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)\n"},
        {"Game g { start = level::town; }",
         "warning: rules: no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        resetProgramState();
        // Declared outside the inner block, because the capture ends there and its text is still
        // needed afterwards.
        std::string warnings;
        {
            LogCapture capture;
            auto dat = load({{"main.hvs", c.text}});
            EXPECT_EQ(bool(dat), c.warning.empty());
            if (!dat) {
                EXPECT_EQ(dat.error(), Error::MissingRow);
            }
            warnings = capture.text();
        }
        if (!c.warning.empty()) {
            // Other warnings may come first, so only the end is matched. The search then proves
            // that no second missing row was told: its first hit must lie exactly where the
            // expected text begins.
            EXPECT_TRUE(warnings.ends_with(c.warning)) << warnings;
            EXPECT_EQ(warnings.find("warning: rules: no", 0), warnings.size() - c.warning.size()) << warnings;
        }
    }
}

// The log level mutes the line but not the result. The error is still returned, and
// missingRowMessage() gives the text without the "warning: rules: " prefix.
TEST_F(ProjectLoading, AMissingRowIsReturnedAtLogNoneToo) {
    setLogLevel(LogLevel::none);
    LogCapture capture;
    auto dat = load({{"main.hvs", "Value(name = crit_pm, value = 1);"}});
    // Logging is turned back on before the first ASSERT, which could otherwise leave the test with
    // the level still at none.
    setLogLevel(LogLevel::warn);
    ASSERT_FALSE(dat);
    EXPECT_EQ(dat.error(), Error::MissingRow);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(missingRowMessage(),
              "no game start: the game block needs start = ~l\"\u2026\" (the level a new game opens)");
}

// A battle's location is the folder it is launched from, followed through chains: town starts
// scene x, the intro scene named x loads b1, and b1 loads b2, so both battles land in town. port
// is a level and "nothing" has no block, so neither is listed. dock does not count for b3, as the
// quoted name stands on the line after the call. B2 is listed in lower case, and neither a file
// directly under locations nor the folders "." and ".." become a location.
TEST_F(ProjectLoading, BattlesAreFoundWhereTheyAreLaunchedFrom) {
    auto dat = load({required(),
                     {"battles.hvs", "battle b1 { } battle B2 { } battle b3 { } level port { }"},
                     {"scenes/intro.hvs", "scene intro { name = \"x\"; }\nscene {\n    LOADLEVEL(\"b1\")\n    LOADLEVEL(\"port\")\n}\n"},
                     {"locations/town/main.hvs", "// scene::Start(\"X\")\nscene::Start(\"x\")\n"},
                     {"battles/b1/main.hvs", "level::Load(\"b2\")\nlevel::Load(\"port\")\n"},
                     {"battles/b3/main.hvs", "level::LoadAB(\"b3\")\n"},
                     {"locations/lonely.hvs", "level::Load(\"b1\")\n"},
                     {"locations/../main.hvs", "level::Load(\"b1\")\n"},
                     {"locations/./main.hvs", "level::Load(\"b1\")\n"},
                     {"locations/dock/main.hvs", "level::Load(\n\"b3\")\nlevel::Load(\"nothing\")\n"}});
    ASSERT_TRUE(dat) << errorName(dat.error());
    EXPECT_EQ(*dat, dir.file("game/dat"));
    // (b2, b1) takes the place b1 is launched from; b3 only launches itself.
    EXPECT_EQ(locationPairs(), (Pairs{{"b1", "town"}, {"b2", "town"}, {"b3", "b3"}}));
    ASSERT_NE(loadedProject(), nullptr);
    EXPECT_EQ(firstBattleBlockName(), "b1");
}

TEST_F(ProjectLoading, OnlyTheRequiredRowsGiveAnEmptyBattleList) {
    ASSERT_TRUE(load({required()}));
    EXPECT_TRUE(battleLocations().empty());
    EXPECT_EQ(firstBattleBlockName(), std::nullopt);
    EXPECT_EQ(projectSources().size(), 1u);
}

// The key is searched from start on, then a quoted text on the same line. A missing key, a start
// past the end, a quote on the next line or one that is not closed give nullopt, while "" counts
// as found and gives an empty text.
TEST(KeyLine, FindsTheQuotedTextOnTheKeysLine) {
    struct Case {
        const char* text;
        const char* key;
        std::size_t start;
        std::optional<std::string_view> found;
    };
    // Start 3 lies inside the first LOADLEVEL(, so the search goes on to the second and finds "b".
    // Comments are not skipped: "named" is taken although it follows //.
    const Case cases[] = {
        {"scene \"intro\"", "scene ", 0, "intro"},
        {"a scene x {\nLOADLEVEL(\"b1\")", "scene ", 0, std::nullopt},
        {"scene x { // \"named\" \"other\"", "scene ", 0, "named"},
        {"LOADLEVEL(\"a\") LOADLEVEL(\"b\")", "LOADLEVEL(", 3, "b"},
        {"scene \"open", "scene ", 0, std::nullopt},
        {"scene \"\"", "scene ", 0, ""},
        {"nothing", "scene ", 0, std::nullopt},
        {"scene \"x\"", "scene ", 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(data::findKeyLine(c.text, c.key, c.start), c.found);
    }
}

// A big legal script, code-heavy or made of data blocks: the rules load (its
// parse and rows in the rules arena, with the texts it keeps) and the
// project's linked definition each hold at most ten bytes per source byte,
// counted by the bytes their arenas take.
TEST_F(ProjectLoading, ABigScriptCostsAtMostTenBytesPerSourceByteInEachArena) {
    const std::pair<const char*, std::string> cases[] = {
        {"code", testing::bigScriptText(4u << 20)},
        {"blocks", testing::bigBlockScriptText(100000)},
    };
    for (const auto& [name, big] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(load({required(), {"big.hvs", big}}));
        ASSERT_NE(loadedProject(), nullptr);
        // Both sources must have been parsed; a dropped big.hvs would make the arenas look cheap.
        ASSERT_EQ(loadedProject()->scriptFiles.size(), 2u);
        std::size_t sourceBytes = 0;
        for (const ProjectSourceFile& source : projectSources()) sourceBytes += source.text.size();
        const double limit = 10.0 * static_cast<double>(sourceBytes);
        const auto perByte = [&](std::size_t bytes) { return static_cast<double>(bytes) / static_cast<double>(sourceBytes); };
        // The source size is added for the texts that are kept, so the arena itself may reserve at
        // most nine bytes per source byte: 9000 for a source of 1000.
        const std::size_t rules = rulesArena().bytesReserved() + sourceBytes;
        EXPECT_LE(static_cast<double>(rules), limit) << perByte(rules) << " bytes per byte";
        const std::size_t project = loadedProject()->scriptArena->bytesReserved();
        EXPECT_LE(static_cast<double>(project), limit) << perByte(project) << " bytes per byte";
    }
}

}  // namespace
}  // namespace halvren::rules
