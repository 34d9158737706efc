/*
 * Turns the text of a single game block into rows through appendGameBlockRows and compares the
 * rows as text. The fixture's convert does the parsing and returns all rows in order, and campaign
 * picks out the one Campaign row. The tests go from single fields to warnings, then to the rows
 * that exist only when the block has a start field, and finally to the order of the rows and to
 * records recognised by their type name in any field.
 */
#include "rules/load/game_block.h"

#include "base/log.h"
#include "block_rows_support.h"

namespace halvren::rules {
namespace {

using testing_blocks::Lines;

// The parser, the arena and the rows list come from the base class, so they are shared by all
// conversions within one test.
class GameBlock : public testing_blocks::BlockRowsTest {
protected:
    // The rows of the text's one game block.
    Lines convert(std::string_view text) {
        // Needed because appendGameBlockRows adds to the list it is given, and the tests call
        // convert in loops. Without it the rows of earlier cases would stay in front.
        rows.clear();
        auto blocks = parse(text);
        EXPECT_EQ(blocks.size(), 1u);
        // The check above does not stop the function, so this return keeps blocks[0] from being
        // read when nothing was parsed.
        if (blocks.size() != 1) return {};
        EXPECT_TRUE(appendGameBlockRows(arena, *blocks[0].block, rows));
        return texts(rows);
    }
    // The Campaign row alone, or empty.
    std::string campaign(std::string_view fields) {
        // The fields go between the braces unchanged, so each text must bring its own closing
        // semicolons. rfind with position 0 tests whether the row starts with the prefix.
        for (const std::string& row : convert("game g { " + std::string(fields) + " }"))
            if (row.rfind("Campaign(", 0) == 0) return row;
        return {};
    }
};

// A Campaign row with the given texts for level and a few other arguments.
std::string campaignRow(const char* level, const char* intro = "", const char* menuMusic = "",
                        const char* creditsMusic = "", int point = 0, const char* panel = "") {
    // Rows are compared as whole strings, so the order of arguments, the spacing and the quotes
    // must match exactly. Only point is written without quotes. Arguments that have no parameter
    // here are always empty.
    return std::string("Campaign(level = \"") + level + "\", leader = \"\", area = \"\", scene = \"\", intro = \"" +
           intro + "\", startup = \"\", menu_logo = \"\", credits = \"\", credits_video = \"\", menu_music = \"" +
           menuMusic + "\", credits_music = \"" + creditsMusic + "\", point = " + std::to_string(point) +
           ", party = \"\", panel_first = \"" + panel + "\")";
}

TEST_F(GameBlock, FieldRows) {
    struct Case {
        const char* fields;
        Lines rows;
    };
    // The level of an ExpLevel row is the entry's index in the list. A HeroAttack record without
    // weapon gets weapon = 0 in front, while one that has it, or a record of another type, passes
    // through as written. A plain value picks its row by form: a number makes an int Setting and a
    // list of three an rgba one, even with a minus sign before it.
    const Case cases[] = {
        {"exp_levels = [0, 100, 300];",
         {"ExpLevel(level = 0, exp = 0)", "ExpLevel(level = 1, exp = 100)", "ExpLevel(level = 2, exp = 300)"}},
        {"exp_levels = [];", {}},
        {"hero_attack = HeroAttack(hero = 3);", {"HeroAttack(weapon = 0, hero = 3)"}},
        {"hero_attack = HeroAttack(hero = 3, weapon = 9);", {"HeroAttack(hero = 3, weapon = 9)"}},
        {"hero_attack = Other(1, hero = 3);", {"Other(1, hero = 3)"}},
        {"hero_attack = 4; crit_pm = -0.5;",
         {"Setting(name = \"hero_attack\", int = 4)", "Value(name = \"crit_pm\", value = -0.5)"}},
        {"hero_attack = -[1, 2, 3];", {"Setting(name = \"hero_attack\", rgba = -[1, 2, 3])"}},
        {"crit_pm = 150; lose_on_hero_death = true;",
         {"Value(name = \"crit_pm\", value = 150)", "Value(name = \"lose_on_hero_death\", value = true)"}},
        {"crit_pm = Value(name = rage_pm, value = 2);", {"Value(name = rage_pm, value = 2)"}},
        // Fields this step does not read, and a name that differs in case.
        {"Crit_pm = 4; leader = kid; party = [kid];", {}},
        // Without start nothing of the campaign set is made.
        {"music = Music(menu = \"m\", battle = \"b\"); anims = Anims(walk = 1); holds = Holds(a = 1); "
         "intro = [Video(name = \"v\")]; exp_levels = [5];",
         {"ExpLevel(level = 0, exp = 5)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(convert("game g { " + std::string(c.fields) + " }"), c.rows) << c.fields;
}

TEST_F(GameBlock, FieldsOfTheWrongFormAreWarned) {
    // Must exist before convert runs, or the warnings would not be captured.
    LogCapture log;
    // A field of the wrong form is skipped with a warning and the rest of the block is still read,
    // so crit_pm gives its row. hero_attack appears twice and is reported each time.
    EXPECT_EQ(convert("game main { exp_levels = 100; hero_attack = \"x\"; hero_attack = !3; crit_pm = 2; }"),
              (Lines{"Value(name = \"crit_pm\", value = 2)"}));
    // Comparing the whole log also fixes the order of the warnings and rules out extra ones.
    EXPECT_EQ(log.text(),
              "warning: settings main: exp_levels: expected [exp, \u2026]\n"
              "warning: settings main: hero_attack: expected a number or [r, g, b]\n"
              "warning: settings main: hero_attack: expected a number or [r, g, b]\n");
}

TEST_F(GameBlock, CampaignTexts) {
    struct Case {
        const char* fields;
        std::string row;
    };
    // start is brought down to a name: level::town gives town, while the @ form keeps its full
    // path. The first start wins if there are two, and start = 3 still makes a row, with an empty
    // level. For panel_first, members named in party_order come first and the rest of the party
    // follows: party [a, b, c] with order [c, x, a] gives c a b, as x is not in the party. Repeats
    // and numbers are dropped, so [a, m::b, a, 4] with [b, m::b] gives b a.
    const Case cases[] = {
        {"start = level::town;", campaignRow("town")},
        {"start = \"01\";", campaignRow("01")},
        {"start = @places::dock;", campaignRow("places::dock")},
        {"start = 3;", campaignRow("")},
        {"start = town; start = other;", campaignRow("town")},
        {"start = Level(name = \"harbour\", x = 1);", campaignRow("harbour")},
        {"start = t; start_point = 2;", campaignRow("t", "", "", "", 2)},
        {"start = t; start_point = \"2\";", campaignRow("t")},
        {"start = t; intro = [Video(name = \"a\", x = 10), \"b\"];", campaignRow("t", "a b")},
        {"start = t; music = Music(menu = \"m1\", credits = \"c1\");", campaignRow("t", "", "m1", "c1")},
        {"start = t; music = Music(menu = [b1, b2]);", campaignRow("t", "", "b1 b2")},
        {"start = t; party = [a, b, c]; party_order = [c, x, a];", campaignRow("t", "", "", "", 0, "c a b")},
        {"start = t; party = [a, m::b, a, 4]; party_order = [b, m::b];", campaignRow("t", "", "", "", 0, "b a")},
        {"start = t; party_order = [c, a];", campaignRow("t")},
        {"start = t; party = a; party_order = [a];", campaignRow("t")},
    };
    for (const Case& c : cases) EXPECT_EQ(campaign(c.fields), c.row) << c.fields;
    // Fills the arguments that campaignRow leaves empty. The path a::b is cut to its last part,
    // and the startup entries are joined with a space.
    EXPECT_EQ(campaign("start = t; leader = \"K\"; start_area = a::b; start_scene = s; startup = [\"x\", \"y\"]; "
                       "menu_logo = \"l.png\"; credits = \"c.inf\"; credits_video = \"cv\";"),
              "Campaign(level = \"t\", leader = \"K\", area = \"b\", scene = \"s\", intro = \"\", startup = \"x y\", "
              "menu_logo = \"l.png\", credits = \"c.inf\", credits_video = \"cv\", menu_music = \"\", "
              "credits_music = \"\", point = 0, party = \"\", panel_first = \"\")");
}

TEST_F(GameBlock, MusicAnimsHoldsAndVideos) {
    struct Case {
        const char* fields;
        Lines rows;  // the rows before Campaign
    };
    // level_up and battle_enter are written first in ExeMusic even when not given, and menu and
    // credits are left out because they belong to Campaign. An empty Music() makes no row, but an
    // empty Holds() does. The type name of anims does not matter, as Whatever shows. Videos get x,
    // y, double and name in that order, then any extras; plain strings and records of other types
    // make no video row.
    const Case cases[] = {
        {"music = Music(menu = \"m1\", credits = \"c1\", battle = \"b1\");",
         {"ExeMusic(level_up = \"\", battle_enter = \"\", battle = \"b1\")"}},
        {"music = Music(level_up = \"lu\");", {"ExeMusic(level_up = \"lu\", battle_enter = \"\")"}},
        {"music = Music(x = [b1, b2], level_up = a::lu);",
         {"ExeMusic(level_up = \"lu\", battle_enter = \"\", x = \"b1 b2\")"}},
        {"music = Music();", {}},
        {"music = Music(\"m\");", {}},
        {"music = \"m\"; anims = 3; holds = [Holds(a = 1)]; intro = Video(name = \"a\");", {}},
        {"anims = Whatever(walk = 2, run = 3); holds = Holds();", {"ExeAnims(walk = 2, run = 3)", "HoldPoints()"}},
        {"startup = [Video(name = \"s\")]; intro = [Video(name = \"a\", x = 10, extra = 1), \"b\", Film(name = \"f\"), "
         "Video(double = true, name = \"c\")];",
         {"ExeVideo(x = 10, y = 0, double = false, name = \"a\", extra = 1)",
          "ExeVideo(x = 0, y = 0, double = true, name = \"c\")", "ExeVideo(x = 0, y = 0, double = false, name = \"s\")"}},
    };
    for (const Case& c : cases) {
        Lines got = convert("game g { start = t; " + std::string(c.fields) + " }");
        // back and pop_back below are undefined on an empty list, so the test must stop here.
        ASSERT_FALSE(got.empty()) << c.fields;
        // Campaign comes after all rows of this group; it is checked once and removed so that the
        // table need not repeat it.
        EXPECT_EQ(got.back().rfind("Campaign(", 0), 0u) << c.fields;
        got.pop_back();
        EXPECT_EQ(got, c.rows) << c.fields;
    }
}

TEST_F(GameBlock, RowOrderOfOneBlock) {
    // The fields are deliberately in another order than the rows: holds is written first but its
    // row is fifth, and intro videos come before startup ones. The Setting made from Sound comes
    // last, after Campaign.
    Lines got = convert(
        "game g { holds = Holds(a = 1); intro = [Video(name = \"v\")]; crit_pm = 5; anims = Anims(w = 1); "
        "music = Music(battle = \"b\"); start = t; exp_levels = [0]; startup = [Video(name = \"s\")]; "
        "sound = Sound(volume_start = 320); }");
    EXPECT_EQ(got, (Lines{
                       "Value(name = \"crit_pm\", value = 5)",
                       "ExpLevel(level = 0, exp = 0)",
                       "ExeMusic(level_up = \"\", battle_enter = \"\", battle = \"b\")",
                       "ExeAnims(w = 1)",
                       "HoldPoints(a = 1)",
                       "ExeVideo(x = 0, y = 0, double = false, name = \"v\")",
                       "ExeVideo(x = 0, y = 0, double = false, name = \"s\")",
                       "Campaign(level = \"t\", leader = \"\", area = \"\", scene = \"\", intro = \"v\", "
                       "startup = \"s\", menu_logo = \"\", credits = \"\", credits_video = \"\", menu_music = \"\", "
                       "credits_music = \"\", point = 0, party = \"\", panel_first = \"\")",
                       "Setting(name = \"sound_volume_start\", float = 320)",
                   }));
}

TEST_F(GameBlock, LiteralTypesOfAnyFieldAlsoTheOnesStepATakes) {
    // Here the type name decides, not the field. The Sound under crit_pm gives two rows, once
    // copied as the field's own record and once as a Setting, while Other with the same argument
    // gives none.
    EXPECT_EQ(convert("game g { crit_pm = Sound(volume_start = 1); x = Motion(); y = Other(volume_start = 2); }"),
              (Lines{"Sound(volume_start = 1)", "Setting(name = \"sound_volume_start\", float = 1)"}));
}

}  // namespace
}  // namespace halvren::rules
