#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

using testing::expectWorldToolGolden;

// The sample level with class files of its mods folder: a chest explored
// twice (filled the first time only, as its first content then exists), a
// key taken by its Take function, medicine used on a guard, a key given
// away, and an exit taken.
TEST(ItemTool, VardunBoxTakeUseGiveAndExit) {
    halvren::testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"), std::filesystem::copy_options::recursive);
    dir.write("mods/sample/chest.itm",
              "int cnt_itm;\nstring itm_1;\nint action;\nint filled;\n"
              "function init() { cnt_itm = 1; itm_1 = \" coin , gem\"; action = 7; }\n"
              "function post_init_box() { filled = filled + 1; }\n");
    dir.write("mods/sample/coin.itm", "int count;\n");
    dir.write("mods/sample/key.itm",
              "string owner;\nint place;\nint action;\nint classic_id;\n"
              "function init() { action = 3; classic_id = 12; }\n"
              "function Take(string who) { owner = who; place = 11; }\n");
    dir.write("mods/sample/guard.ftr",
              "int hp;\nint max_hp;\nint gender;\nfunction init() { hp = 10; max_hp = 30; }\n");
    dir.write("mods/sample/keeper.ftr", "int hp;\n");
    dir.write("mods/sample/potion.itm",
              "int kind;\nint hp;\nint count;\nfunction init() { kind = 20; hp = 25; count = 2; }\n");
    dir.write("mods/sample/gate.itm",
              "int islevelswitch;\nint action;\nint went;\nint opened;\n"
              "function init() { islevelswitch = 1; }\n"
              "function LevelSwitch() { went = went + 1; }\nfunction Open(string who) { opened = opened + 1; }\n");
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--game", dir.path(), "world sample", "make chest.itm", "make key.itm", "make guard.ftr", "make keeper.ftr",
         "make potion.itm", "make gate.itm", "startup chest", "startup key", "startup guard", "startup potion",
         "startup gate", "box chest guard", "make coin.itm", "box chest guard", "action guard chest 0",
         "take guard key", "use guard potion guard", "use guard potion guard", "give guard keeper key",
         "action guard gate 0", "native gate Item_SetFuncID gate 1", "action guard gate 0"});
    expectWorldToolGolden(run, "vardun_items", 0, "items");
    // The second heal on the guard rises at once too, beside the first.
    const std::string heal = "+ combat_text \"25\" at 0 0 0 scale 0.8 delay 0 ";
    std::size_t heals = 0;
    for (std::size_t at = run.stdoutText.find(heal); at != std::string::npos; at = run.stdoutText.find(heal, at + 1)) ++heals;
    EXPECT_EQ(heals, 2u) << run.stdoutText;
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// A scene over the bare sample World with the sound director after every
// tick: an effect, music, the panorama, a fade, the music's stop 90 ticks
// after it is asked for, and a dialogue line timed by its voice; then one
// frame with a placed effect too far away to hear and one close by.
TEST(SoundTool, ASceneSoundsThroughTheDirector) {
    halvren::testing::TempDir dir;
    const std::string tone = halvren::testing::wavBytes(std::vector<std::int16_t>(22050, 1000));
    for (const char* name : {"bell.wav", "theme.mp3", "talk_xx_00.wav", "near.wav"}) dir.write(std::string("sounds/") + name, tone);
    dir.write("scene.scr",
              "SOUND(\"bell\")\nMP3_PLAY(\"theme\")\nPANORAMA_ON\nFADE_OUT\nMP3_FADE\nDIALOG_INIT(0, \"talk\")\n"
              "DIALOG_DISPLAY(0)\n");
    dir.write("talk.dlg", "Guard:\n  Welcome to town.\n");
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--game", std::string(HALVREN_SAMPLE_GAME), "world sample", "sounds " + dir.file("sounds"),
         "scr scene " + dir.file("scene.scr"), "dialog talk " + dir.file("talk.dlg"), "audio on", "scriptlet scene",
         "tick 110", "audio off", "sfx near 2000 240", "sfx near 330 250", "audio"});
    expectWorldToolGolden(run, "scene_audio", 0, "items");
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// A project store whose items and heroes answer the hooks: a take runs
// Item.OnAction, Hero.CanCarry, the item's Take, the merge into the older
// arrows, Item.OnTaken and Hero.OnPickUp in that order; Item.CanTake and
// Item.CanGive refuse; a handled Item.OnUse skips Game.OnItemUse and the
// built-in use, whose empty-string answer leaves the healing to the engine.
TEST(ItemTool, ProjectItemHooks) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/items";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", project, "--info", "start store nato", "take nato more_arrows",
                                          "take nato gem", "give nato sara ring", "give nato sara potion",
                                          "use nato salve nato", "use nato potion sara"},
                                         options);
    expectWorldToolGolden(run, "project_items", 0, "items");
}

}  // namespace
}  // namespace halvren

namespace halvren {
namespace {

// A project yard whose areas answer the area hooks: an exit runs the gate's
// LevelSwitch, then Area.OnExit, but an exit whose action is Open runs
// Area.OnAction and Open instead; an Area.OnAction answering an object skips
// the action's function, one answering nil lets it run with the hero's name;
// Area.Accepts is asked only for use_item_ rows whose item exists and drops
// the one it refuses, an area without an Accepts handler drops none; a box
// without contents opens its loot screen unfilled.
TEST(ItemTool, ProjectAreaHooks) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/items";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(),
                                         {"--project", project, "--info", "start yard nato", "action nato gate 0",
                                          "action nato hatch 0", "action nato door 0", "action nato latch 0",
                                          "action nato counter 0", "action nato shelf 0"},
                                         options);
    expectWorldToolGolden(run, "project_areas", 0, "items");
}

}  // namespace
}  // namespace halvren
