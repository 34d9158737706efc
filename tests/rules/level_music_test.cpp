/*
 * Checks which music names a level gets from DistrictMusic rows and how a name becomes an .mp3
 * file name. load() parses rows from text and installs them in place of the built-in ones;
 * candidates() then asks for a level and joins the names it gets. The rules are global state, so
 * the fixture resets them before and after each test.
 */
#include "rules/level_music.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

class LevelMusicTest : public ::testing::Test {
protected:
    void SetUp() override { resetRules(); }
    void TearDown() override { resetRules(); }

    // Resets first, so that rows of an earlier load don't mix with these. A failed ASSERT returns
    // from load() alone, and the calling test goes on.
    static void load(const char* rows) {
        resetRules();
        setProjectMode(true);
        script::Arena& arena = rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            RowError code = RowError::notAValue;
            ASSERT_TRUE(parseExtraRow(arena, extraRulesBuilder(), *call, code)) << rowErrorText(code);
        }
        ASSERT_TRUE(installRules(rulesBuilder().record()));
        installExtraRows(extraRulesBuilder());
    }
    // The candidates joined by "|".
    static std::string candidates(std::string_view level) {
        const LevelMusic music = musicForLevel(level);
        std::string out;
        for (std::size_t i = 0; i < music.count; ++i) {
            if (i > 0) out += '|';
            out += music.names[i];
        }
        return out;
    }
};

TEST_F(LevelMusicTest, BuiltInRowsMatchByPrefix) {
    // The level's own name comes first, then the track of the matching row.
    EXPECT_EQ(candidates("03_museum_hall"), "03_museum_hall|03_museum");
    EXPECT_EQ(candidates("x01_port_dock"), "x01_port_dock|01_port");
    EXPECT_EQ(candidates("03_MUSEUM_hall"), "03_MUSEUM_hall");  // prefixes compare byte for byte
    EXPECT_EQ(candidates("02_lab"), "02_lab");
}

TEST_F(LevelMusicTest, InstalledRowsInOrder) {
    // A level key ignores case, so l01 finds L01, while a prefix doesn't. Rows are tried in order:
    // quietly isn't the level quiet, so it goes on to the prefix qui.
    load("DistrictMusic(level = \"L01\", track = \"first\");"
         " DistrictMusic(prefix = \"02_lab_\", track = \"lab\");"
         " DistrictMusic(prefix = \"02_Lab_\", track = \"other\");"
         " DistrictMusic(track = \"nowhere\");"
         " DistrictMusic(level = \"quiet\", track = \"\");"
         " DistrictMusic(prefix = \"qui\", track = \"later\");");
    EXPECT_EQ(candidates("l01"), "l01|first");
    EXPECT_EQ(candidates("02_lab_west"), "02_lab_west|lab");
    EXPECT_EQ(candidates("02_Lab_west"), "02_Lab_west|other");
    EXPECT_EQ(candidates("somewhere"), "somewhere");  // a row with neither key names no level
    EXPECT_EQ(candidates("quiet"), "quiet");  // the first match decides, even with no track
    EXPECT_EQ(candidates("quietly"), "quietly|later");
    EXPECT_EQ(candidates("03_museum_hall"), "03_museum_hall");  // the built-in rows are not used
}

TEST_F(LevelMusicTest, FileNameFitsItsBuffer) {
    EXPECT_EQ(*musicFileName("battle2"), "battle2.mp3");
    // The longest result is 112 characters: 108 plus the 4 of .mp3. With 109 it would be 113,
    // which is refused.
    EXPECT_EQ(musicFileName(std::string(108, 'm'))->size(), 112u);
    const Result<std::string> tooLong = musicFileName(std::string(109, 'm'));
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::rules
