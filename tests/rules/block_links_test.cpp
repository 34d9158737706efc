/*
 * Checks the links that turn a block's fields into rows keyed by that block. Each text is parsed,
 * every top-level block is linked together with its module, and the blocks nested in it are linked
 * right after. The rows are compared as text and in order, so the tests fix the spelling of the
 * key, the order of the links and which links a nested block may use. Fields that can't be linked
 * give a warning and no row, and captured logs check those.
 */
#include "rules/load/block_links.h"

#include "base/log.h"
#include "block_rows_support.h"

namespace halvren::rules {
namespace {

using testing_blocks::Lines;

class BlockLinks : public testing_blocks::BlockRowsTest {
protected:
    // Every top-level block linked as the loader does: its own links, then
    // its nested blocks'.
    Lines link(std::string_view text) {
        rows.clear();
        for (const auto& top : parse(text)) {
            EXPECT_TRUE(linkBlockFieldsToRows(arena, top.module, *top.block, rows, false));
            // Only the list of blocks is passed on, without the module, so a nested block can be
            // keyed by its bare name alone.
            EXPECT_TRUE(linkNestedBlocks(arena, top.block->blocks, rows));
        }
        return texts(rows);
    }
};

// The rows must match in number and order. An empty list means that the text may not produce a row
// at all.
struct LinkCase {
    const char* text;
    Lines rows;
};

TEST_F(BlockLinks, KeysMarksAndForms) {
    // The key's form depends on the link. Fighters and heroes are marked ~c, weapons ~w and items
    // ~i, each with the module in front. Levels and scenes are plain names without it, so world's
    // town is just "town", and Device has the module but no mark. A flag needs the literal true:
    // extra_wait = 1 gives nothing.
    const LinkCase cases[] = {
        // Value links: qualified and marked, or bare.
        {"module characters { fighter rat { report_icon = \"rat.png\"; } }",
         {"KillIcon(fighter = ~c\"characters::rat\", icon = \"rat.png\")"}},
        {"fighter rat { report_icon = \"rat.png\"; }", {"KillIcon(fighter = ~c\"rat\", icon = \"rat.png\")"}},
        {"module weapons { weapon pistol { weapon_sound = \"bang\"; skill_icon = \"p.png\"; } }",
         {"SkillIcon(weapon = ~w\"weapons::pistol\", icon = \"p.png\")",
          "WeaponSound(weapon = ~w\"weapons::pistol\", sound = \"bang\")"}},
        {"module world { level town { music = \"town.ogg\"; grid_floor = 2; } }",
         {"GridFloor(level = \"town\", z = 2)", "DistrictMusic(level = \"town\", track = \"town.ogg\")"}},
        {"module m { hero kid { spins = [1, 2]; } }", {"FighterStrike(special = ~c\"m::kid\", spins = [1, 2])"}},
        // Flags.
        {"hero kid { extra_wait = true; }", {"WdelayHero(hero = ~c\"kid\")"}},
        {"hero kid { extra_wait = false; }", {}},
        {"hero kid { extra_wait = 1; }", {}},
        // Whole rows: the kind compared case-blind, spelled as the link
        // spells it; positional arguments are not carried over.
        {"module c { fighter rat { immunity = resist(3, resist = [fire]); } }",
         {"Resist(fighter = ~c\"c::rat\", resist = [fire])"}},
        {"module c { item pill { medicine = Medicine(heal = 5); } }", {"Medicine(item = ~i\"c::pill\", heal = 5)"}},
        {"module c { weapon gun { device = Device(kind = 1); } fighter bot { device = Device(kind = 2); } }",
         {"Device(archetype = \"c::gun\", kind = 1)", "Device(archetype = \"c::bot\", kind = 2)"}},
        {"module s { scene intro { repeat_trim = RepeatTrim(frames = 3); } }",
         {"RepeatTrim(scene = \"intro\", frames = 3)"}},
        {"game g { states = [StateEffect(name = \"a\"), StateEffect(name = \"b\")]; }",
         {"StateEffect(name = \"a\")", "StateEffect(name = \"b\")"}},
        {"fighter rat { immunity = []; }", {}},
        // A field of a kind the link does not name, and a field name that
        // differs in case, give nothing.
        {"weapon rat { report_icon = \"a\"; } fighter rat { Report_icon = \"a\"; }", {}},
        // The first field of a name counts.
        {"fighter rat { report_icon = \"a\"; report_icon = \"b\"; }", {"KillIcon(fighter = ~c\"rat\", icon = \"a\")"}},
        // Rows come in the table's order, not the fields'.
        {"fighter rat { glow = Glow(r = 1); report_icon = \"i\"; extra_wait = true; }",
         {"KillIcon(fighter = ~c\"rat\", icon = \"i\")", "WdelayHero(hero = ~c\"rat\")",
          "Glow(fighter = ~c\"rat\", r = 1)"}},
        // Keys taken from another field of the block, as written.
        {"weapon pistol { class = 3; class_rules = WeaponClass(range = 4); }", {"WeaponClass(name = 3, range = 4)"}},
        {"weapon pistol { class = pistols; class_zone = Pattern(cells = [1]); }",
         {"Pattern(name = \"pistols\", cells = [1])"}},
        {"fighter rat { battle_class = ~c\"vermin\"; class_ai = AiProfile(mode = 1); "
         "class_abilities = Abilities(list = [a]); }",
         {"AiProfile(class_name = ~c\"vermin\", mode = 1)", "Abilities(class_name = ~c\"vermin\", list = [a])"}},
        {"battle b1 { mode = night::dark; transform = Transform(hue = 2); }",
         {"Transform(mode = \"night::dark\", hue = 2)"}},
    };
    for (const LinkCase& c : cases) EXPECT_EQ(link(c.text), c.rows) << c.text;
}

TEST_F(BlockLinks, ANestedBlockGivesOnlyItsNestedLinksUnderItsBareName) {
    // The guard and the club each set fields that would link at the top level but not here:
    // extra_wait and glow for the guard, weapon_sound for the club. Leaving out the expected
    // absences would make the test pass for a block treated as top-level.
    Lines got = link(
        "module world { level town { music = \"t.ogg\";\n"
        "  fighter guard { report_icon = \"g.png\"; extra_wait = true; glow = Glow(r = 1);\n"
        "    abilities = Abilities(list = [a]); battle_class = 4; class_ai = AiProfile(mode = 3);\n"
        "    fighter pup { report_icon = \"p.png\"; } }\n"
        "  weapon club { weapon_sound = \"thud\"; class = 2; class_rules = WeaponClass(range = 1); } } }");
    // Nested blocks are walked depth first: pup lies inside guard, so its row comes after guard's
    // rows and before the club's.
    EXPECT_EQ(got, (Lines{
                       "DistrictMusic(level = \"town\", track = \"t.ogg\")",
                       "KillIcon(fighter = \"guard\", icon = \"g.png\")",
                       "Abilities(fighter = \"guard\", list = [a])",
                       "AiProfile(class_name = 4, mode = 3)",
                       "KillIcon(fighter = \"pup\", icon = \"p.png\")",
                       "WeaponClass(name = 2, range = 1)",
                   }));
}

TEST_F(BlockLinks, WarningsSkipOnlyWhatTheyName) {
    // The capture has to exist before link runs, as the warnings are written while the rows are
    // made.
    LogCapture log;
    Lines got = link(
        "module c { fighter rat { immunity = [Resist(resist = [fire]), 7, Glow(r = 1), Resist(resist = [acid])]; } }\n"
        "weapon pistol { class_rules = WeaponClass(range = 4); class_zone = Pattern(cells = [1]); }\n"
        "weapon rifle { class = [1]; class_rules = WeaponClass(range = 4); }\n");
    // Of the four items in the list the two Resist calls become rows, in their order. The 7 and
    // the Glow are skipped with one warning each, which is why the same line appears twice below.
    EXPECT_EQ(got, (Lines{"Resist(fighter = ~c\"c::rat\", resist = [fire])",
                          "Resist(fighter = ~c\"c::rat\", resist = [acid])"}));
    // A warning is given for each field that needs the class, so pistol has two. A class that is a
    // list, like rifle's [1], counts as no class.
    const std::string expected =
        // The file's own top level comes before its modules.
        "warning: weapon pistol: class_rules needs its own class\n"
        "warning: weapon pistol: class_zone needs its own class\n"
        "warning: weapon rifle: class_rules needs its own class\n"
        "warning: fighter rat: immunity: expected Resist(\u2026)\n"
        "warning: fighter rat: immunity: expected Resist(\u2026)\n";
    EXPECT_EQ(log.text(), expected);
}

TEST_F(BlockLinks, NoWarningAtLogNone) {
    // The level outlives the test, so the old one is kept and put back for the tests that follow.
    LogLevel was = logLevel();
    setLogLevel(LogLevel::none);
    LogCapture log;
    // Both kinds of warning would appear here at a higher level: a field that needs a class the
    // block lacks, and an immunity that is not a Resist call.
    link("weapon pistol { class_rules = WeaponClass(range = 4); } fighter rat { immunity = 3; }");
    setLogLevel(was);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
}  // namespace halvren::rules
