#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// The sample level's keeper calls the link, riding, placement and item
// natives by name from its class file: links set twice and with an empty
// mesh, a rider on a carrier without a model, an int where a float belongs,
// an unknown actor placed, the forms of Item_New, a place given as a text,
// "walk" and an unknown action, an index one past an outline.
TEST(WorldToolNatives, VardunClassCallsByName) {
    testing::TempDir dir;
    std::filesystem::copy(std::string(HALVREN_SAMPLE_GAME) + "/dat", dir.file("dat"),
                          std::filesystem::copy_options::recursive);
    dir.write("mods/sample/keeper.ftr",
              "int hp;\nint walkRange;\n"
              "function dress() {\n"
              "  ActivateLink(\"hand\", \"club\");\n"
              "  ActivateLink(\"HAND\", \"sword\");\n"
              "  ActivateLink(\"back\", \"\");\n"
              "  AttachActors(\"keeper\", \"guard\", 12.0, 24.0, 36.0, 0.5);\n"
              "  AttachActors(\"guard\", \"keeper\", 5, 24.0, 36.0, 0.5);\n"
              "  Vibrato(\"guard\", 2.0, 0.25);\n"
              "  PlaceActor(\"ghost\", \"exit\", 0);\n"
              "  return PlaceActor(\"keeper\", \"exit\", 1) + 10 * ActorInArea(\"keeper\", \"exit\");\n"
              "}\n"
              "function arm() {\n"
              "  Item_New(\"knife1\", \"knife.wpn\", \"keeper\", 2);\n"
              "  Item_New(\"keys\", \"key.itm\", 3);\n"
              "  Item_New(\"keys\", \"key.itm\", 5);\n"
              "  Item_New(\"keys2\", \"key.itm\", 2.7);\n"
              "  Item_SetFuncID(\"knife1\", \"walk\");\n"
              "  Item_SetFuncID(\"keys\", \"no such action\");\n"
              "  Item_SetPlace(\"knife1\", \"11\");\n"
              "  Item_SetPos(\"keys\", \"chest\", 3, 0.0);\n"
              "  Item_SetPos(\"keys\", \"chest\", 2, 0.0);\n"
              "  return Item_GetNameID(\"knife1\") + Item_GetPlace(\"keeper\");\n"
              "}\n"
              "function unmount() { DetachActorsFrom(\"keeper\"); Actor_DeactivateAllLinks(\"keeper\"); }\n");
    dir.write("mods/sample/knife.wpn",
              "int place;\nstring owner;\nint count;\nint action;\nint nameID;\nint ammo;\n"
              "function init() { nameID = 602; ammo = 702; }\n");
    dir.write("mods/sample/key.itm",
              "int place;\nstring owner;\nint count;\nint action;\nint nameID;\nfloat x;\nfloat y;\nfloat z;\n"
              "int approach_x;\nint approach_y;\nfloat approach_angle;\n"
              "function init() { nameID = 702; action = 4; }\n");
    const auto run = testing::runProgram(testing::worldToolPath(), {"--game", dir.path(), "start sample", "call keeper dress", "call keeper arm",
                                                  "call keeper unmount"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, testing::worldToolGolden("natives_vardun.stdout").value_or("missing"));
    EXPECT_EQ(run.stderrText, testing::worldToolGolden("natives_vardun.stderr").value_or("missing"));
}

// A hero's component calls them by qualified name: its host passed as a
// reference arrives as the host's name, bool natives answer true or false,
// and self is the component's host.
TEST(WorldToolNatives, ProjectComponentLinkedCalls) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/natives";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(testing::worldToolPath(), {"--project", project, "start yard nato", "call nato Dress",
                                                                    "call nato Carry"},
                                         options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stdoutText, testing::worldToolGolden("natives_project.stdout").value_or("missing"));
    EXPECT_EQ(run.stderrText, testing::worldToolGolden("natives_project.stderr").value_or("missing"));
}

// An item deleted by a script stays an item: its type, place and classic id
// read as before, its place can still be set and a hero still has it; only
// the ammunition search leaves it out.
TEST(WorldToolNatives, ADeletedItemStaysAnItem) {
    const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/natives";
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    const auto run = testing::runProgram(
        testing::worldToolPath(),
        {"--project", project, "start yard nato", "call nato Carry", "native nato DeleteObject rope1",
         "native nato Item_GetType rope1", "native nato Item_GetPlace rope1", "native nato Item_GetNameID rope1",
         "native nato AnyHero_HaveItem rope1", "native nato Actor_HaveAmmoForWeapon nato pistol1",
         "native nato Item_SetPlace rope1 0", "native nato Item_GetPlace rope1"},
        options);
    EXPECT_EQ(run.exitCode, 0) << run.stdoutText << run.stderrText;
    std::string results;
    for (std::size_t at = run.stdoutText.find("result "); at != std::string::npos; at = run.stdoutText.find("result ", at + 1))
        results += run.stdoutText.substr(at, run.stdoutText.find('\n', at) - at + 1);
    EXPECT_EQ(results,
              "result [true, false, true, true, -1, 1]\n"  // Carry: rope1 in nato's backpack
              "result 0\n"                                 // deleted
              "result 0\nresult 1\nresult 44\n"          // type, place, classic id
              "result 1\n"                                 // a hero has it
              "result 0\n"                                 // but it is no ammunition
              "result 0\nresult 0\n");                    // put on the ground
    EXPECT_NE(run.stdoutText.find("rope1 var place 0"), std::string::npos) << run.stdoutText;
}

}  // namespace
}  // namespace halvren
