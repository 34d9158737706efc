// The battle overlays, grid lines and markers as the world tool's scene
// step draws them over an arena battle: golden frames compared pixel for
// pixel through the independent decoder, and the tool's hover, lines and
// marker steps. HALVREN_UPDATE_GOLDENS=1 rewrites the goldens (look at them
// before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/golden_frame.h"
#include "support/marker_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"

namespace halvren {
namespace {

// The arena: 8 x 6 tiles of 48 x 40 at (200, -40), seen isometrically; tile
// (4, 0) blocked; vera (a hero, footprint 1) on (1, 2) with a rocket
// launcher, kai (a hero) on (3, 0) beside the blocked tile, the ogre (an
// enemy, footprint 2) on (5, 3) with a flame thrower, and the statue (a
// civilian) on (7, 5).
constexpr float kOriginX = 200.0f, kOriginY = -40.0f, kCellX = 48.0f, kCellY = 40.0f;

std::vector<std::string> arenaBattle(const std::string& grid = "grid 8 6 cell 48 40 origin 200 -40") {
    return {"arena",
            "object camp level",
            "object vera actor hp=100 walk_range=3",
            "object ogre actor hp=50 walk_range=2",
            "object kai actor hp=100 walk_range=2",
            "object statue actor hp=10",
            "object launcher weapon class=5 max_damage=9",
            "object flamer weapon class=4 max_damage=5",
            grid,
            "blocked 4 0",
            "fighter vera hero 1 2",
            "fighter kai hero 3 0",
            "fighter ogre enemy 5 3 2",
            "fighter statue neutral 7 5",
            "hand vera launcher",
            "hand ogre flamer",
            "phase player",
            "select vera"};
}

// The pointer step's position over a tile's centre (isometric, no scroll).
std::string pointerAt(float column, float row) {
    const float x = kOriginX + (column + 0.5f) * kCellX, y = kOriginY + (row + 0.5f) * kCellY;
    std::ostringstream out;
    out.precision(9);
    out << "pointer " << (0.8660254f * x - 0.5f * y) << " " << ((0.5f * x + 0.8660254f * y) / 1.4121f);
    return out.str();
}

class OverlayFrames : public ::testing::Test {
protected:
    void SetUp() override { testing::writeMarkerGame(game.path()); }

    testing::ProgramRun run(const std::vector<std::string>& steps, const std::string& folder) {
        std::vector<std::string> args = {"--game", folder};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args);
    }

    // Runs `first` (the arena battle unless given) and then `more`; each
    // "shot NAME" becomes a scene step whose frame is compared with its
    // golden. Answers the tool's output.
    std::string expectFrames(const std::vector<std::string>& more, const std::vector<std::string>& first = arenaBattle(),
                             const std::string& folder = {}) {
        std::vector<std::string> steps = first;
        std::vector<std::string> shots;
        for (const std::string& step : more) {
            if (step.rfind("shot ", 0) == 0) {
                shots.push_back(step.substr(5));
                steps.push_back("scene " + out.file(shots.back() + ".png"));
            } else {
                steps.push_back(step);
            }
        }
        const testing::ProgramRun result = run(steps, folder.empty() ? game.path() : folder);
        EXPECT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
        for (const std::string& name : shots) EXPECT_TRUE(testing::matchesGolden(out.file(name + ".png"), "overlays", name));
        return result.stdoutText;
    }

    testing::TempDir game;
    testing::TempDir out;
};

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

// The selected hero's walk range with the frame round the free tile under
// the pointer and the comets round its tile; in attack mode its aim
// candidates, the rocket's zone at the hovered candidate and the targeting
// cross round the hero.
TEST_F(OverlayFrames, TheSelectedHerosRangesAndThePointer) {
    expectFrames({pointerAt(2, 4), "shot hero_walk_range", "attackmode on", pointerAt(3, 2), "shot hero_aim_zone_cross"});
}

// The ogre's area at once, its walk range (for its two-tile footprint) once
// the pointer has rested on it for 16 ticks; the civilian is never hovered.
TEST_F(OverlayFrames, AHoveredEnemysRangeAfterSixteenTicks) {
    const std::string output = expectFrames({pointerAt(5, 3), "shot enemy_hover_early", "hover", "tick 15", "scene " + out.file("x.png"),
                                             "hover", "tick 1", "shot enemy_hover_range", "hover", pointerAt(7, 5),
                                             "scene " + out.file("y.png"), "hover"});
    const std::vector<std::string> expected = {"hover 2 0\n", "hover 2 15\n", "hover 2 16\n", "hover none\n"};
    std::size_t at = 0;
    for (const std::string& line : expected) {
        at = output.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << output;
    }
}

// Kai, beside the blocked tile and the grid's top edge, turned by a click
// on its own tile: arrows only toward the two open sides.
TEST_F(OverlayFrames, TheFacingArrows) {
    const std::string output = expectFrames({"select kai", "tile 3 0", "shot facing_arrows"});
    EXPECT_TRUE(has(output, "+ facing_mode\n")) << output;
}

// The ogre's planned turn while the side runner pauses on it: its reach
// (stage 0, while it walks), its attack tiles and area (stage 1), and with
// them its flame's zone (stage 2); the player has no controls meanwhile.
TEST_F(OverlayFrames, TheEnemysPlanByStage) {
    const std::string output = expectFrames({"plan ogre path 5,3 5,2 strike 1 flamer 4 2 0 100", "end", "tick 100",
                                             "shot enemy_plan_move", "tick 40", "shot enemy_plan_attack", "tick 20",
                                             "shot enemy_plan_zone"});
    for (const char* stage : {"+ runner_pause 2 stage 0 0\n", "+ runner_pause 2 stage 1 14\n", "+ runner_pause 2 stage 2 44\n"})
        EXPECT_TRUE(has(output, stage)) << stage;
}

// The grid key grows the lines from the corner tile: half grown three ticks
// after, whole twenty ticks later, every edge at level 16.
TEST_F(OverlayFrames, TheGridLinesGrowIn) {
    const std::string output = expectFrames({"gridkey", "scene " + out.file("built.png"), "tick 3", "shot lines_half", "tick 20",
                                             "shot lines_full", "lines"});
    EXPECT_TRUE(has(output, "edge 0 0 1 16\n")) << output;
    EXPECT_TRUE(has(output, "display 1 speed 80\n")) << output;
    EXPECT_FALSE(has(output, " 15\nedge")) << "an edge not grown";
}

// A walk marker set on tile (6, 1) at three ticks of its pulse: 30, 174 and 78.
TEST_F(OverlayFrames, TheWalkMarkerPulses) {
    expectFrames({"slot vera done 1", "marker 512 20 0 green", "shot walk_marker_0", "tick 6", "shot walk_marker_6", "tick 4",
                  "shot walk_marker_10"});
}

// The same battle on the sample level, seen through its perspective camera
// (whose world scale wants tiles thousands of units long), with its lines.
TEST_F(OverlayFrames, ThePerspectiveLevel) {
    std::vector<std::string> steps = arenaBattle("grid 8 6 cell 10000 8000 origin -40000 -10000");
    steps.front() = "start sample";
    expectFrames({"gridkey", "scene " + out.file("built.png"), "tick 30", "shot perspective_battle"}, steps);
}

// Without the marker textures the comets and the walk marker wear the
// marker model's own texture.
TEST_F(OverlayFrames, MarkersFallBackToTheModelsTexture) {
    testing::TempDir plain;
    testing::writeMarkerGame(plain.path(), {true, false, true});
    expectFrames({"marker 512 20 0 red", "tick 3", "shot markers_model_texture"}, arenaBattle(), plain.path());
}

}  // namespace
}  // namespace halvren
