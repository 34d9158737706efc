// Battles of combat levels through world_tool's start step: the dump's
// battle and slot lines and the battle log, compared whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dat_writer.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::expectWorldToolGolden;

std::string tool() { return testing::worldToolPath(); }

// A 4 × 3 grid of 32-unit cells at the origin.
std::string arenaGrid() {
    testing::GridSpec grid;
    grid.rows = {"....", "....", "..O."};
    return testing::gridText(grid);
}

constexpr const char* kProjectRows =
    "Windows(skills = place(at = [5.0, 40.0], from = [-150.0, 40.0], size = [143.0, 323.0]), skills_inventory = [16.0, 75.0],"
    " stats = place(at = [450.0, 60.0], from = [700.0, 50.0], size = [185.0, 336.0]), stats_inventory = [450.0, 10.0],"
    " level_up = [250.0, 40.0]);\n"
    "MainMenu(model = \"menu\", anim = \"menu\", light = \"vardun-light.3df\", circle = \"white_circle.3df\","
    " flare = \"menuflare.3df\", lens = \"lens.3df\", lens2 = \"lens2.3df\", arrow = \"strzalka.3df\", cursor = \"kursor.3df\","
    " font = \"3d_menu\", glow = \"3d_menug\", start_y = tunable(name = \"MENU_START_Y\", d = 220),"
    " h_space = tunable(name = \"MENU_H_SPACE\", d = 47));\n"
    "UiSounds();\n";

// A project battle: a wolf of footprint 2 whose MonsterAttack rows give it
// two weapons (none made: a project looks for blocks of their classes), the
// components its rules entry names (an Enemy one that prints its target on
// spawn, one whose target names no object, one for items, one unknown), and
// the party hero, given the Enemy component too, which stays silent without
// the role. The battle's grid floor raises the fighters' height; the battle
// music falls back to a word of the game's battle text.
TEST(BattleTool, ProjectBattleAtLevelStart) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/assets/levels/arena/grid.cm", arenaGrid());
    dir.write("src/main.hvs",
              std::string("game quest {\n"
                          "    start = arena;\n"
                          "    party = [nato];\n"
                          "    music = Music(level_up = \"up\", battle_enter = \"enter\", battle = \"fight fight2\", boss = \"boss\");\n"
                          "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
                          "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
                          "}\n"
                          "component Watch for Enemy {\n"
                          "    param object target;\n"
                          "    fn OnSpawn() { print(target); }\n"
                          "}\n"
                          "component Guard for fighter {\n"
                          "    param object target;\n"
                          "    fn OnSpawn() { print(target); }\n"
                          "}\n"
                          "component Lamp for item { }\n"
                          "hero nato { hp = 30; walk_range = 4; x = 16; y = 16;\n"
                          "    abilities = Abilities(scripts = [Watch(target = \"wolf\")]); }\n"
                          "battle arena { grid_floor = 12;\n"
                          "    fighter wolf { hp = 3; walk_range = 2; x = 64; y = 48; footprint_tiles = 4;\n"
                          "        abilities = Abilities(scripts = [Watch(target = \"nato\"), Watch(target = \"wolf\"),\n"
                          "                                         Guard(target = \"nobody\"), Lamp(), Missing()]); }\n"
                          "    fighter far { walk_range = 1; x = 500; y = 16; }\n"
                          "}\n"
                          "MonsterAttack(fighter = \"wolf\", weapon = \"knife\", give = true, anim = \"bite\", hit_delay = 1);\n"
                          "MonsterAttack(fighter = \"wolf\", weapon = \"cw_knife\", give = true, anim = \"bite\", hit_delay = 1);\n") +
                  kProjectRows);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(tool(), {"--project", dir.path(), "--info", "start arena"}, options);
    expectWorldToolGolden(run, "battle_project");
    // The class text the weapon was made from, written out as a text value.
    EXPECT_NE(run.stdoutText.find("\nclass_texts \"hv_wolf_knife.wpn\" \"#include Weapon.s\\nfunction init()\\n{\\n"),
              std::string::npos)
        << run.stdoutText;
}

// The battle text's words stand between blanks, tabs among them: the
// fallback is one of the two words, whatever the generator draws.
TEST(BattleTool, TheBattleMusicFallbackSplitsAtTabsToo) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/assets/levels/arena/grid.cm", arenaGrid());
    dir.write("src/main.hvs",
              std::string("game quest {\n"
                          "    start = arena;\n"
                          "    party = [nato];\n"
                          "    music = Music(level_up = \"up\", battle_enter = \"enter\", battle = \"fight\tfight2\", boss = \"boss\");\n"
                          "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
                          "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
                          "}\n"
                          "hero nato { hp = 30; walk_range = 4; x = 16; y = 16; }\n"
                          "battle arena { }\n") +
                  kProjectRows);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    for (const char* seed : {"seed 1", "seed 2", "seed 3", "seed 4"}) {
        const auto run = testing::runProgram(tool(), {"--project", dir.path(), seed, "start arena"}, options);
        ASSERT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
        const std::size_t at = run.stdoutText.find("battle_music_fallback ");
        ASSERT_NE(at, std::string::npos) << run.stdoutText;
        const std::string line = run.stdoutText.substr(at, run.stdoutText.find('\n', at) - at);
        EXPECT_TRUE(line == "battle_music_fallback \"fight\"" || line == "battle_music_fallback \"fight2\"") << line;
    }
}

// A fighter that asks in its OnStart to appear later, at tile (2, 1): the
// battle enlists it there with the appear-later flag, and leaves the tile
// free until it appears.
TEST(BattleTool, AFighterAppearingLaterIsEnlistedOnItsTile) {
    testing::TempDir dir;
    dir.write("halvren.mod", "format = hvs\n");
    dir.write("src/assets/levels/arena/grid.cm", arenaGrid());
    dir.write("src/main.hvs", std::string("game quest {\n"
                                          "    start = arena;\n"
                                          "    music = Music(level_up = \"up\", battle_enter = \"enter\");\n"
                                          "    anims = Anims(fight_look = \"look\", fight_look_two_handed = \"look2\", hide_back = \"hide\");\n"
                                          "    holds = Holds(one_hand = \"hand\", two_hands = \"hands\", back = \"back\");\n"
                                          "}\n"
                                          "component Late for fighter {\n"
                                          "    fn OnStart() { fighter::Appear(host, 2, 1, 7, 8); }\n"
                                          "}\n"
                                          "battle arena {\n"
                                          "    fighter wolf { walk_range = 2; x = 16; y = 16; attach Late(); }\n"
                                          "}\n") +
                                  kProjectRows);
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(tool(), {"--project", dir.path(), "start arena", "native wolf AIFreeTile 2 1"}, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stdoutText.find("slot 0 @wolf 1 2 1 1 1 weapon "), std::string::npos) << run.stdoutText << run.stderrText;
    EXPECT_NE(run.stdoutText.find("result 1\n"), std::string::npos) << run.stdoutText;
}

// A Vardun combat level: its level class marks it, its grid comes from the
// level's archive, its fighters' classes from the mods folder: a fighter on
// the enemies' side, an obstacle, a hero outside the party and one that is
// left off the grid.
void writePitLevel(const testing::TempDir& dir) {
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    testing::writeDatArchive(dat + "/pit/other.dat", {{"pit.lev", "int iscombat;\nint boss;\nfunction init() { boss = 1; }\n"},
                                                       {"pit.cm", arenaGrid()}});
    testing::writeDatArchive(dat + "/pit/sprite.dat", {{"pit.lev", ""}, {"rat.ftr", ""}, {"barrel.obs", ""}, {"scout.hro", ""},
                                                       {"lost.ftr", ""}});
    dir.write("mods/pit/rat.ftr", "int walk_range;\nfloat x;\nfloat y;\nfloat angle;\nfunction init() { walk_range = 2; x = 48; y = 16; }\n");
    dir.write("mods/pit/barrel.obs", "int walk_range;\nfloat x;\nfloat y;\nint explosive;\n"
                                     "function init() { x = 16; y = 80; explosive = 1; }\n");
    dir.write("mods/pit/scout.hro", "int walk_range;\nfloat x;\nfloat y;\nfloat angle;\nint outside_party;\n"
                                    "function init() { x = 16; y = 16; outside_party = 1; }\n");
    dir.write("mods/pit/lost.ftr", "int walk_range;\nfloat x;\nfloat y;\nfunction init() { x = 900; y = 16; }\n");
}

TEST(BattleTool, VardunCombatLevelWithModsClasses) {
    testing::TempDir dir;
    writePitLevel(dir);
    expectWorldToolGolden(testing::runProgram(tool(), {"--game", dir.path(), "start pit"}),
                                   "battle_vardun");
}

// The battle natives over the battle the level start built: tiles taken by
// fighters (the rat, the barrel), a free one and one off the grid; the
// fighter's side word; a declared win.
TEST(BattleTool, BattleNativesOverTheStartedBattle) {
    testing::TempDir dir;
    writePitLevel(dir);
    const auto run = testing::runProgram(
        tool(), {"--game", dir.path(), "start pit", "native rat AIFreeTile 1 0", "native rat AIFreeTile 3 1",
                 "native rat AIFreeTile 0 2", "native rat AIFreeTile 4 0", "native rat FighterSide rat",
                 "native rat FighterSide scout", "native rat FighterAlive lost", "native rat BattleWin"});
    expectWorldToolGolden(run, "battle_natives_started");
}

// Combat texts shown by natives: two over the rat, the second waiting behind
// the first; one over the scout's own spot; the no-ammo text in the World's list.
TEST(BattleTool, NativesShowCombatTextsLinedUpAtTheirSpot) {
    testing::TempDir dir;
    writePitLevel(dir);
    const auto run = testing::runProgram(tool(), {"--game", dir.path(), "start pit", "native rat FighterPopup rat Ouch",
                                                  "native rat FighterPopup rat Again", "native rat FighterPopup scout Hm",
                                                  "native rat Actor_TextEffect rat NO_AMMO", "dump"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText << run.stdoutText;
    const std::string out = run.stdoutText;
    for (const char* line : {
             "battle_text \"Ouch\" at 48 16 0 scale 0.5 delay 30 colour 202 230 240 phase 0\n",
             "battle_text \"Again\" at 48 16 0 scale 0.5 delay 67 colour 202 230 240 phase 0\n",
             "battle_text \"Hm\" at 16 16 0 scale 0.5 delay 30 colour 202 230 240 phase 0\n",
             "combat_text \"No ammo\" at 48 16 0 scale 0.6 delay 0 colour 202 230 240 phase 0\n",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    EXPECT_EQ(out.find("battle_text \"No ammo\""), std::string::npos) << out;
}

}  // namespace
}  // namespace halvren
