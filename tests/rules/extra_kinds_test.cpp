/*
 * Checks that rule rows written as text become the right stored rows, or are refused with the
 * right error code. The table tests hand their cases to runCases, which parses some earlier rows
 * and then the row under test into one builder, prints the list for that row's kind and searches
 * the print. StoredForms calls the readers directly, because the print hides some of what is
 * stored. BuiltInRowsReadBack goes the other way, from stored rows to text and back. Expected
 * codes are RowError values written as plain ints, so renumbering that enum breaks the tables.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "rules/rows/ability_rows.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/material_rows.h"
#include "rules/rows/menu_rows.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/row_kind.h"
#include "rules/rows/scene_rows.h"
#include "rules/rows/scoring_rows.h"
#include "rules/rows/ui_rows.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// Finds the slot by comparing the name with that of each slot, ignoring case, because the tables
// also write kinds as "aiscoring". The cost of a linear search does not matter here.
ExtraSlot slotOf(std::string_view kind) {
    for (std::size_t i = 0; i < extraSlotCount; ++i)
        if (text::equalsNoCase(extraKindName(static_cast<ExtraSlot>(i)), kind)) return static_cast<ExtraSlot>(i);
    ADD_FAILURE() << "no extra kind " << kind;
    // ADD_FAILURE marks the test as failed but does not stop it, so a valid slot still has to come
    // back for the caller to index with. The run is already red by then, whatever the Canvas list
    // holds.
    return ExtraSlot::Canvas;
}

// Prints the rows in list order, one per line. The list is untyped bytes, so spec must belong to
// the same slot as list: its rowSize sets the stride, and a wrong one would read from the middle
// of rows.
std::string extraListText(const RowKindSpec& spec, const BuilderList& list) {
    std::string out;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        // The index is widened before the multiplication so that the byte offset is computed in
        // size_t. EXPECT is used because gtest's ASSERT macros return without a value and so do
        // not compile in a function that returns a string.
        EXPECT_TRUE(writeRowText(out, spec, list.data + static_cast<std::size_t>(i) * spec.rowSize));
        out += '\n';
    }
    return out;
}

// One line of a table. When code is 0 or more, shows and rows are not looked at. With rows at 0
// the count goes unchecked, so a case cannot use it to demand an empty list.
struct KindCase {
    const char* earlier;  // rows dispatched first, each must parse
    const char* row;
    int code;             // -1: parses
    const char* shows;    // texts the kind's printed rows hold, split by '|'
    int rows = 0;         // the kind's row count after it, when not 0
};

// Runs the cases in order, each with its own arena and builder, so no row leaks from one case into
// the next. The ASSERT macros return from this function, which means that a failed one also skips
// the cases after it; a failed EXPECT lets them run.
void runCases(const std::vector<KindCase>& cases) {
    for (const KindCase& c : cases) {
        // Puts both row texts into the failure message; without it a failure would point at this
        // shared loop and not at the case.
        SCOPED_TRACE(std::string(c.earlier) + " / " + c.row);
        script::Arena arena;
        ExtraRulesBuilder builder;
        RowError code = RowError::notAValue;
        // The earlier rows go into the same builder as the tested row. This is what lets a case
        // show whether a later row updates an existing one or is added beside it.
        for (const script::ExprNode* call : testing::parseRowCalls(arena, c.earlier))
            ASSERT_TRUE(parseExtraRow(arena, builder, *call, code)) << rowErrorText(code);
        const script::ExprNode& call = testing::parseRowCall(arena, c.row);
        Status parsed = parseExtraRow(arena, builder, call, code);
        // The slot comes from the name in the parsed call, so a table does not have to state it.
        // The list is printed before the result is checked, which means rows left in the builder
        // must be printable after a refused row too.
        const ExtraSlot slot = slotOf(call.ops.call->name);
        const std::string text = extraListText(*extraKindSpec(slot), builder.list(slot));
        if (c.code >= 0) {
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.error(), Error::BadRow);
            // The code is compared only after a failed parse. On success the variable may still
            // hold a value from before, so nothing is read from it there except for messages.
            EXPECT_EQ(static_cast<int>(code), c.code) << rowErrorText(code);
            continue;
        }
        ASSERT_TRUE(parsed) << rowErrorText(code);
        std::string_view shows = c.shows;
        // Takes shows apart at each bar. "class = 13|kill_credit = true" has its bar at index 10,
        // so the first part is "class = 13" and the rest is "kill_credit = true". The parts are
        // searched for separately, so their order is not tested, and with several rows in the list
        // they may be found in different ones.
        while (!shows.empty()) {
            const std::size_t bar = shows.find('|');
            const std::string_view part = shows.substr(0, bar);
            EXPECT_NE(text.find(part), std::string::npos) << "missing " << part << " in\n" << text;
            // The npos test ends the loop. Without it npos + 1 would wrap to 0, substr(0) would
            // give the same text back, and the last part would be searched for forever.
            shows = bar == std::string_view::npos ? std::string_view{} : shows.substr(bar + 1);
        }
        if (c.rows) {
            EXPECT_EQ(builder.list(slot).count, static_cast<std::uint32_t>(c.rows)) << text;
        }
    }
}

// Names of kinds and fields ignore case, but word values do not: foes is accepted, Foes is
// refused. A second row with the same eval or special updates the first and keeps what it does not
// mention, so keep = first survives a row that sets just wakeful. A row with another key gets no
// such help: the earlier eval "other" does not lend its occupant to "stinger".
TEST(ExtraKinds, AiScoringAndFighterStrike) {
    runCases({
        {"", "AiScoring(eval = \"stinger\", occupant = foes)", -1,
         "AiScoring(eval = \"stinger\", near = \"\", script = \"\", keep = all, occupant = foes, tile = occupants, "
         "wakeful = false)"},
        {"", "aiscoring(EVAL = \"stinger\", occupant = \"foes\")", -1, "keep = all, occupant = foes, tile = occupants"},
        {"", "AiScoring(occupant = foes)", 2, ""},
        {"AiScoring(eval = \"other\", occupant = a);", "AiScoring(eval = \"stinger\")", 2, ""},
        {"AiScoring(eval = \"stinger\", occupant = foes, keep = first);", "AiScoring(eval = \"stinger\", wakeful = 1)",
         -1, "keep = first, occupant = foes, tile = occupants, wakeful = true", 1},
        {"", "AiScoring(eval = \"grandma_child\", occupant = a, near = \"grandma\", wakeful = 1)", -1,
         "near = \"grandma\"|wakeful = true"},
        {"", "AiScoring(eval = \"stinger\", occupant = Foes)", 7, ""},
        {"", "AiScoring(eval = \"stinger\", occupant = foes, keep = all_weapons)", 7, ""},
        {"", "AiScoring(eval = \"stinger\", occupant = foes, tile = 1)", 15, ""},
        {"", "AiScoring(eval = stinger, occupant = foes)", 15, ""},
        {"", "AiScoring(eval = \"s\", occupant = foes, bogus = 1)", 1, ""},
        {"", "AiScoring(\"s\")", 0, ""},

        {"", "FighterStrike(special = 118, spins = list(S(link = \"pila lewa\", at = adjust(\"attack_headnail_delay1\", 30))))",
         -1, "spins = [spin(link = \"pila lewa\", at = adjust(\"attack_headnail_delay1\", 30), anim = \"\")]"},
        {"", "FighterStrike(special = 118, spins = list(S(link = \"a\")))", 2, ""},
        {"", "FighterStrike(special = 118, spins = list(S(link = \"a\", at = 2.5)))", 20, ""},
        {"FighterStrike(special = 118, spins = [S(link = \"a\", at = 4, anim = \"spin\")]);",
         "FighterStrike(special = 118)", -1, "spin(link = \"a\", at = 4, anim = \"spin\")", 1},
        {"", "FighterStrike(special = 118)", -1, "spins = []"},
        {"FighterStrike(special = 118, spins = [S(link = \"a\", at = 4)]);", "FighterStrike(special = 119)", -1,
         "special = 119, spins = []", 2},
        {"", "FighterStrike(special = 118, spins = S(link = \"a\", at = 1))", 14, ""},
        {"", "FighterStrike(special = 118, spins = list(5))", 17, ""},
        {"", "FighterStrike(special = 118, spins = list(S()))", 2, ""},
    });
}

// Rows are matched by class or by fighter, and the fighter name ignores case: "incubus" followed
// by "Incubus" stays one row and keeps leaves, while class 13 followed by class 14 makes two. A
// nested group has to be complete, so guard without cone is refused although div and min are
// there. Items of pairs must themselves be lists of two; a flat list and a list of three both give
// 14.
TEST(ExtraKinds, Abilities) {
    runCases({
        {"", "Abilities(class = 13)", -1, "class = 13|kill_credit = true|monitor = false"},
        {"", "Abilities(class = 13, kill_credit = false)", -1, "kill_credit = false"},
        {"", "Abilities(fighter = \"incubus\", leaves = 1)", -1, "leaves = true"},
        {"", "Abilities(class = 13, guard = G(div = 10, min = 4))", 2, ""},
        {"", "Abilities(class = 13, guard = G())", 2, ""},
        {"", "Abilities(class = 13, guard = 10)", 17, ""},
        {"", "Abilities(class = 13, guard = G(div = 10, min = 4, cone = 2))", -1,
         "guard = guard(div = 10, min = 4, cone = 2.0)"},
        {"", "Abilities(class = 13, open_from = list(0))", 8, ""},
        {"", "Abilities(class = 13, open_from = 1)", 14, ""},
        {"", "Abilities(class = 13, arms = A(left = [-1, 1], right = [1, 1]))", 2, ""},
        {"", "Abilities(class = 13, pairs = list(list(1077, 1078), list(\"pila\", 1079)))", -1,
         "pairs = [[1077, 1078], [\"pila\", 1079]]"},
        {"", "Abilities(class = 13, pairs = list(1077, 1078))", 14, ""},
        {"", "Abilities(class = 13, pairs = list(list(1, 2, 3)))", 14, ""},
        {"", "Abilities(class = 13, scripts = list(Poison(turns = 2, power = -1.5, note = \"x\", on = true)))", -1,
         "scripts = [Poison(turns = 2, power = -1.5, note = \"x\", on = true)]"},
        {"", "Abilities(class = 13, scripts = list(Poison(2)))", 0, ""},
        {"", "Abilities(class = 13, scripts = list(Poison(turns = a + b)))", 3, ""},
        {"", "Abilities(class = 13, scripts = list(5))", 17, ""},
        {"", "Abilities(class = 13, dodge = unik)", 15, ""},
        {"Abilities(fighter = \"incubus\", leaves = 1);", "Abilities(fighter = \"Incubus\", dodge = \"unik\")", -1,
         "dodge = \"unik\"|leaves = true", 1},
        {"Abilities(class = 13, leaves = 1);", "Abilities(class = 14)", -1, "leaves = false", 2},
    });
}

// Canvas and HoldPoints have no key, so a second row updates the one that is there: width 800
// followed by height 600 leaves one row of 800 by 600. StateEffect goes by effect and Device by
// kind. Leaving out kind is refused even when a decoy row exists, as the earlier row is not picked
// for it. Damage can be an array or a quoted list of numbers.
TEST(ExtraKinds, SceneRows) {
    runCases({
        {"", "Canvas()", -1, "Canvas(width = 640, height = 480)"},
        {"Canvas(width = 800);", "Canvas(height = 600)", -1, "Canvas(width = 800, height = 600)", 1},
        {"", "Canvas(width = 0)", 5, ""},
        {"Canvas(width = 800);", "Canvas(height = -1)", 5, ""},
        {"", "StateEffect(effect = Burn)", 7, ""},
        {"", "StateEffect(effect = gas)", -1, "StateEffect(damage = [], turns = 0, effect = gas)"},
        {"", "StateEffect(effect = \"burn\", damage = \"15, 10, 5\")", -1, "damage = [15, 10, 5]"},
        {"StateEffect(effect = gas, turns = 3);", "StateEffect(effect = gas, damage = [1])", -1,
         "damage = [1], turns = 3", 1},
        {"", "StateEffect(turns = 3)", 2, ""},
        {"", "Device(archetype = \"a\", prefix = \"b\")", 2, ""},
        {"Device(kind = decoy, archetype = \"a\", prefix = \"b\");", "Device(archetype = \"c\")", 2, ""},
        {"Device(kind = decoy, archetype = \"a\", prefix = \"b\");", "Device(kind = decoy, timer = 3)", -1,
         "Device(archetype = \"a\", prefix = \"b\", timer = 3, kind = decoy)", 1},
        {"", "Device(kind = bomb, archetype = \"a\", prefix = \"b\")", 7, ""},
        {"", "MidDialog(mode = 7, dialog = \"d\")", 2, ""},
        {"", "MidDialog(mode = 7, turn = 1, dialog = \"d\")", -1, "dialog_file = \"\""},
        {"", "Transform(mode = 8, who = \"a\", into = \"b\", idle = \"c\")", 2, ""},
        {"", "RepeatTrim(scene = \"s\", anim = \"a\")", 2, ""},
        {"", "GridFloor(level = \"l\", z = -30)", -1, "GridFloor(level = \"l\", z = -30.0)"},
        {"", "HoldPoints()", -1, "HoldPoints(one_hand = \"\", two_hands = \"\", back = \"\")"},
        {"HoldPoints(back = \"b\");", "HoldPoints(one_hand = \"o\")", -1, "one_hand = \"o\", two_hands = \"\", back = \"b\"", 1},
        {"", "Speaker(name = \"HQ\", prefix = \"p\", portrait = 1)", -1, "portrait = true"},
        {"", "Speaker(name = \"HQ\")", 2, ""},
    });
}

// Material names are matched with case, unlike fighter names, so "glass" and "Glass" are two rows.
// The key cannot be left out of a Material, but it can of a PostChain: two chains without a level
// are the same row, and a bare PostChain() keeps the earlier steps. Cases with no text to show but
// a row count test just that count.
TEST(ExtraKinds, MaterialsAndPostChains) {
    runCases({
        {"", "Material(name = \"m\", program = Heat)", 7, ""},
        {"", "Material(name = \"m\", program = heat)", -1, "program = heat"},
        {"", "Material(name = \"m\", program = \"tint\")", -1, "program = tint"},
        {"", "Material(name = \"m\", blend = \"add\")", -1, "blend = add"},
        {"", "Material(name = \"m\", k = C(flip_at = -1))", 5, ""},
        {"", "Material(name = \"m\", k = C(flip_at = 2.5))", 13, ""},
        {"", "Material(name = \"m\", rgb = list(C(), C()))", 8, ""},
        {"", "Material(name = \"m\", rgb = C())", 14, ""},
        {"", "Material(name = \"m\", alpha = 1)", 17, ""},
        {"", "Material(name = \"m\", alpha = C(speed = 1))", 1, ""},
        {"", "Material(name = \"m\", alpha = C(1))", 0, ""},
        {"Material(name = \"m\");", "Material(program = heat)", 2, ""},
        {"", "Material()", 2, ""},
        {"Material(name = \"glass\");", "Material(name = \"Glass\")", -1, "", 2},
        {"Material(name = \"glass\", program = heat);", "Material(name = \"glass\", blend = screen)", -1,
         "program = heat, blend = screen", 1},
        {"", "PostChain(level = \"l1\", steps = list(S(program = grade, k = 0.5)))", -1,
         "steps = [step(program = grade, k = 0.5, rgb = [1.0, 1.0, 1.0])]"},
        {"", "PostChain(level = \"l1\", steps = list(S(k = 0.5)))", 2, ""},
        {"", "PostChain(level = \"l1\", steps = list(3))", 17, ""},
        {"", "PostChain(level = \"l1\", steps = list(S(program = Grade)))", 7, ""},
        {"", "PostChain(level = \"l1\", steps = S(program = grade))", 14, ""},
        {"PostChain(steps = [S(program = vignette)]);", "PostChain()", -1, "PostChain(level = \"\", steps = [step(program = vignette", 1},
        {"PostChain(level = \"a\");", "PostChain(steps = [])", -1, "", 2},
    });
}

// Required fields may come from an earlier row with the same key. PanelPlace for give needs no
// rect the second time, but push after give fails, because give's rect is not its own. The bare
// word give and the quoted "give" name the same button. Fields print in the kind's own order, not
// in the order written, which is why hint comes before rect and button comes last.
TEST(ExtraKinds, UiRows) {
    runCases({
        {"UiSounds(click = \"c\", miss = \"m1 m2\");", "UiSounds(click = \"tick\")", -1,
         "click = \"tick\"|miss = \"m1 m2\"", 1},
        {"", "UiSounds(click = tick)", 15, ""},
        {"", "UiSounds(clack = \"t\")", 1, ""},
        {"", "UiEffects(morph_sparks_size = 2)", -1, "morph_sparks_size = 2.0"},
        {"", "UiEffects()", -1, "grid = \"\", morph_sparks_size = 80.0, morph_sparks_rgb = [1.0, 1.0, 1.0]"},
        {"", "UiEffects(morph_sparks_rgb = [1, 2, 3, 4])", 8, ""},
        {"", "UiAssets(Cursor = \"sprites/mouse.spr\")", -1, "cursor = \"sprites/mouse.spr\""},
        {"", "PanelPlace(button = portrait0, rect = [1, 2, 3, 4])", -1, "button = portrait0"},
        {"", "PanelPlace(button = portraitx, rect = [1, 2, 3, 4])", 7, ""},
        {"", "PanelPlace(button = End_Turn, rect = [1, 2, 3, 4])", 7, ""},
        {"PanelPlace(button = give, rect = [1, 2, 3, 4], pressed = P(frame = 36, dx = 4), shutter = [4, 9]);",
         "PanelPlace(button = \"give\", hint = \"h\")", -1,
         "PanelPlace(hint = \"h\", pressed = press(frame = 36, dx = 4.0), rect = [1.0, 2.0, 3.0, 4.0], shutter = "
         "[4.0, 9.0], button = give)",
         1},
        {"PanelPlace(button = give, rect = [1, 2, 3, 4]);", "PanelPlace(button = push, hint = \"h\")", 2, ""},
        {"", "PanelPlace(rect = [1, 2, 3, 4])", 2, ""},
        {"", "PanelPlace(button = give, rect = [1, 2, 3, 4], pressed = P(frame = 1))", 2, ""},
        {"", "PanelPlace(button = give, rect = [1, 2, 3, 4], pressed = P(frame = -1, dx = 0))", 5, ""},
        {"", "PanelPlace(button = give, rect = [1, 2, 3, 4], pressed = 3)", 17, ""},
        {"", "PanelPlace(button = give, rect = [1, 2, 3])", 8, ""},
        {"", "PanelPlace(button = give, rect = 1)", 14, ""},
        {"", "PanelPlace(button = 1, rect = [1, 2, 3, 4])", 15, ""},
        {"", "Windows(skills = W(at = [1, 2], from = [3, 4]), skills_inventory = [0, 0], stats = W(at = [1, 2], "
             "from = [3, 4], size = [5, 6]), stats_inventory = [0, 0], level_up = [0, 0])",
         2, ""},
        {"Windows(skills = W(at = [1, 2], from = [3, 4], size = [5, 6]), skills_inventory = [0, 0], stats = W(at = "
         "[1, 2], from = [3, 4], size = [5, 6]), stats_inventory = [0, 0], level_up = [0, 0]);",
         "Windows(level_up = [7, 8])", -1, "stats_inventory = [0.0, 0.0], level_up = [7.0, 8.0]", 1},
        {"", "Windows(level_up = [7, 8])", 2, ""},
        {"", "MainMenu(model = \"m\")", 2, ""},
    });
}

// ExeMusic keeps one row that later rows add to, so boss can be given alone once the required
// tracks are there. DistrictMusic compares prefix with case: "02_lab_" and "02_Lab_" make two
// rows, and repeating "02_lab_" replaces its track. ExeVideo accepts negative positions, such as x
// = -1000, and takes 1 for true but not a string.
TEST(ExtraKinds, MusicAndVideo) {
    runCases({
        {"", "ExeMusic(level_up = \"a\")", 2, ""},
        {"ExeMusic(level_up = \"a\", battle_enter = \"b\", victory = \"v\");", "ExeMusic(boss = \"x\")", -1,
         "ExeMusic(level_up = \"a\", battle_enter = \"b\", victory = \"v\", game_over = \"\", statistics = \"\", "
         "battle = \"\", boss = \"x\", enemy_suffix = \"\")",
         1},
        {"", "DistrictMusic(track = \"t\")", -1, "DistrictMusic(prefix = \"\", level = \"\", track = \"t\")"},
        {"DistrictMusic(prefix = \"02_lab_\", track = \"a\");", "DistrictMusic(prefix = \"02_Lab_\", track = \"b\")", -1,
         "", 2},
        {"DistrictMusic(prefix = \"02_lab_\", track = \"a\");", "DistrictMusic(prefix = \"02_lab_\", track = \"b\")", -1,
         "track = \"b\"", 1},
        {"", "DistrictMusic(prefix = \"p\")", 2, ""},
        {"", "ExeVideo(name = \"a.avi\", caption = true)", 2, ""},
        {"ExeVideo(name = \"a.avi\", x = 5, y = 6, double = true);", "ExeVideo(name = \"a.avi\", caption = true)", -1,
         "ExeVideo(name = \"a.avi\", x = 5, y = 6, double = true, caption = true)", 1},
        {"", "ExeVideo(name = \"a.avi\", x = 0, y = 0, double = \"x\")", 13, ""},
        {"", "ExeVideo(name = \"a.avi\", x = -1000, y = 0, double = 1)", -1, "x = -1000, y = 0, double = true"},
        {"", "ExeAnims()", -1, "ExeAnims(fight_look = \"\", fight_look_two_handed = \"\", hide_back = \"\")"},
    });
}

// Stored numbers and arrays the printer does not show one to one.
TEST(ExtraKinds, StoredForms) {
    script::Arena arena;
    // Shared by the reads below, and meaningful just after a failed one, so it has to be compared
    // before the next read can change it.
    RowError code = RowError::notAValue;
    auto call = [&](std::string_view text) -> const ExprNode& { return testing::parseRowCall(arena, text); };

    // A number below 0 is the expected error code with its sign turned, so -6 stands for code 6.
    // Code 0 cannot be written this way, because 0 is the button inventory.
    struct ButtonCase {
        const char* button;
        int number;  // < 0: the code
    };
    // A portrait is stored as 16 plus its index: portrait0 is 16, portrait63 is 79. An underscore
    // between digits is skipped, so portrait1_0 is index 10 and gives 26, but two in a row are
    // refused. The word portrait ignores case while the other button names do not. Index 64 is one
    // too many and has a code of its own, different from that of 300.
    for (const ButtonCase& c : std::initializer_list<ButtonCase>{
             {"portrait0", 16}, {"portrait1_0", 26}, {"portrait63", 79}, {"PORTRAIT2", 18}, {"\"portrait+3\"", 19},
             {"portrait64", -6}, {"portrait300", -7}, {"portraitx", -7}, {"portrait", -7}, {"portrait1__0", -7},
             {"end_turn", 7}, {"\"end_turn\"", 7}, {"End_Turn", -7}, {"inventory", 0}}) {
        SCOPED_TRACE(c.button);
        auto button = readPanelButton(testing::parseRowValue(arena, c.button), code);
        if (c.number >= 0) {
            ASSERT_TRUE(button);
            EXPECT_EQ(static_cast<int>(*button), c.number);
        } else {
            ASSERT_FALSE(button);
            EXPECT_EQ(static_cast<int>(code), -c.number);
        }
    }

    // A plain whole number is taken as the fallback; the T form gives a name as well and needs
    // both name and d.
    auto tunable = readTunableInt(testing::parseRowValue(arena, "250"), code);
    ASSERT_TRUE(tunable);
    EXPECT_EQ(tunable->name, "");
    EXPECT_EQ(tunable->fallback, 250);
    tunable = readTunableInt(testing::parseRowValue(arena, "T(name = \"MENU_START_Y\", d = -5)"), code);
    ASSERT_TRUE(tunable);
    EXPECT_EQ(tunable->name, "MENU_START_Y");
    EXPECT_EQ(tunable->fallback, -5);
    // The sign matters by place: a bare -5 is refused with 17, although d = -5 was accepted just
    // above. 2.5 gets the same code, since the value must be whole.
    for (auto [value, expected] : {std::pair{"-5", 17}, {"2.5", 17}, {"T(name = \"X\")", 2}, {"T()", 2}, {"T(x = 1)", 1}}) {
        EXPECT_FALSE(readTunableInt(testing::parseRowValue(arena, value), code)) << value;
        EXPECT_EQ(static_cast<int>(code), expected) << value;
    }

    auto device = parseRow<DeviceRow>(call("Device(kind = time_bomb, archetype = \"a\", prefix = \"b\")"), nullptr, code);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->kind, DeviceKind::time_bomb);
    device = parseRow<DeviceRow>(call("Device(kind = \"decoy\", archetype = \"a\", prefix = \"b\")"), nullptr, code);
    ASSERT_TRUE(device);
    // The cast pins the stored number, which the printed word would not reveal. Reordering the
    // enum would still print decoy but fail here.
    EXPECT_EQ(static_cast<int>(device->kind), 2);
    auto effect = parseRow<StateEffectRow>(arena, call("StateEffect(effect = gas)"), nullptr, code);
    ASSERT_TRUE(effect);
    EXPECT_EQ(static_cast<int>(effect->effect), 3);

    // A material with nothing but a name: colour and alpha channels start at 1 and k at 0, so the
    // channels do not share one default. Whether a blend was given is kept in hasBlend, apart from
    // the blend value.
    auto material = parseRow<MaterialRow>(call("Material(name = \"m\")"), nullptr, code);
    ASSERT_TRUE(material);
    for (const MaterialChannel& c : material->rgb) EXPECT_EQ(c.v, 1.0f);
    EXPECT_EQ(material->alpha.v, 1.0f);
    EXPECT_EQ(material->k.v, 0.0f);
    EXPECT_EQ(material->program, MaterialProgram::none);
    EXPECT_FALSE(material->hasBlend);
    // An empty C() is a valid channel. Its limits are infinities, not zeros, so the range is open
    // at both ends.
    material = parseRow<MaterialRow>(call("Material(name = \"m\", blend = add, k = C())"), nullptr, code);
    ASSERT_TRUE(material);
    EXPECT_TRUE(material->hasBlend);
    EXPECT_EQ(material->blend, MaterialBlend::add);
    EXPECT_EQ(material->k.rate, 0.0f);
    EXPECT_EQ(material->k.min, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(material->k.max, std::numeric_limits<float>::infinity());
    EXPECT_EQ(material->k.wrap, 0.0f);
    EXPECT_FALSE(material->k.hasKillBelow);
    // The separate hasKillBelow flag lets a threshold given as 0 be told from one that was not
    // given. The field is written in capitals here to show that names inside a channel ignore case
    // too.
    auto channel = readMaterialChannel(testing::parseRowValue(arena, "C(v = 2, KILL_BELOW = 0.5, flip_at = 3)"), code);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->v, 2.0f);
    EXPECT_TRUE(channel->hasKillBelow);
    EXPECT_EQ(channel->killBelow, 0.5f);
    EXPECT_EQ(channel->flipAt, 3);

    auto abilities = parseRow<AbilitiesRow>(arena, call("Abilities(pairs = list(list(1077, 1078), list(\"pila\", 1079)))"),
                                       nullptr, code);
    ASSERT_TRUE(abilities);
    // Pair p uses ids[p] for its numbers and names[2p] and names[2p + 1] for its names, hence 2
    // ids and 4 names. In the second pair "pila" lands in names[2] and leaves 0 in ids[1].first,
    // while 1079 goes to ids[1].second. The counts are asserted first because the lines after them
    // index the arrays.
    ASSERT_EQ(abilities->pairs.ids.count, 2u);
    EXPECT_EQ(abilities->pairs.ids[0].first, 1077);
    EXPECT_EQ(abilities->pairs.ids[0].second, 1078);
    EXPECT_EQ(abilities->pairs.ids[1].first, 0);
    EXPECT_EQ(abilities->pairs.ids[1].second, 1079);
    ASSERT_EQ(abilities->pairs.names.count, 4u);
    EXPECT_EQ(abilities->pairs.names[0], "");
    EXPECT_EQ(abilities->pairs.names[2], "pila");
    EXPECT_EQ(abilities->pairs.names[3], "");
    abilities = parseRow<AbilitiesRow>(arena, call("Abilities(pairs = [[1, 2]])"), nullptr, code);
    ASSERT_TRUE(abilities);
    // The names array is left out altogether when the pairs hold just numbers, so its count must
    // be checked before indexing by pair.
    EXPECT_EQ(abilities->pairs.names.count, 0u);  // no item by name

    // The class names replace the names alone; both arrays come out one length.
    abilities = parseRow<AbilitiesRow>(arena, call("Abilities(pairs = [[1, 2], [3, 4]], pairs_class = [\"a\"])"), nullptr, code);
    ASSERT_TRUE(abilities);
    // One class name for two pairs: it goes into names[0], the array is still filled up to 2 * 2 =
    // 4 entries, and the numbers 3 and 4 of the second pair stay as they were.
    ASSERT_EQ(abilities->pairs.ids.count, 2u);
    ASSERT_EQ(abilities->pairs.names.count, 4u);
    EXPECT_EQ(abilities->pairs.names[0], "a");
    EXPECT_EQ(abilities->pairs.ids[1].second, 4);
    abilities = parseRow<AbilitiesRow>(arena, call("Abilities(pairs_class = [\"a\", \"b\", \"c\"])"), nullptr, code);
    ASSERT_TRUE(abilities);
    // Three names without any numbers are rounded up to two whole pairs, so ids gets 2 entries and
    // names 4.
    EXPECT_EQ(abilities->pairs.ids.count, 2u);
    EXPECT_EQ(abilities->pairs.names.count, 4u);

    abilities = parseRow<AbilitiesRow>(arena, call("Abilities(scripts = list(Poison(turns = 2, power = -1.5, note = \"x\", on = true, n = -3)))"),
                                  nullptr, code);
    ASSERT_TRUE(abilities);
    ASSERT_EQ(abilities->scripts.count, 1u);
    const FighterScript& script = abilities->scripts[0];
    EXPECT_EQ(script.name, "Poison");
    // Fields stay in the order written. The kind follows from the literal, 2 being an int and -1.5
    // a float, and tells which of i, f, s and b holds the value. A minus sign becomes part of the
    // number, as with n = -3.
    ASSERT_EQ(script.fields.count, 5u);
    EXPECT_EQ(script.fields[0].value.kind, ScriptFieldKind::int_);
    EXPECT_EQ(script.fields[0].value.i, 2);
    EXPECT_EQ(script.fields[1].value.kind, ScriptFieldKind::float_);
    EXPECT_EQ(script.fields[1].value.f, -1.5f);
    EXPECT_EQ(script.fields[2].value.kind, ScriptFieldKind::string);
    EXPECT_EQ(script.fields[2].value.s, "x");
    EXPECT_EQ(script.fields[3].value.kind, ScriptFieldKind::bool_);
    EXPECT_TRUE(script.fields[3].value.b);
    EXPECT_EQ(script.fields[4].value.kind, ScriptFieldKind::int_);
    EXPECT_EQ(script.fields[4].value.i, -3);
}

// Every built-in row prints and reads back to itself.
TEST(ExtraKinds, BuiltInRowsReadBack) {
    // Counts in ExtraSlot order. Adding or removing a built-in row means changing its number here.
    // If the enum grows and this list does not, the new entries are 0 and the count check fails
    // for a slot that has rows.
    const int counts[extraSlotCount] = {43, 9, 16, 1, 11, 15, 1, 1, 7, 1, 0, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 2, 4, 6, 1, 0};
    for (std::size_t i = 0; i < extraSlotCount; ++i) {
        const auto slot = static_cast<ExtraSlot>(i);
        SCOPED_TRACE(extraKindName(slot));
        const RowKindSpec* spec = extraKindSpec(slot);
        const RowList list = extraBuiltInLists()[i];
        EXPECT_EQ(list.count, static_cast<std::size_t>(counts[i]));
        // Without a spec there is no row size and no printer, so for such a kind the count above
        // is the whole test.
        if (!spec) continue;
        for (std::size_t r = 0; r < list.count; ++r) {
            // The rows are reached by byte offset, since the list does not know their type: row r
            // starts at r * rowSize.
            const auto* row = static_cast<const unsigned char*>(list.rows) + r * spec->rowSize;
            std::string text;
            ASSERT_TRUE(writeRowText(text, *spec, row));
            script::Arena arena;
            RowError code = RowError::notAValue;
            // Zero-filled and new for each row, so a field the parser failed to set cannot pass by
            // still holding the previous row's value.
            std::vector<unsigned char> back(spec->rowSize + 16);
            ASSERT_TRUE(spec->parseRow(arena, testing::parseRowCall(arena, text), nullptr, back.data(), code))
                << text << ": " << rowErrorText(code);
            std::string again;
            ASSERT_TRUE(writeRowText(again, *spec, back.data()));
            // Compares the two prints and not the bytes, as padding and pointers may differ
            // between equal rows. A value that the printer does not show can therefore be lost
            // without failing here.
            EXPECT_EQ(again, text);
        }
    }
}

}  // namespace
}  // namespace halvren::rules
