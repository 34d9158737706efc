/*
 * Turns rows written as text into typed rule rows and checks the outcome: the code a text gets,
 * how a row with the key of an earlier one amends it, and how AiProfile fields are read. The
 * shared fixture loads a list of texts in order and returns a code for each, -1 for an accepted
 * row and an error number otherwise. The rows that remain are then read back by type. The
 * AiProfile test also parses single rows directly, which shows them before any merging.
 */
#include "rules/rows/game_rows.h"
#include "rules/rows/row_kind.h"

#include "rules/rows/ai_profile_row.h"
#include "row_kinds_support.h"

namespace halvren::rules {
namespace {

using GameRows = testing_rows::RuleRowsTest;

// Sets all fourteen fields, because a first Campaign row gets code 2 when point is left out. An
// empty string counts as given.
constexpr const char* kFullCampaign =
    "Campaign(level = \"01\", leader = \"K\", party = \"\", panel_first = \"K B\", area = \"a\", scene = \"s\", "
    "intro = \"i.avi\", startup = \"\", menu_logo = \"l.3df\", menu_music = \"menu\", credits_music = \"c\", "
    "credits = \"c.inf\", credits_video = \"\", point = 3)";

TEST_F(GameRows, Codes) {
    // The texts do not build on one another: the second would pass as an amendment if the full
    // campaign ahead of it still counted. A wrong value is reported ahead of missing fields, so
    // Campaign(point = "3") gives 13 and not 2.
    expectCodes({
        {kFullCampaign, -1},
        // Thirteen of the fourteen: no point.
        {"Campaign(level = \"01\", leader = \"K\", party = \"\", panel_first = \"K B\", area = \"a\", scene = \"s\", "
         "intro = \"i.avi\", startup = \"\", menu_logo = \"l.3df\", menu_music = \"menu\", credits_music = \"c\", "
         "credits = \"c.inf\", credits_video = \"\")",
         2},
        {"Campaign(point = \"3\")", 13},
        {"Campaign(level = port)", 15},
        {"Campaign()", 2},
        {"Character()", -1},
        {"Character(fighter_class = 3)", 15},
        {"ExpLevel(exp = 500)", 2},
        {"ExpLevel(level = 3)", 2},
        {"ExpLevel()", 2},
        {"Action(name = \"Take\", kind = Take)", 7},
        {"Action(name = \"Take\", kind = 1)", 15},
        {"Action(kind = take)", 2},
        {"Action()", 2},
        {"AiProfile()", -1},
        {"AiProfile(class = 14, mode = guard)", 13},
        {"AiProfile(decoys = \"yes\")", 13},
        {"AiProfile(scoring = a)", 15},
        {"AiProfile(class_name = 4)", 15},
        {"AiProfile(weight = 4)", 1},
    });
}

TEST_F(GameRows, CampaignAmendsItsOneRow) {
    auto codes = load({"Campaign(menu_music = \"x\")", kFullCampaign, "Campaign(menu_music = \"night\")",
                       "Campaign(point = [1])"});
    EXPECT_EQ(codes, (std::vector<int>{2, -1, -1, 13}));
    // this-> is needed because the new variable is also called rows and would hide the fixture's
    // method in its own initializer.
    auto rows = this->rows<CampaignRow>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].menuMusic, "night");
    EXPECT_EQ(rows[0].level, "01");
    EXPECT_EQ(rows[0].point, 3);
}

TEST_F(GameRows, KeysOfCharacterExpLevelAndAction) {
    auto codes = load({
        "Character(fighter = 110, as_enemy = true)",
        "Character(fighter = 110, as_hero = 1)",
        "Character()",
        "ExpLevel(level = 3, exp = 700)",
        "ExpLevel(level = 3)",
        "ExpLevel(level = 20, exp = 9000000)",
        "Action(name = \"Take\", kind = take)",
        "Action(name = \"take\", label = \"grab\")",
        "Action(name = \"Take\", classic_id = 9)",
    });
    EXPECT_EQ(codes, (std::vector<int>(9, -1)));
    auto characters = rows<CharacterRow>();
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].fighter.id, 110);
    EXPECT_TRUE(characters[0].asEnemy && characters[0].asHero);
    EXPECT_TRUE(characters[1].fighter.empty());
    EXPECT_FALSE(characters[1].asEnemy || characters[1].asHero);
    auto levels = rows<ExpLevelRow>();
    ASSERT_EQ(levels.size(), 2u);
    // ExpLevel(level = 3) alone would get code 2, but here it amends an existing row and keeps its
    // 700.
    EXPECT_EQ(levels[0].exp, 700);
    EXPECT_EQ(levels[1].exp, 9000000);
    auto actions = rows<ActionRow>();
    ASSERT_EQ(actions.size(), 2u);  // names compare case-sensitively
    EXPECT_EQ(actions[0].kind, ActionKind::take);
    EXPECT_EQ(actions[0].classicId, 9);
    EXPECT_EQ(actions[1].kind, ActionKind::call);
    EXPECT_EQ(actions[1].label, "grab");
}

TEST_F(GameRows, AiProfileFields) {
    struct Case {
        const char* row;
        std::string_view name;
        std::int32_t number;
    };
    // fighter writes both the name and the number, while fighter_class writes the name alone. So
    // fighter = "rat" after 110 leaves number 0, and fighter_class = "rat" after 12 keeps the 12.
    const Case fighters[] = {
        {"AiProfile(fighter = \"rat\", fighter = 110)", "", 110},
        {"AiProfile(fighter = 110, fighter = \"rat\")", "rat", 0},
        {"AiProfile(fighter_class = \"rat\", fighter = 12)", "", 12},
        {"AiProfile(fighter = 12, fighter_class = \"rat\")", "rat", 12},
    };
    for (const Case& c : fighters) {
        RowError code = RowError::notAValue;
        auto row = parseRow<AiProfileRow>(halvren::testing::parseRowCall(arena, c.row), nullptr, code);
        ASSERT_TRUE(row) << c.row;
        EXPECT_EQ(row->fighter.name, c.name) << c.row;
        EXPECT_EQ(row->fighter.id, c.number) << c.row;
    }

    auto codes = load({"AiProfile(class = 9, mode = 3, decoys = 1, scoring = \"a\", generic_ai = \"focused\")",
                       "AiProfile(class = 9, lock = 50)", "AiProfile(class = 9, class_name = \"x\")"});
    EXPECT_EQ(codes, (std::vector<int>{-1, -1, -1}));
    auto rows = this->rows<AiProfileRow>();
    // The first two rows share class 9 and merge, which gives the first row its lock. class_name
    // belongs to the key too, so the third row stands apart and has no lock.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].mode.present);
    EXPECT_EQ(rows[0].mode.value, 3);
    EXPECT_TRUE(rows[0].decoys.present && rows[0].decoys.value);
    EXPECT_TRUE(rows[0].lock.present);
    EXPECT_EQ(rows[0].scoring, "a");
    EXPECT_FALSE(rows[0].stepAway.present);
    EXPECT_EQ(rows[1].className, "x");
    EXPECT_FALSE(rows[1].lock.present);

    // present tells a field given as 0 from one left out: 0 reads as present and false.
    RowError code = RowError::notAValue;
    auto flag = readRowOptBool(halvren::testing::parseRowValue(arena, "0"), code);
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->present);
    EXPECT_FALSE(flag->value);
}

}  // namespace
}  // namespace halvren::rules
