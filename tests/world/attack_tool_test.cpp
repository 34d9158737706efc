// Attacks through world_tool: started with "attack" and played by the
// world ticks to their aftermath, or carried out at once with "perform";
// the outputs compared whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_folder.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

testing::ProgramRun runTool(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {"--game", HALVREN_SAMPLE_GAME};
    args.insert(args.end(), steps.begin(), steps.end());
    return testing::runProgram(testing::worldToolPath(), args);
}

std::string stepFile(const char* name) {
    return "@" + std::string(HALVREN_SOURCE_DIR) + "/tests/projects/attack_steps/" + name + ".steps";
}

TEST(AttackTool, AHerosShotPlaysFromItsStartToItsAftermath) {
    const testing::ProgramRun first = runTool({stepFile("hero")});
    testing::expectWorldToolGolden(first, "hero", 0, "attack_steps");
    EXPECT_TRUE(has(first.stdoutText, "turn 1: wolf hits bear with colt (100%, chance ")) << first.stdoutText;
    EXPECT_TRUE(has(first.stdoutText, "+ action aftermath")) << first.stdoutText;
    EXPECT_EQ(runTool({stepFile("hero")}).stdoutText, first.stdoutText);
}

TEST(AttackTool, TheEnemiesStrikeAndLiftAHero) {
    const testing::ProgramRun first = runTool({stepFile("monsters")});
    testing::expectWorldToolGolden(first, "monsters", 0, "attack_steps");
    for (const char* line : {"turn 2: ogre hits wolf with club (100%, chance ", "turn 2: hornet hits wolf with sting",
                             "counter no\n", "roll after damage "})
        EXPECT_TRUE(has(first.stdoutText, line)) << line << "\n" << first.stdoutText;
}

// The rows a project needs, and a ball whose flight lies down where it lands.
constexpr const char* kProjectRows =
    "Windows(skills = place(at = [5.0, 40.0], from = [-150.0, 40.0], size = [143.0, 323.0]), skills_inventory = [16.0, 75.0],"
    " stats = place(at = [450.0, 60.0], from = [700.0, 50.0], size = [185.0, 336.0]), stats_inventory = [450.0, 10.0],"
    " level_up = [250.0, 40.0]);\n"
    "MainMenu(model = \"menu\", anim = \"menu\", light = \"vardun-light.3df\", circle = \"white_circle.3df\","
    " flare = \"menuflare.3df\", lens = \"lens.3df\", lens2 = \"lens2.3df\", arrow = \"strzalka.3df\", cursor = \"kursor.3df\","
    " font = \"3d_menu\", glow = \"3d_menug\", start_y = tunable(name = \"MENU_START_Y\", d = 220),"
    " h_space = tunable(name = \"MENU_H_SPACE\", d = 47));\n"
    "UiSounds();\n";

constexpr const char* kBallProject =
    "game quest {\n"
    "    start = arena;\n"
    "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
    "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
    "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
    "}\n"
    "WeaponFx(id = 1072, launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0], start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0],"
    " effect = \"kula\", size = 130.0, lying = true), set = [S(f = speed, v = N(d = 130.0, div = 7.0))],"
    " start_at = self([0.0, 0.0, 0.0]), look = ball));\n";

// A thrown ball flies, comes to rest on the aim tile and is placed to blast
// later with the throw's roll: no damage now.
TEST(AttackTool, ABallThatComesToRestIsPlacedNotStruck) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/main.hvs", std::string(kBallProject) + kProjectRows);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--project", dir.path(), "arena", "seed 2", "object camp level", "object wolf actor hp=30 accuracy=90 luck=0",
         "object bear actor hp=30", "object orb weapon class=11 owner=wolf max_damage=9 effects_from=1072",
         "grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 0 1", "fighter bear enemy 3 1", "hand wolf orb",
         "phase player", "attack wolf orb 3 1", "tick 100"},
        options);
    testing::expectWorldToolGolden(run, "ball", 0, "attack_steps");
    EXPECT_TRUE(has(run.stdoutText, "turn 0: ball of wolf lies at 3,1, countdown 3\n")) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "+ pending_ball @orb key 1 3,1 0 100 roll ")) << run.stdoutText;
    EXPECT_FALSE(has(run.stdoutText, " hits bear")) << run.stdoutText;
    EXPECT_FALSE(has(run.stdoutText, "- bear var hp 30\n")) << run.stdoutText;
}

// A thrown grenade (built-in row 35: the "grenade" model on an arc) and a
// flame thrower (row 1026: its hit is a flame jet from the shooter toward the
// struck fighter) played by the world ticks; the dumps' flights and jets are
// compared whole.
TEST(AttackTool, AGrenadeArcsAndAFlameThrowerJetsTowardTheStruckFighter) {
    struct Case {
        const char* golden;
        const char* weapon;
        std::vector<const char*> lines;  // the dump must hold them
    };
    const Case cases[] = {
        // Near the top of its arc, and down at the struck fighter's height (its floor, 5).
        {"grenade", "class=11 effects_from=35",
         {"+ flight 1 at 147.79164 74 85.54027 arrived 0 resting 0 mesh \"grenade\" texture \"\" flags 0000 frame 0 sprite 0"
          " scale 1 size 1\n",
          "+ flight 1 at 211.99998 74 5 arrived 1 resting 0 "}},
        {"flamer", "class=1 effects_from=1026",
         {"+ flame_jet 151.2903 74 46.31755 velocity 4.9406424 0 -1.7755435 timer 89 spread 74 life 16 delay 0 particles 1\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const testing::ProgramRun run =
            runTool({"arena", "seed 2", "object camp level", "object wolf actor hp=30 accuracy=90 luck=0",
                     "object bear actor hp=30", std::string("object w weapon owner=wolf max_damage=9 ") + c.weapon,
                     "grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 0 1", "fighter bear enemy 3 1",
                     "hand wolf w", "phase player", "attack wolf w 3 1", "tick 100"});
        testing::expectWorldToolGolden(run, c.golden, 0, "attack_steps");
        for (const char* line : c.lines) EXPECT_TRUE(has(run.stdoutText, line)) << line << "\n" << run.stdoutText;
        EXPECT_TRUE(has(run.stdoutText, "turn 0: wolf hits bear with w (100%, chance 90%): hit\n")) << run.stdoutText;
    }
}

// A project's own weapon classes, zones and effect rows for a grenade and a
// flame thrower: the game's built-in rows 35 and 1026, as written in a project.
constexpr const char* kShotRows =
    "WeaponClass(name = \"pistol\", classic_id = 1);\n"
    "WeaponClass(name = \"grenade\", classic_id = 11);\n"
    "Pattern(name = \"pistol\", rays = \"1,0,s,0,100 2,0,c,0,100 3,0,c,0,100 4,0,c,0,100\", effects = \"0,0\", classic_id = 1);\n"
    "Pattern(name = \"grenade\", rays = \"1,0,s,0,100 2,0,s,0,100 3,0,s,0,100\", effects = \"0,0\", classic_id = 11);\n"
    "WeaponFx(id = 35, hit = [explosion(N(d = 250.0, adj = \"attack_grenade_exp\"))], launch = Launch(pr = Pr(pos = [0.0, 0.0, 0.0],"
    " start = [0.0, 0.0, 0.0], target = [0.0, 0.0, 0.0], arc = true, mesh = \"grenade\"), start = [N(d = 0.0, adj ="
    " \"attack_grenade_y_disp\"), N(d = 0.0, adj = \"attack_grenade_x_disp\"), N(d = 400.0, adj = \"attack_grenade_start_level\")],"
    " set = [S(f = mesh_scale, v = N(d = 1.0, adj = \"attack_grenade_scale\"))]));\n"
    "WeaponFx(id = 1026, hit = [code(flamethrower)]);\n";

// The dump lines of flights, trails and flame jets, in order.
std::vector<std::string> flightAndJetLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const char* kind : {"flight ", "trail ", "flame_jet "})
            if (line.size() > 2 && line.compare(2, std::string(kind).size(), kind) == 0) out.push_back(line);
    return out;
}

// The same grenade and flame thrower as above, a project's rows in place of
// the game's: the project's dump is its own golden, and its flights and jets
// are line for line those of the game's run.
TEST(AttackTool, AProjectsGrenadeAndFlameThrowerPlayAsTheGamesDo) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/main.hvs", std::string(kBallProject) + kShotRows + kProjectRows);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    struct Case {
        const char* golden;
        const char* game;  // the game run's golden
        const char* weapon;
    };
    const Case cases[] = {
        {"project_grenade", "grenade", "class=11 effects_from=35"},
        {"project_flamer", "flamer", "class=1 effects_from=1026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        const testing::ProgramRun run = testing::runProgram(
            testing::worldToolPath(),
            {"--project", dir.path(), "arena", "seed 2", "object camp level", "object wolf actor hp=30 accuracy=90 luck=0",
             "object bear actor hp=30", std::string("object w weapon owner=wolf max_damage=9 ") + c.weapon,
             "grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 0 1", "fighter bear enemy 3 1", "hand wolf w",
             "phase player", "attack wolf w 3 1", "tick 100"},
            options);
        testing::expectWorldToolGolden(run, c.golden, 0, "attack_steps");
        EXPECT_TRUE(has(run.stdoutText, "turn 0: wolf hits bear with w (100%, chance 90%): hit\n")) << run.stdoutText;
        std::ifstream game(std::string(HALVREN_SOURCE_DIR) + "/tests/projects/attack_steps/golden/" + c.game + ".stdout");
        const std::string gameText((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>());
        const std::vector<std::string> lines = flightAndJetLines(run.stdoutText);
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines, flightAndJetLines(gameText));
    }
}

// A project's Device row names the block its time bomb is made from: the
// bomb is made through the battle's spawn path at the aim tile, joins as a
// neutral 1 x 1 fighter and is listed with its order key. A project brings
// its own weapon class and zone rows.
constexpr const char* kBombProject =
    "game quest {\n"
    "    start = sample;\n"
    "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
    "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
    "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
    "}\n"
    "Device(kind = time_bomb, archetype = \"mine\", prefix = \"Mine\", timer = 3);\n"
    "WeaponClass(name = \"time_bomb\", classic_id = 9, kind = time_bomb);\n"
    "Pattern(name = \"time_bomb\", effects = \"0,0\", classic_id = 9);\n";

TEST(AttackTool, ABombIsPlacedFromTheProjectsDeviceRow) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/main.hvs", std::string(kBombProject) + kProjectRows);
    dir.write("src/sample.hvs", "level sample { }\n");
    dir.write("src/characters.hvs", "fighter mine { hp = 1; }\n");
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--project", dir.path(), "world sample", "seed 2", "object camp level",
         "object wolf actor hp=30 accuracy=90 luck=0", "object bear actor hp=30", "object bomb weapon class=9 owner=wolf",
         "grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 0 1", "fighter bear enemy 3 1", "hand wolf bomb",
         "phase player", "attack wolf bomb 2 2", "tick 70"},
        options);
    testing::expectWorldToolGolden(run, "bomb", 0, "attack_steps");
    EXPECT_TRUE(has(run.stdoutText, "  bomb at 2,2\n")) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "+ placed_device @Mine1 2,2 key 1 fighter 2\n")) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "+ object Mine1 actor placed\n")) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "+ Mine1 device_number 3\n")) << run.stdoutText;
    EXPECT_TRUE(has(run.stdoutText, "+ Mine1 device_shown 1\n")) << run.stdoutText;
    EXPECT_FALSE(has(run.stdoutText, " hits ")) << run.stdoutText;
}

// A hero's lucky shot at its neighbour, both fighters drawn as the sample
// game's crate model: the camera closes in on the centre of the union of the
// screen boxes the scene step's drawing wrote; boxes drawn huge (a union 640
// wide) set no close-up, and with no frame drawn yet the projected midpoint
// of the attacker and the aim tile frames it.
TEST(AttackTool, TheCloseUpFramesTheBoxesTheDrawingWrote) {
    testing::TempDir work;
    struct Case {
        const char* name;
        const char* actorScale;
        bool drawn;
        bool closeUp;
    };
    const Case cases[] = {
        {"drawn", "0.1", true, true},
        {"drawn huge", "3.0", true, false},
        {"not drawn yet", "0.1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The place steps stand the fighters, as placed actors, at their tiles' screen points.
        std::vector<std::string> steps = {"--game", HALVREN_SAMPLE_GAME, "arena", "seed 2",
                                          std::string("object camp level actor_scale=") + c.actorScale,
                                          "object wolf actor hp=30 accuracy=100 luck=101 meshmorph=crate",
                                          "object bear actor hp=30 meshmorph=crate",
                                          "object colt weapon class=1 owner=wolf max_damage=12",
                                          "grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 0 1",
                                          "fighter bear enemy 1 1", "place wolf 63.46 82.92", "place bear 91.17 94.25",
                                          "hand wolf colt", "phase player"};
        if (c.drawn) steps.insert(steps.end(), {"scene frame.png", "dump"});
        steps.push_back("attack wolf colt 1 1");
        testing::ProgramOptions options;
        options.workingFolder = work.path();
        const testing::ProgramRun run = testing::runProgram(testing::worldToolPath(), steps, options);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        if (c.drawn && c.closeUp) testing::expectWorldToolGolden(run, "close_up", 0, "attack_steps");
        EXPECT_TRUE(has(run.stdoutText, " lucky")) << run.stdoutText;
        const std::size_t at = run.stdoutText.find("+ close_up 1 ");
        ASSERT_EQ(at != std::string::npos, c.closeUp) << run.stdoutText;
        if (!c.drawn) {
            EXPECT_FALSE(has(run.stdoutText, "screen_box")) << run.stdoutText;
            continue;
        }
        // The boxes as the dump shows them: "<name> screen_box L T R B 1".
        const auto box = [&](const std::string& name) {
            std::array<float, 4> b{};
            const std::size_t line = run.stdoutText.find(name + " screen_box ");
            EXPECT_NE(line, std::string::npos) << name << "\n" << run.stdoutText;
            if (line == std::string::npos) return b;
            std::istringstream in(run.stdoutText.substr(line + name.size() + 12));
            int valid = 0;
            in >> b[0] >> b[1] >> b[2] >> b[3] >> valid;
            EXPECT_EQ(valid, 1) << name;
            return b;
        };
        const std::array<float, 4> wolf = box("wolf"), bear = box("bear");
        const float left = std::min(wolf[0], bear[0]), top = std::min(wolf[1], bear[1]);
        const float right = std::max(wolf[2], bear[2]), bottom = std::max(wolf[3], bear[3]);
        if (!c.closeUp) {
            EXPECT_GE(right - left, 640.0f);
            continue;
        }
        EXPECT_LT(right - left, 640.0f);
        float x = 0, y = 0;
        std::istringstream(run.stdoutText.substr(at + 13)) >> x >> y;
        EXPECT_NEAR(x, (left + right) * 0.5f, 1e-3f);
        EXPECT_NEAR(y, (top + bottom) * 0.5f, 1e-3f);
    }
}

// The wolf's spikes strike back while the hero's shot hits it: with 100
// the hero falls during its own strike and its weapon gains no use toward
// the skill (its experience stays pending); with 1 it stands, books the
// experience and its skill entry counts the first use.
std::string spikedProject(int spikes) {
    return testing::battleGameBlock("arena", "nato") +
           "component Spikes for fighter {\n"
           "    fn OnHit(attacker, weapon, amount) { fighter::Damage(\"nato\", " + std::to_string(spikes) +
           "); return amount; }\n"
           "}\n"
           "hero nato { hp = 20; max_hp = 20; accuracy = 90; luck = 0; walk_range = 4; x = 16; y = 16; }\n"
           "battle arena {\n"
           "    fighter wolf { hp = 30; max_hp = 30; walk_range = 2; x = 80; y = 16; attach Spikes(); }\n"
           "}\n"
           "Pattern(name = \"pistol\", rays = \"1,0,s,0,100 2,0,s,0,100\", effects = \"0,0\", classic_id = 1,"
           " wide = false);\n" + kProjectRows;
}

TEST(AttackTool, AnAttackerTakenOutDuringItsOwnStrikeGainsNoSkill) {
    for (const int spikes : {100, 1}) {
        testing::TempDir dir;
        dir.write("halvren.mod", "format = hvs\n");
        testing::GridSpec grid;
        grid.rows = {"....", "....", "...."};
        dir.write("src/assets/levels/arena/grid.cm", testing::gridText(grid));
        dir.write("src/main.hvs", spikedProject(spikes));
        testing::ProgramOptions options;
        options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
        const testing::ProgramRun run = testing::runProgram(
            testing::worldToolPath(),
            {"--project", dir.path(), "start arena", "seed 5",
             "object colt weapon class=1 owner=nato max_damage=12 classic_id=89", "hand nato colt", "until player",
             "select nato", "attack nato colt 2 0", "until idle"},
            options);
        const bool falls = spikes == 100;
        if (falls) testing::expectWorldToolGolden(run, "spiked", 0, "attack_steps");
        EXPECT_TRUE(has(run.stdoutText, "turn 0: nato hits wolf with colt (100%, chance 90%): hit\n")) << run.stdoutText;
        EXPECT_EQ(has(run.stdoutText, "  nato dies\n"), falls) << run.stdoutText;
        EXPECT_EQ(has(run.stdoutText, "+ nato skills 89 1 1\n"), !falls) << run.stdoutText;
        EXPECT_EQ(has(run.stdoutText, "  nato: + 10 exp\n"), !falls) << run.stdoutText;
    }
}

TEST(AttackTool, BadAttackStepsAreNamedErrors) {
    struct Case {
        std::vector<std::string> steps;
        const char* error;
    };
    const std::vector<std::string> battle = {"arena", "object elk actor", "object colt weapon class=1", "grid 3 3",
                                             "fighter elk hero 1 1"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = battle;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {{"arena", "object elk actor", "counter"}, "error NotFound\n"},  // no battle
        {with({"attack ox colt 1 1"}), "error NotFound\n"},
        {with({"attack elk colt 1"}), "error BadArgs\n"},
        {with({"attack elk colt 1 1 0"}), "error BadArgs\n"},
        {with({"perform elk colt 1 1"}), "error BadArgs\n"},
        {with({"perform elk colt 1 1 0 300"}), "error BadArgs\n"},
        {with({"perform elk colt 1 1 0 100 5 50 maybe"}), "error BadArgs\n"},
        {with({"recharge colt"}), "error BadArgs\n"},
        {with({"counter now"}), "error BadArgs\n"},
    };
    for (const Case& c : cases) {
        const testing::ProgramRun r = runTool(c.steps);
        EXPECT_EQ(r.exitCode, 1) << c.steps.back();
        EXPECT_TRUE(has(r.stdoutText + r.stderrText, c.error)) << c.steps.back() << "\n" << r.stdoutText << r.stderrText;
    }
}

}  // namespace
}  // namespace halvren
