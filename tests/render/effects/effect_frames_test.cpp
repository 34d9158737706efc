// The effects as the world tool's scene step draws them over an arena of the
// effects game folder: golden frames compared pixel for pixel through the
// independent PNG decoder (HALVREN_UPDATE_GOLDENS=1 rewrites them; look at
// them before committing), and the driver's effect steps and dump lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/effect_fixtures.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

class EffectFrames : public ::testing::Test {
protected:
    void SetUp() override { testing::writeEffectsGameFolder(game.path()); }
    testing::ProgramRun run(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--game", game.path()};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args);
    }
    std::string png(const std::string& name) const { return out.file(name + ".png"); }
    void expectFrames(const testing::ProgramRun& r, const std::vector<std::string>& names) {
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        for (const std::string& name : names)
            EXPECT_TRUE(testing::matchesGoldenPng(png(name), std::string(HALVREN_SOURCE_DIR) + "/tests/golden/effects/" +
                                                                 name + ".png"));
    }
    testing::TempDir game, out;
};

// World points drawn at the frame's middle (320, 240) in the isometric view.
const std::string kMiddle = "446.6 133.5";

// An explosion waits its one tick of delay, then plays its 20 frames at
// half a frame a tick: nothing at 0, frame 9 after 20 ticks, 19 after 39.
TEST_F(EffectFrames, AnExplosionAfter0And20And39Ticks) {
    expectFrames(run({"arena", "object camp level actor_scale=0.05", "explode " + kMiddle + " 0",
                      "scene " + png("explosion_0"), "tick 20", "scene " + png("explosion_20"), "tick 19",
                      "scene " + png("explosion_39")}),
                 {"explosion_0", "explosion_20", "explosion_39"});
}

// Fire on three burning tiles of a battle grid, flames over the burning
// wolf's screen box and none over the bear, whose burn turns are 0.
TEST_F(EffectFrames, FireOnBurningTilesAndOverABurningFighter) {
    const testing::ProgramRun r = run({"arena", "object camp level actor_scale=0.1", "object wolf actor hp=30 meshmorph=figure",
                                       "object bear actor hp=30 meshmorph=figure", "grid 5 4 cell 60 60 origin 200 -60",
                                       "fighter wolf enemy 1 1", "fighter bear hero 3 2", "place wolf 130 250",
                                       "place bear 450 250", "fire 1 1 3", "fire 2 1 2", "fire 2 2 1", "tick 1",
                                       "slot wolf burn 2", "scene " + png("fire"), "dump"});
    expectFrames(r, {"fire"});
    // The world-objects pass drew both figures and left their boxes for the flames.
    EXPECT_NE(r.stdoutText.find("wolf screen_box"), std::string::npos) << r.stdoutText;
    EXPECT_NE(r.stdoutText.find("bear screen_box"), std::string::npos) << r.stdoutText;
}

// The built-in Glow row (classic id 138) at the six points of glowbox.
TEST_F(EffectFrames, AGlowAtAModelsNamedPoints) {
    expectFrames(run({"arena", "object camp level actor_scale=1",
                      "object ghost actor classic_id=138 meshmorph=glowbox", "place ghost " + kMiddle,
                      "scene " + png("glow")}),
                 {"glow"});
}

TEST_F(EffectFrames, AMorphWithItsSparkles) {
    expectFrames(run({"arena", "object camp level actor_scale=0.3", "object brute actor", "place brute " + kMiddle,
                      "morph brute tiger", "tick 24", "scene " + png("morph")}),
                 {"morph"});
}

// A cloud growing (half grown), one holding and one half shrunk.
TEST_F(EffectFrames, CloudsGrowHoldAndShrink) {
    expectFrames(run({"arena", "object camp level actor_scale=0.2", "cloud smoke - 300 100 0 100 10 20 5 0",
                      "cloud smoke - 446.6 133.5 0 100 10 20 30 0", "cloud smoke - 590 170 0 100 10 20 40 10",
                      "scene " + png("clouds")}),
                 {"clouds"});
}

// A blood burst and a flare burst a few ticks into their flight.
TEST_F(EffectFrames, BloodAndFlareBurstsInFlight) {
    expectFrames(run({"arena", "seed 11", "object camp level actor_scale=0.3", "object wolf actor x=300 y=100 z=40",
                      "object bear actor x=560 y=180 z=40", "object nato actor x=446.6 y=133.5 z=40", "blood wolf nato",
                      "flare bear nato", "tick 6", "scene " + png("bursts")}),
                 {"bursts"});
}

}  // namespace
}  // namespace halvren
