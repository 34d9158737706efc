// The attack visuals as the world tool's scene step draws them after its
// fx, attack and tick steps over an arena of the effects game folder:
// golden frames compared through the independent PNG decoder
// (HALVREN_UPDATE_GOLDENS=1 rewrites them; look at them before committing),
// and the dump lines of their records.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/effect_fixtures.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

class AttackFrames : public ::testing::Test {
protected:
    void SetUp() override { testing::writeEffectsGameFolder(game.path()); }
    // The wolf shoots at the bear, standing at the background points (110, 330) and (395, 366).
    testing::ProgramRun run(const std::string& level, const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--game", game.path(), "arena", "object camp " + level + " actor_scale=0.1",
                                         "object wolf actor angle=0.3 meshmorph=figure", "object bear actor meshmorph=figure",
                                         "place wolf 110 330", "place bear 395 366"};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args);
    }
    // A battle on a grid whose wolf strikes the bear's tile with a gun, for the aims that need a strike.
    testing::ProgramRun runStrike(const std::vector<std::string>& steps, const std::string& level = "level") {
        std::vector<std::string> args = {"--game", game.path(), "arena", "seed 2", "object camp " + level + " actor_scale=0.1",
                                         "object wolf actor hp=30 accuracy=90 luck=0", "object bear actor hp=30",
                                         "object gun weapon class=1 owner=wolf max_damage=9",
                                         "grid 6 4 cell 60 60 origin 200 100", "fighter wolf hero 0 1",
                                         "fighter bear enemy 3 1", "hand wolf gun", "phase player"};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args);
    }
    std::string png(const std::string& name) const { return out.file(name + ".png"); }
    void expectFrame(const testing::ProgramRun& r, const std::string& name) {
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        EXPECT_TRUE(testing::matchesGoldenPng(png(name), std::string(HALVREN_SOURCE_DIR) + "/tests/golden/attack/" + name + ".png"));
    }
    // A backdrop whose part left of column 330 and below row `top` is a wall 200 units high.
    std::string backdrop(std::uint32_t top = 250) {
        const std::string name = "backdrop_" + std::to_string(top);
        const std::string dir = out.file(name);
        std::vector<std::uint16_t> pixels(640 * 480, testing::rgb565(40, 40, 50));
        out.write(name + "/background.bkg", testing::writeBackground(640, 480, {{0, 0, 640, 480, pixels}}));
        std::vector<std::uint16_t> samples(640 * 480, 1000);
        for (std::uint32_t y = top; y < 480; ++y)
            for (std::uint32_t x = 0; x < 330; ++x) samples[y * 640 + x] = 0;
        out.write(name + "/background.zbf", testing::writeDepthBuffer(640, 480, testing::encodeDepthRuns(samples)));
        out.write(name + "/background.cfg", testing::backgroundConfigText({{"gscale", 100}, {"g0", 1000}, {"g1", 0}}));
        return dir;
    }
    testing::TempDir game, out;
};

const std::string kBear = "600.4943 250.0867 0";  // the bear's world point

// A lightning column of four segments stacked over the bear; an ion beam
// along the wolf's facing, turned, both ways from its muzzle height; a
// flame jet from the wolf toward the bear a few ticks on.
TEST_F(AttackFrames, ALightningColumnAnIonBeamAndAFlameJet) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        const char* line;
    };
    const Case cases[] = {
        {"lightning", {"fx 1039 wolf " + kBear, "tick 2"},
         "+ beam 4 \"LStrike\" none 600.4943 250.0867 0 600.4943 250.0867 0 size 130 life 8 age 1 delay 0\n"},
        {"ion", {"fx 1029 wolf " + kBear + " pre", "tick 3"}, "+ beam 1 \"ion\" @wolf "},
        {"flame_jet", {"fx 1026 wolf " + kBear, "tick 12"}, " life 16 delay 0 particles 12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps = c.steps;
        steps.push_back("scene " + png(c.name));
        const testing::ProgramRun r = run("level", steps);
        expectFrame(r, c.name);
        EXPECT_TRUE(has(r.stdoutText, c.line)) << r.stdoutText;
    }
    // The same steps draw the same frame again.
    const testing::ProgramRun again = run("level", {"fx 1026 wolf " + kBear, "tick 12", "scene " + png("again")});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_TRUE(testing::matchesGoldenPng(png("again"), std::string(HALVREN_SOURCE_DIR) + "/tests/golden/attack/flame_jet.png"));
}

// The flash of row 49 hangs the "chaingun" clip on the wolf's "one_hand"
// point: its model goes into the model layer with the wolf, in the clip's
// colour, and is gone once its 5 ticks are over.
TEST_F(AttackFrames, AnAttachedFlashHangsAtTheHoldersLinkPointForItsLife) {
    const testing::ProgramRun r = run("level", {"fx 49 wolf " + kBear + " flash", "tick 1", "scene " + png("attach")});
    expectFrame(r, "attach");
    EXPECT_TRUE(has(r.stdoutText, "+ attachment @wolf \"chaingun\" \"chaingun\" \"one_hand\" ")) << r.stdoutText;
    const testing::ProgramRun gone = run("level", {"fx 49 wolf " + kBear + " flash", "tick 6", "scene " + png("gone")});
    ASSERT_EQ(gone.exitCode, 0) << gone.stderrText;
    EXPECT_TRUE(has(gone.stdoutText, "- attachment @wolf \"chaingun\"")) << gone.stdoutText;
}

// A blaster ribbon from the wolf toward each struck fighter of the running
// strike, ten ticks after it was laid: ten points, tapered at its head.
TEST_F(AttackFrames, ARibbonTowardTheStrucksFighterAfterTenTicks) {
    const testing::ProgramRun r = runStrike({"attack wolf gun 3 1", "fx 1037 wolf 410 190 0 pre", "tick 10", "scene " + png("ribbon")});
    expectFrame(r, "ribbon");
    EXPECT_TRUE(has(r.stdoutText, "+ ribbon \"blaster\" 242 190 45 dir 0.99603766 0 -0.08893193 length 168.66832 points 10 life 110 delay 0\n"))
        << r.stdoutText;
    // Outside a strike the each_hit aim has no one to reach.
    const testing::ProgramRun idle = runStrike({"fx 1037 wolf 410 190 0 pre", "dump"});
    ASSERT_EQ(idle.exitCode, 0) << idle.stderrText;
    EXPECT_FALSE(has(idle.stdoutText, "ribbon \"")) << idle.stdoutText;
}

// A ball weapon's flight held at the shooter's own point (its start aim;
// the fixture's holder has no hold points) while its launch waits: its
// launch's look `ball` makes it a ball, drawn as two "kula" layers and the
// added "poswiata" glow. Its size factor starts at the launch's grow_from
// (0.1 over its scale 1) and grows by 1/30 a tick up to 0.9 or more: one tick
// after the launch (tick 75) it is small, 24 ticks on grown (0.1 + 24/30).
TEST_F(AttackFrames, ABallFlightIsDrawnAsItsTwoLayersAndItsGlow) {
    struct Case {
        const char* name;
        int ticks;
        const char* size;
    };
    for (const Case& c : {Case{"ball", 75, "0.13333334"}, Case{"ball_grown", 100, "0.90000033"}}) {
        SCOPED_TRACE(c.name);
        const testing::ProgramRun r =
            runStrike({"object orb weapon class=11 owner=wolf max_damage=9 effects_from=1072", "hand wolf orb",
                       "attack wolf orb 3 1", "tick " + std::to_string(c.ticks), "scene " + png(c.name)});
        expectFrame(r, c.name);
        EXPECT_TRUE(has(r.stdoutText, std::string("+ flight 1 at 230 190 0 arrived 0 resting 0 mesh \"\" texture \"kula\" "
                                                  "flags 0001 frame 0 sprite 130 scale 1 size ") + c.size + "\n"))
            << r.stdoutText;
    }
}

// On a combat level the explosion and the burst are queued into the model
// layer and the backdrop's wall hides their lower left; the lightning column
// is drawn over the scene as on any level.
TEST_F(AttackFrames, OnACombatLevelTheLayerHidesEffectsBehindTheWall) {
    const std::string dir = backdrop();
    for (const std::string level : {"level", "combatlevel"}) {
        SCOPED_TRACE(level);
        const std::string name = "combat_" + level;
        const testing::ProgramRun r = run(level, {"backdrop " + dir, "explode 300 300 0", "flare bear wolf", "fx 1039 wolf " + kBear,
                                                  "tick 4", "scene " + png(name)});
        expectFrame(r, name);
    }
}

// A thrown bottle (row 86: the "molotov" model on an arc, turning 0.2 a
// tick) and a rocket (row 1024: the rules' attachment model under "Rocket",
// its "Rocket1" head and its "Trail1" trail), both launched at tick 60, a few
// ticks into their flights. The bottle's roll grows with its ticks, so its two
// frames differ in more than the place; a second run gives the same bytes.
TEST_F(AttackFrames, ARollingBottleAndARocketInTheAir) {
    struct Case {
        const char* name;
        const char* weapon;
        int ticks;
        const char* line;
    };
    const Case cases[] = {
        {"molotov_early", "class=11 effects_from=86", 63, "mesh \"molotov\" texture \"\" flags 0010 "},
        {"molotov_late", "class=11 effects_from=86", 70, "mesh \"molotov\" texture \"\" flags 0010 "},
        {"rocket", "class=1 effects_from=1024", 66, "texture \"Rocket1\" flags 0100 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> steps = {
            std::string("object thrown weapon owner=wolf max_damage=9 ") + c.weapon, "hand wolf thrown",
            "attack wolf thrown 3 1", "tick " + std::to_string(c.ticks), "scene " + png(c.name)};
        const testing::ProgramRun r = runStrike(steps);
        expectFrame(r, c.name);
        EXPECT_TRUE(has(r.stdoutText, c.line)) << r.stdoutText;
        EXPECT_TRUE(has(r.stdoutText, " arrived 0 ")) << r.stdoutText;
        const std::string first = out.read(c.name + std::string(".png"));
        std::vector<std::string> again = steps;
        again.back() = "scene " + png(std::string(c.name) + "_again");
        ASSERT_EQ(runStrike(again).exitCode, 0);
        EXPECT_EQ(out.read(c.name + std::string("_again.png")), first);
    }
}

// The attack visuals of a location again on a combat level whose backdrop
// has a wall in front of them. A ball flight's layers and glow are quads of
// the model layer, so the wall hides the part of them below its top; the ion
// beam, the ribbon and the flame jet are drawn over the scene as on any level.
TEST_F(AttackFrames, OnACombatLevelOnlyTheLayersQuadsGoBehindTheWall) {
    struct Case {
        const char* name;
        bool strike;
        std::uint32_t top;  // the wall's
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"combat_ion", false, 250, {"fx 1029 wolf " + kBear + " pre", "tick 3"}},
        {"combat_ribbon", true, 185, {"attack wolf gun 3 1", "fx 1037 wolf 410 190 0 pre", "tick 10"}},
        {"combat_ball", true, 198,
         {"object orb weapon class=11 owner=wolf max_damage=9 effects_from=1072", "hand wolf orb", "attack wolf orb 3 1",
          "tick 75"}},
        {"combat_flame_jet", false, 310, {"fx 1026 wolf " + kBear, "tick 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> steps = {"backdrop " + backdrop(c.top)};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        steps.push_back("scene " + png(c.name));
        const testing::ProgramRun r = c.strike ? runStrike(steps, "combatlevel") : run("combatlevel", steps);
        expectFrame(r, c.name);
        std::vector<std::string> again = steps;
        again.back() = "scene " + png(std::string(c.name) + "_again");
        ASSERT_EQ((c.strike ? runStrike(again, "combatlevel") : run("combatlevel", again)).exitCode, 0);
        EXPECT_EQ(out.read(c.name + std::string("_again.png")), out.read(c.name + std::string(".png")));
    }
}

}  // namespace
}  // namespace halvren
