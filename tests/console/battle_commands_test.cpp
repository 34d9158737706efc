// The battle commands over a project battle of the battle rig: their lines
// byte for byte, and what they change.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/commands/battle_commands.h"
#include "console/commands/battle_messages.h"
#include "console/commands/command_map.h"
#include "console/console.h"
#include "support/battle_rig.h"

namespace halvren::console {
namespace {

using battle::state::BattlePhase;
using script::ScriptValue;

// Stubborn refuses its owner's death, and Leaver takes its behaviour from the script library.
// Ghost and shade both have it, so a test can tell the first leaver from a later one. The barrel
// carries the explosive mark.
constexpr const char* kExtra =
    "component Stubborn for fighter { fn CanDie(killer) { return false; } }\n"
    "component Leaver for fighter : foundation::Leaves { }\n"
    "fighter ghoul { hp = 3; attach Stubborn(); }\n"
    "fighter ghost { hp = 2; attach Leaver(); }\n"
    "fighter shade { hp = 2; attach Leaver(); }\n"
    "fighter barrel { hp = 1; explosive = 1; }\n";

// The rig's wolf (hero 1,1), bear (enemy 4,1), fox (enemy 1,4) and owl
// (neutral 2,2) on an 8 x 6 grid, with the fire and gas maps a battle start makes.
struct Rig : test::BattleRig {
    // The four extra fighters are created as objects but get no battle slot. A test that needs one
    // in the fight places it with slot(), and the others serve as fighters that are known but not
    // taking part.
    explicit Rig(bool inBattle = true, bool grid = true) : BattleRig(inBattle, grid, kExtra) {
        for (std::string_view name : {"ghoul", "ghost", "shade", "barrel"}) make("fighter", name);
        // One byte for each of the 8 * 6 tiles, stored row by row.
        battle().fireTurns.assign(48, 0);
        battle().gasTurns.assign(48, 0);
        battle().grid.flags.assign(48, 0);
    }
    // The line run as the runner runs a battle word; an error as "error <name>".
    std::string run(std::string_view line) {
        // Taking the command word first leaves args at the command's own arguments. The word is
        // also passed on as typed, because some answers repeat it.
        ConsoleArgs args(line);
        const std::string_view word = args.next().value_or("");
        const auto entry = lookupCommand(word);
        EXPECT_TRUE(entry && entry->group == CommandGroup::battle) << line;
        // The expectation above records a failure but does not stop, so this return keeps an empty
        // entry from being used below.
        if (!entry) return {};
        std::string out;
        // The click state refers to the rig's own held and aim, so what one command toggles is
        // still there for the next run.
        BattleClickState clicks{held, aim};
        const ConsoleResult result = runBattleCommand(entry->command, *world, clicks, word, args, out);
        // The error name is added after whatever the command has already written, so a test sees
        // both.
        if (result.error) out += std::string("error ") + std::string(errorName(*result.error));
        return out;
    }
    // A row has 8 tiles, so tile 2,3 is element 3 * 8 + 2 = 26.
    std::uint8_t fire(std::size_t x, std::size_t y) { return battle().fireTurns[y * 8 + x]; }
    std::uint8_t gas(std::size_t x, std::size_t y) { return battle().gasTurns[y * 8 + x]; }
    std::uint16_t cell(std::size_t x, std::size_t y) { return battle().grid.cells[y * 8 + x]; }

    script::runtime::ScriptObject* held = nullptr;
    std::uint8_t aim = 0;
};

TEST(BattleCommands, EachCommandNamesAMissingBattleItsOwnWay) {
    struct Case {
        const char* line;
        const char* out;
    };
    // Three wordings are in use, "not in a battle", "not in battle" and "no battle". They are
    // compared byte for byte, so making them uniform would fail this table.
    const Case cases[] = {
        {"fighters", "not in a battle\n"}, {"put wolf 1 1", "not in a battle\n"}, {"spawn a.ftr 1 1", "not in a battle\n"},
        {"plan wolf", "not in a battle\n"}, {"popups", "not in a battle\n"},    {"win", "not in a battle\n"},
        {"lose", "not in a battle\n"},      {"state wolf sleep", "not in a battle\n"}, {"fire 1 1", "not in a battle\n"},
        {"gas 1 1", "not in a battle\n"},   {"defend", "not in battle\n"},        {"explode barrel", "no battle\n"},
        {"push 1 1", "no battle\n"},        {"targets", "no battle\n"},           {"tile 1 1", "no battle\n"},
        {"aim", "no battle\n"},             {"attack wolf stone", "no battle\n"}, {"endturn", "no battle\n"},
        {"auto", "no battle\n"},            {"launch 1 1 1", "no battle\n"},      {"hitfx 1 1 1", "no battle\n"},
        // medicine has no test of its own: without words it asks for them.
        {"medicine", "usage: medicine <item> <hero>\n"},
    };
    Rig rig(false, false);
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    // A refused aim or auto must not have flipped its switch before answering.
    EXPECT_EQ(rig.aim, 0);
    EXPECT_FALSE(rig.battle().automatic);
    // hitfx and launch ask for the combat grid, not the battle.
    Rig gridOnly(false, true);
    // With the grid present the commands get one step further and stop at the absent hero, or at
    // the unknown attacker when one is named.
    EXPECT_EQ(gridOnly.run("hitfx 1 1 1"), "no hero\n");
    EXPECT_EQ(gridOnly.run("launch 1 1 1"), "no hero\n");
    EXPECT_EQ(gridOnly.run("hitfx 5 3 3 nobody"), "no object\n");
}

TEST(BattleCommands, WrongArgumentsWriteTheSyntaxOfTheCommand) {
    // The stone is an object but no fighter, and put, plan and attack treat it as wrong syntax.
    // 2147483648 is one more than an int holds, and an underscore at either end of a number is
    // refused. Gas answers with the syntax line of fire.
    const char* const lines[][2] = {
        {"put", "usage: put <fighter> x y\n"},
        {"put stone 1 1", "usage: put <fighter> x y\n"},
        {"put wolf 1", "usage: put <fighter> x y\n"},
        {"put wolf 1 y", "usage: put <fighter> x y\n"},
        {"put wolf 1 2147483648", "usage: put <fighter> x y\n"},
        {"spawn", "usage: spawn <file.ftr> x y\n"},
        {"spawn a.ftr 1 _1", "usage: spawn <file.ftr> x y\n"},
        {"tile 1", "usage: tile x y\n"},
        {"push 1 1_", "usage: push x y\n"},
        {"state wolf poison", "usage: state <fighter> sleep|freeze|gas|burn\n"},
        {"state wolf", "usage: state <fighter> sleep|freeze|gas|burn\n"},
        {"state nobody sleep", "usage: state <fighter> sleep|freeze|gas|burn\n"},
        {"fire 2", "usage: fire <x> <y> [turns]\n"},
        {"gas 2", "usage: fire <x> <y> [turns]\n"},
        {"plan stone", "usage: plan <fighter>\n"},
        {"plan", "usage: plan <fighter>\n"},
        {"attack", "usage: attack <hero> <weapon> [target]\n"},
        {"attack wolf", "usage: attack <hero> <weapon> [target]\n"},
        {"attack stone knife", "usage: attack <hero> <weapon> [target]\n"},
        {"medicine stone nobody", "usage: medicine <item> <hero>\n"},
        {"hitfx 1 2", "usage: hitfx <weaponID> x y [attacker]\n"},
        {"launch x 1 2", "usage: launch <weaponID> x y\n"},
    };
    Rig rig;
    for (const auto& line : lines) EXPECT_EQ(rig.run(line[0]), line[1]) << line[0];
    // The ghoul is a fighter object without a slot in this battle, which plan tells apart from
    // wrong syntax. State gives the same answer for the stone, where plan writes its usage line.
    EXPECT_EQ(rig.run("plan ghoul"), "not a fighter\n");
    EXPECT_EQ(rig.run("state stone sleep"), "not a fighter\n");
}

TEST(BattleCommands, FireAndGasOnlyEverRaiseATile) {
    Rig rig;
    struct Step {
        const char* line;
        const char* out;
        // The turns expected on tile 2,3 after the line has run, not the change it makes.
        std::uint8_t fire23, gas23;
    };
    // The steps share one rig and build on each other, so their order matters. Turns that do not
    // fit a byte, such as 300 or -1, fall back to the default of 3 for fire and 1 for gas. Fire 2
    // after fire 3 leaves 3, and 1_0 is read as 10. A position off the grid is echoed but changes
    // nothing.
    const Step steps[] = {
        {"fire 99 99", "fire at 99,99 for 3\n", 0, 0},
        {"fire -1 0", "fire at -1,0 for 3\n", 0, 0},
        {"fire 2 3 0", "fire at 2,3 for 0\n", 0, 0},
        {"fire 2 3 300", "fire at 2,3 for 3\n", 3, 0},
        {"fire 2 3 2", "fire at 2,3 for 2\n", 3, 0},
        {"FIRE 2 3 4", "FIRE at 2,3 for 4\n", 4, 0},
        {"gas 2 3", "gas at 2,3 for 1\n", 4, 1},
        {"Gas 2 3 1_0", "Gas at 2,3 for 10\n", 4, 10},
        {"gas 2 3 -1", "gas at 2,3 for 1\n", 4, 10},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(rig.run(s.line), s.out) << s.line;
        EXPECT_EQ(rig.fire(2, 3), s.fire23) << s.line;
        EXPECT_EQ(rig.gas(2, 3), s.gas23) << s.line;
    }
    // Counting over the whole map shows that 99,99 and -1,0 did not end up on some other tile.
    int burning = 0;
    for (std::uint8_t turns : rig.battle().fireTurns) burning += turns != 0;
    EXPECT_EQ(burning, 1);
}

TEST(BattleCommands, PutMovesTheFightersSquareOrAnswersOccupied) {
    Rig rig;
    rig.battle().grid.flags[5 * 8 + 0] = battle::state::kTileBlocked;
    rig.fighter(1).footprint = 2;  // the bear covers (4, 1) to (5, 2)
    // The rig marked one tile for the bear, so the three others of its 2 x 2 square are filled by
    // hand. The stored 1 is the bear's slot number.
    rig.battle().grid.cells[1 * 8 + 5] = rig.battle().grid.cells[2 * 8 + 4] = rig.battle().grid.cells[2 * 8 + 5] = 1;
    struct Case {
        const char* line;
        const char* out;
    };
    // The cases run in order on one battle: the bear has already moved to 6,4 when 7,4 is tried,
    // which would need column 8 of a grid that ends at 7. The answer gives the fighter's own name,
    // so WOLF comes back as wolf.
    const Case cases[] = {
        {"put wolf 1 1", "wolf -> 1,1: ok\n"},       // its own tile counts as free
        {"put wolf 5 2", "wolf -> 5,2: occupied\n"},  // under the bear
        {"put wolf 0 5", "wolf -> 0,5: occupied\n"},  // blocked
        {"put wolf -5 -5", "wolf -> -5,-5: occupied\n"},
        {"put bear 6 4", "bear -> 6,4: ok\n"},
        {"put bear 7 4", "bear -> 7,4: occupied\n"},  // half off the grid
        {"put ghoul 3 3", "ghoul -> 3,3: occupied\n"},  // no slot
        {"put WOLF 7 0", "wolf -> 7,0: ok\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    // A move has to release the tiles it leaves, or they would stay occupied for everyone else.
    EXPECT_EQ(rig.cell(1, 1), battle::state::kFreeTile);
    // The cell holds the slot number, and the wolf is slot 0, so a free tile needs a different
    // mark.
    EXPECT_EQ(rig.cell(7, 0), 0);
    EXPECT_EQ(rig.cell(4, 1), battle::state::kFreeTile);
    for (std::size_t y : {4, 5})
        for (std::size_t x : {6, 7}) EXPECT_EQ(rig.cell(x, y), 1) << x << "," << y;
    EXPECT_EQ(rig.fighter(0).tileX, 7);
    // At the centre of its tile: the grid starts at (100, 200, 3) with 32 x 16 cells.
    EXPECT_EQ(rig.var("wolf", "x"), "340");
    // The wolf's x is 100 + 7 * 32 + 16 = 340. The bear is centred on its whole square of two
    // rows, so its y is 200 + 4 * 16 + 16 = 280, not the 272 of a single tile.
    EXPECT_EQ(rig.var("bear", "y"), "280");
    // A fighter without a footprint still needs a tile of the grid.
    rig.fighter(2).footprint = 0;
    EXPECT_EQ(rig.run("put fox 9 1"), "fox -> 9,1: occupied\n");
    // This is the tile the bear gave up earlier in the test.
    EXPECT_EQ(rig.run("put fox 4 1"), "fox -> 4,1: ok\n");
    EXPECT_EQ(rig.fighter(2).tileX, 4);
}

TEST(BattleCommands, WinTakesTheFirstLeaverOffAndBringsEveryEnemyDown) {
    Rig rig;
    // Wolf, bear, fox and owl hold slots 0 to 3, so the added fighters get 4, 5 and 6 in the order
    // of these calls.
    rig.slot("ghost", battle::state::kEnemySide, 6, 0);   // 4
    rig.slot("shade", battle::state::kEnemySide, 6, 5);   // 5
    rig.slot("ghoul", battle::state::kEnemySide, 7, 2);   // 6
    EXPECT_EQ(rig.run("win"), "enemies killed\n");
    // The ghost is the leaver with the lowest slot. It is taken off without a hit, so it has no
    // line in the log below.
    EXPECT_TRUE(rig.fighter(4).gone);
    EXPECT_EQ(rig.object("ghost").active, 0);
    EXPECT_EQ(rig.cell(6, 0), battle::state::kFreeTile);
    // The second leaver stays for the deaths; the vetoed one keeps 1 hp.
    EXPECT_EQ(rig.var("shade", "hp"), "0");
    EXPECT_EQ(rig.var("bear", "hp"), "0");
    // The ghoul takes its full 3 damage from 3 hp, but the refused death leaves it at 1 instead of
    // 0.
    EXPECT_EQ(rig.var("ghoul", "hp"), "1");
    EXPECT_FALSE(rig.fighter(6).gone);
    // The lines follow slot order. CanDie is asked before the damage line is written, so the
    // ghoul's refusal comes ahead of its loss.
    EXPECT_EQ(rig.log(),
              "  bear: -20 (label 20), left 0\n  bear dies\n  fox: -5 (label 5), left 0\n  fox dies\n"
              "  shade: -2 (label 2), left 0\n  shade dies\n  ghoul: CanDie false\n  ghoul: -3 (label 3), left 1\n");
    EXPECT_EQ(rig.battle().phase, BattlePhase::appear);  // the turn machine declares the outcome
    // No enemy left: the line all the same.
    EXPECT_EQ(rig.run("win"), "enemies killed\n");
}

TEST(BattleCommands, LoseBringsTheHeroesDownWithoutTheirHooks) {
    Rig rig;
    EXPECT_EQ(rig.run("lose"), "heroes killed\n");
    EXPECT_EQ(rig.var("wolf", "hp"), "0");
    EXPECT_TRUE(rig.fighter(0).gone);
    EXPECT_TRUE(rig.fighter(0).dead);
    EXPECT_FALSE(rig.fighter(1).gone);
    // The heroes are marked dead without the damage and death lines that win produces, so the log
    // stays empty.
    EXPECT_EQ(rig.log(), "");
}

TEST(BattleCommands, AimAndAutoToggleBackWhenRunTwice) {
    Rig rig;
    // The answer names the new state, so the same command typed again reports the opposite.
    EXPECT_EQ(rig.run("aim"), "aim on\n");
    EXPECT_EQ(rig.aim, 1);
    EXPECT_EQ(rig.run("AIM"), "aim off\n");
    EXPECT_EQ(rig.aim, 0);
    EXPECT_EQ(rig.run("auto"), "auto heroes on\n");
    EXPECT_TRUE(rig.battle().automatic);
    EXPECT_EQ(rig.run("auto"), "auto heroes off\n");
    EXPECT_FALSE(rig.battle().automatic);
}

TEST(BattleCommands, StateAppliesTheEffectAndEchoesTheWordAsTyped) {
    Rig rig;
    // The effect word is matched without regard to case, yet the answer keeps the typed spelling.
    EXPECT_EQ(rig.run("state fox SLEEP"), "fox: SLEEP\n");
    // How long an effect lasts is not pinned here, just that it has begun.
    EXPECT_GT(rig.fighter(2).sleepTurns, 0);
    EXPECT_EQ(rig.run("state bear Burn"), "bear: Burn\n");
    EXPECT_GT(rig.fighter(1).burnTurns, 0);
}

TEST(BattleCommands, ExplodeNeedsAnExplosiveFighter) {
    Rig rig;
    rig.slot("barrel", battle::state::kNeutralSide, 3, 3);  // 4
    // The slot has a flag of its own for exploding, which the test sets beside the script's
    // explosive value.
    rig.fighter(4).explodable = 1;
    EXPECT_EQ(rig.run("explode nobody"), "no object\n");
    EXPECT_EQ(rig.run("explode stone"), "not a fighter\n");
    EXPECT_EQ(rig.run("explode owl"), "not explosive\n");
    // None of the three refusals may have started an action, since a busy battle would disturb the
    // real explosion that follows.
    EXPECT_FALSE(rig.battle().busy());
    EXPECT_EQ(rig.run("explode barrel"), "barrel explodes\n");
    EXPECT_TRUE(rig.fighter(4).gone);
    // The command does more than remove the barrel: it leaves the battle with an aftermath action
    // to work through.
    EXPECT_EQ(rig.battle().action.kind, battle::state::BattleActionKind::aftermath);
}

TEST(BattleCommands, DefendWithoutAWordDefendsTheSelection) {
    Rig rig;
    // The selection is set in two places, by name in the world and by slot in the battle, and the
    // test keeps both on the wolf.
    rig.world->selected_hero = "wolf";
    rig.battle().phase = BattlePhase::player;
    battle::state::selectFighter(rig.battle().selection, 0);
    // A word that names no hero is an error and does not fall back to the selected wolf, whose
    // defence stays at 0.
    EXPECT_EQ(rig.run("defend nobody"), "no such hero\n");
    EXPECT_EQ(rig.fighter(0).defend, 0);
    EXPECT_EQ(rig.run("defend"), "defend wolf\n");
    EXPECT_NE(rig.fighter(0).defend, 0);
    // Defending also uses up the hero's turn.
    EXPECT_TRUE(rig.fighter(0).done);
}

TEST(BattleCommands, EndturnSwitchesSidesWhateverThePhase) {
    Rig rig;
    rig.battle().phase = BattlePhase::player;
    const std::string first = rig.run("endturn");
    // A match at position 0 means the text begins with this. The phase after the arrow is left
    // open, so the test does not depend on which one follows.
    EXPECT_EQ(first.rfind("turn ended (phase player -> ", 0), 0u) << first;
    EXPECT_NE(rig.battle().phase, BattlePhase::player);
    // The phase is forced, so the second call starts from the enemy side whatever the first one
    // led to.
    rig.battle().phase = BattlePhase::enemy;
    const std::string second = rig.run("endturn");
    EXPECT_EQ(second.rfind("turn ended (phase enemy -> ", 0), 0u) << second;
}

TEST(BattleCommands, ListingsOfTargetsAndPopups) {
    Rig rig;
    EXPECT_EQ(rig.run("targets"), "\n");
    rig.battle().aim_candidates = {{1, 2, 0, 100}, {3, 4, 1, 50}};
    // The number of valid candidates is kept apart from the list, so both have to be set.
    rig.battle().aim_candidate_count = 2;
    // A space follows each pair, the last one too, which is why an empty list gives a bare line
    // feed.
    EXPECT_EQ(rig.run("targets"), "1,2 3,4 \n");
    EXPECT_EQ(rig.run("popups"), "popups 0\n");
    world::state::TextEffect popup;
    popup.start_delay = 3;
    popup.progress = 0.5f;
    popup.elapsed = 6.75f;
    popup.phase = world::state::TextEffectPhase::holding;
    // The quote mark in the text is printed without escaping, which gives two quote marks in a row
    // in the expected line.
    popup.text = {'"', '-', '5'};
    popup.length = 3;
    rig.battle().text_effects.push_back(popup);
    // The holding phase is printed as the number 2. Progress is written with two decimals and the
    // elapsed 6.75 with none, so it appears as 7.
    EXPECT_EQ(rig.run("popups"), "popups 1\npopup \"\"-5\" delay 3 state 2 v 0.50 dy 7\n");
}

TEST(BattleCommands, FightersListsEverySlotGoneOnesToo) {
    Rig rig;
    // A fighter that has left keeps its slot, and the listing has to show it with its remaining
    // counters, here sleep 2.
    rig.fighter(2).gone = true;
    rig.fighter(2).sleepTurns = 2;
    rig.fighter(0).weapon = &rig.object("stone");
    // The recharge count belongs to the weapon object, not to the fighter who holds it.
    rig.object("stone").engine->recharge_counter = 3;
    rig.fighter(0).done = true;
    rig.world->tick = 77;
    const std::string out = rig.run("fighters");
    const std::string header = "phase appear pending none over 0 tick 77\n";
    ASSERT_EQ(out.substr(0, header.size()), header);
    // The line is searched in two parts around the bg value, so that value is not pinned.
    EXPECT_NE(out.find("\nwolf hero tile 1,1 bg "), std::string::npos) << out;
    EXPECT_NE(out.find(" hp 10 rage 0 sleep 0 burn 0 gas 0 frozen 0 weapon stone recharge 3 acted true stance 0 detached false\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nfox enemy tile 1,4 bg "), std::string::npos) << out;
    EXPECT_NE(out.find(" hp 5 rage 0 sleep 2 burn 0 gas 0 frozen 0 weapon - recharge 0 acted false"), std::string::npos) << out;
    EXPECT_NE(out.find("\nowl neutral tile 2,2 "), std::string::npos) << out;
    std::size_t lines = 0;
    for (char c : out) lines += c == '\n';
    // One header line and one line for each of the four slots.
    EXPECT_EQ(lines, 5u);
}

TEST(BattleMessages, FloatsWithAFixedNumberOfDecimals) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    // Rounding keeps the sign, so -0.4 becomes -0. 1e20 is written in full with the digits of the
    // nearest float, while a magnitude of 1e25 or more gives "(float)", for negative values too.
    const Case cases[] = {
        {123.4f, 0, "123"},   {123.6f, 0, "124"},   {-0.4f, 0, "-0"},     {-7.25f, 2, "-7.25"},
        {0.5f, 2, "0.50"},    {1e30f, 0, "(float)"}, {-1e25f, 0, "(float)"}, {1e20f, 0, "100000002004087734272"},
    };
    for (const Case& c : cases) EXPECT_EQ(fixedFloat(c.value, c.decimals), c.text) << c.value;
    // Values that are no finite number get the same placeholder, whatever number of decimals is
    // asked for.
    EXPECT_EQ(fixedFloat(std::numeric_limits<float>::quiet_NaN(), 0), "(float)");
    EXPECT_EQ(fixedFloat(std::numeric_limits<float>::infinity(), 2), "(float)");
}

// The give counter names the item; from n = 10 a class file of 90 bytes
// makes a name of 97 bytes, past the limit.
TEST(BattleCommands, DebugItemNamesFitNinetySixBytes) {
    Rig rig;
    const std::string file(90, 'a');
    EXPECT_EQ(rig.world->give_counter, 0);
    auto first = makeDebugItem(*rig.world, file, "wolf", 0, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(rig.world->give_counter, 1);
    // The next item gets number 10, whose second digit is the byte too many; with number 1 the
    // same file name still fitted at 96.
    rig.world->give_counter = 9;
    auto tenth = makeDebugItem(*rig.world, file, "wolf", 0, false);
    ASSERT_FALSE(tenth);
    EXPECT_EQ(tenth.error(), Error::NoSpaceLeft);
    // The counter moves on even when the name does not fit, so a failed attempt uses up its
    // number.
    EXPECT_EQ(rig.world->give_counter, 10);
    // A path that could leave the data folder, or a line break, makes nothing.
    for (std::string_view unsafe : {"../cw_knife.s", "/cw_knife.s", "cw_\nknife.s"}) {
        auto made = makeDebugItem(*rig.world, unsafe, "wolf", 0, false);
        // A refused path is a success that holds a null pointer, unlike the name that is too long,
        // which is an error. A caller has to check for both before using the item.
        ASSERT_TRUE(made) << unsafe;
        EXPECT_EQ(*made, nullptr) << unsafe;
    }
}

}  // namespace
}  // namespace halvren::console
