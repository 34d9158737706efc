// World picking end to end through the world tool: in a project's yard the
// pointer finds the party's heroes, two areas and ground items with and
// without drawn boxes, the objects' screen points and the heroes' item lists;
// then in a battle only heroes are found under the pointer. Whole outputs
// compared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fs.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

std::vector<std::array<float, 3>> square(float x, float y, float side) {
    return {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
}

TEST(PickingTool, PointerQueriesScreenPointsAndItemListsOverALocationAndABattle) {
    testing::TempDir dir;
    dir.write("yard/areas.ar", testing::areasText({{"gate", square(500, 50, 50), true, {525, 110}},
                                                   {"safe", square(100, 300, 40), true, {120, 350}}}));
    // The clicks project with a background for its yard, so that the scene step draws the crate.
    const std::string source = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/clicks/";
    const std::string project = dir.file("clicks");
    for (const char* file : {"halvren.mod", "src/main.hvs", "src/yard.hvs"})
        dir.write(std::string("clicks/") + file, fs::readFile(source + file).valueOr(""));
    dir.write("clicks/src/assets/levels/yard/background.bkg",
              testing::writeBackground(640, 480, {{0, 0, 640, 480,
                                                   std::vector<std::uint16_t>(640 * 480, testing::rgb565(90, 90, 80))}}));
    testing::ProgramOptions options;
    options.env["HALVREN_GAME"] = std::string(HALVREN_SAMPLE_GAME);
    options.workingFolder = dir.path();
    const std::vector<std::string> steps = {
        "start yard nato", "geometry " + dir.file("yard"), "place nato 100 100", "place sara 300 100",
        // ground items: a crate drawn in a box (the sample game's model, drawn by the scene step), a coin
        // without one (no model), a ring in nato's backpack
        "object crate item place=0 meshmorph=crate classic_id=5", "place crate 260 260", "scene frame.png",
        "object coin item place=0 meshmorph=coin classic_id=6", "place coin 420 260",
        "object ring item place=1 owner=nato meshmorph=ring classic_id=7",
        "object rifle weapon place=1 owner=nato classic_id=31 ammo=41",
        "object pistol weapon place=1 owner=nato classic_id=32 ammo=42",
        "object pistol_rounds item place=1 owner=nato kind=10 count=6 classic_id=42",
        "object rifle_rounds item place=1 owner=NATO kind=10 count=4 classic_id=41",
        "object more_rifle_rounds item place=1 owner=nato kind=10 count=3 classic_id=41",
        "object pills item place=1 owner=nato kind=20 classic_id=50",
        "object vest item place=1 owner=nato kind=30 classic_id=60",
        "object map item place=1 owner=sara kind=0 classic_id=70",
        // each query at a point: a hero, the crate's box, near the coin, the safe, the gate, nothing
        "under 100 50", "under 260 240", "under 425 265", "under 120 320", "under 520 70", "under 600 300",
        "objpoint nato", "objpoint crate", "objpoint ring", "objpoint gate",
        "items nato 0", "items nato 1", "items nato 2", "items nato backpack", "items sara 1",
        // a battle: only the hero's tile answers under the pointer
        "grid 8 6 cell 40 20 origin 100 200", "fighter nato hero 1 1", "object rat actor",
        "fighter rat enemy 3 1", "objpoint nato", "under 23.56 197.71", "objpoint rat", "under 600 300"};
    std::vector<std::string> args = {"--project", project};
    args.insert(args.end(), steps.begin(), steps.end());
    const auto run = testing::runProgram(testing::worldToolPath(), args, options);
    testing::expectWorldToolGolden(run, "picking", 0, "clicks");
}

}  // namespace
}  // namespace halvren
