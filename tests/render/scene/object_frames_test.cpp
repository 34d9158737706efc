// The world-objects pass as the driver draws it: an arena of the sample
// game with a box model as an actor and as a ground item, over backdrops with
// a depth wall and with a shadow light; golden frames compared through the
// independent decoder. HALVREN_UPDATE_GOLDENS=1 rewrites them (look at them
// before committing).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/fs.h"
#include "support/image_fixtures.h"
#include "support/isolated_run.h"
#include "support/level_fixtures.h"
#include "support/png_reference.h"
#include "support/run_program.h"
#include "support/sample_archives.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"
#include "support/world_tool_run.h"
#include "support/test_paths.h"

namespace halvren {
namespace {

// The frame against tests/golden/scene/<name>.png (HALVREN_UPDATE_GOLDENS=1 rewrites it).
void expectGoldenFrame(const std::string& png, const std::string& name) {
    testing::expectSameAsGolden(png, std::string(HALVREN_SOURCE_DIR) + "/tests/golden/scene/" + name + ".png");
}

// The sample game with the box model in common/other.dat.
class ObjectFrames : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<testing::SampleArchiveEntry> entries = testing::sampleGameEntries();
        for (testing::SampleArchiveEntry& e : testing::sampleModelEntries(testing::sampleBoxModel("box")))
            entries.push_back(std::move(e));
        // A holder with a "one_hand" point at its right side, and a gun bar to hold there.
        testing::ModelSpec holder = testing::sampleBoxModel("holder");
        holder.points = {{"one_hand", {1.0f, 2.0f, 0.0f}, 0}};
        // A point hangs on a bone: the holder's one bone carries every vertex.
        holder.bones = {{0, 0, 0}};
        testing::MeshSpec& body = holder.meshes[0];
        body.weightRanges.clear();
        for (std::uint32_t i = 0; i < body.vertices.size(); ++i) {
            body.weightRanges.push_back({i, i + 1});
            body.weights.push_back({0, 100.0f});
        }
        for (const testing::ModelSpec& spec :
             {holder, testing::sampleBlockModel("gun", {0.0f, -0.2f, -0.2f}, {2.4f, 0.2f, 0.2f})})
            for (testing::SampleArchiveEntry& e : testing::sampleModelEntries(spec)) entries.push_back(std::move(e));
        // The freeze overlay's textures "1.3df" to "4.3df": red, green, blue and white.
        for (int digit = 1; digit <= 4; ++digit) {
            std::vector<std::uint8_t> rgba;
            for (int i = 0; i < 16 * 16; ++i)
                rgba.insert(rgba.end(), {static_cast<std::uint8_t>(digit == 1 || digit == 4 ? 255 : 0),
                                         static_cast<std::uint8_t>(digit == 2 || digit == 4 ? 255 : 0),
                                         static_cast<std::uint8_t>(digit == 3 || digit == 4 ? 255 : 0), 255});
            entries.push_back({"common/other.dat", "gfx_3d\\textures\\" + std::to_string(digit) + ".3df",
                               testing::write3df("argb8888", 16, 16, 1, 1, "", testing::argb8888Texels(rgba))});
        }
        testing::writeSampleArchives(game.file("dat"), entries);
    }
    testing::ProgramRun run(const std::vector<std::string>& steps) {
        std::vector<std::string> args = {"--game", game.path(), "arena", "object lvl level actor_scale=1.0",
                                         "object wolf actor meshmorph=box", "place wolf 300 260",
                                         // On the floor at the background point (380, 250).
                                         "object key item meshmorph=box place=0 scale=0.6 x=505.6 y=115.73 angle=0.5"};
        args.insert(args.end(), steps.begin(), steps.end());
        return testing::runProgram(testing::worldToolPath(), args);
    }
    // A backdrop folder: a dark floor, and on it a depth buffer whose left part
    // below row 300 is a wall 200 units high, with a shadow light above.
    std::string backdrop() {
        const std::string dir = out.file("backdrop");
        std::vector<std::uint16_t> pixels(640 * 480, testing::rgb565(60, 70, 60));
        out.write("backdrop/background.bkg", testing::writeBackground(640, 480, {{0, 0, 640, 480, pixels}}));
        std::vector<std::uint16_t> samples(640 * 480, 1000);
        for (std::uint32_t y = 250; y < 480; ++y)
            for (std::uint32_t x = 0; x < 296; ++x) samples[y * 640 + x] = 0;
        out.write("backdrop/background.zbf", testing::writeDepthBuffer(640, 480, testing::encodeDepthRuns(samples)));
        // h = 2 × 100 × (1000 − v) / 1000: the floor at v = 1000, 200 high at v = 0.
        out.write("backdrop/background.cfg", testing::backgroundConfigText({{"gscale", 100}, {"g0", 1000}, {"g1", 0}}));
        data::LevelLighting lights;
        lights.ambient = {0.4f, 0.4f, 0.4f};
        lights.directionalColor = {0.6f, 0.6f, 0.5f};
        lights.shadowLight = {600.0f, -200.0f, 400.0f};
        lights.shadowIntensity = 0.8f;
        lights.lights.push_back({{420.0f, 80.0f, 60.0f}, {1.0f, 0.4f, 0.2f}, 300.0f});
        out.write("backdrop/lights.lts", testing::lightsText(lights));
        return dir;
    }
    testing::TempDir game, out;
};

TEST_F(ObjectFrames, AnActorAndAGroundItemAtFactorsOneAndTwo) {
    for (const std::string factor : {"1", "2"}) {
        SCOPED_TRACE(factor);
        const std::string png = out.file("objects" + factor + ".png");
        const testing::ProgramRun r = run({"scene " + png + " " + factor, "dump"});
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        expectGoldenFrame(png, "objects_f" + factor);
        // The dump shows the boxes the drawing wrote.
        EXPECT_NE(r.stdoutText.find("wolf screen_box"), std::string::npos) << r.stdoutText;
    }
}

TEST_F(ObjectFrames, ADepthWallShadowsAndTheirDebugViews) {
    const std::string dir = backdrop();
    struct Case {
        const char* name;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"depth_wall", {}},
        {"depth_wall_no_depth", {"debug depth 0"}},
        {"shadow_debug", {"debug shadow-debug 1"}},
        {"depth_wall_f2", {"debug shadows 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = out.file(std::string(c.name) + ".png");
        std::vector<std::string> steps = {"backdrop " + dir};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        steps.push_back("scene " + png + (std::string(c.name).ends_with("_f2") ? " 2" : ""));
        const testing::ProgramRun r = run(steps);
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        expectGoldenFrame(png, c.name);
    }
}

// The layer step writes the model layer's own pixels: an actor appearing at
// tick 5 (value 0.3) is only a blue glow in the additive layer; at tick 11 it
// is drawn in the main layer at opacity 0.66, with no glow.
TEST_F(ObjectFrames, TheLayerStepShowsTheAppearingActorsGlow) {
    struct Case {
        const char* ticks;
        bool glow;
    };
    for (const Case c : {Case{"5", true}, Case{"11", false}}) {
        SCOPED_TRACE(c.ticks);
        const std::string png = out.file(std::string("layer") + c.ticks + ".png");
        const testing::ProgramRun r = run({std::string("fxstate wolf appear ") + c.ticks, "layer " + png});
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        EXPECT_NE(r.stdoutText.find("layer " + png + " 640 480" + (c.glow ? " add\n" : "\n")), std::string::npos)
            << r.stdoutText;
        const auto main = testing::decodePngWithReference(png);
        ASSERT_TRUE(main);
        // The wolf's middle: background (300, 245).
        const std::size_t at = (245 * 640 + 300) * 4;
        EXPECT_EQ(static_cast<std::uint8_t>(main->rgba[at + 3]), c.glow ? 0 : 168) << "alpha of 0.66";
        EXPECT_EQ(fs::exists(out.file(std::string("layer") + c.ticks + ".add.png")), c.glow);
        if (!c.glow) continue;
        const auto add = testing::decodePngWithReference(out.file(std::string("layer") + c.ticks + ".add.png"));
        ASSERT_TRUE(add);
        const auto channel = [&](int k) { return static_cast<int>(static_cast<std::uint8_t>(add->rgba[at + k])); };
        EXPECT_GT(channel(2), channel(1));
        EXPECT_GT(channel(1), channel(0));
    }
}

// A fighter of a battle holds its slot's weapon: the weapon's model (a gun
// bar) at the holder's "one_hand" point, at factors 1 and 2.
TEST_F(ObjectFrames, AFighterHoldsItsWeaponAtItsHandPoint) {
    for (const std::string factor : {"1", "2"}) {
        SCOPED_TRACE(factor);
        const std::string png = out.file("held" + factor + ".png");
        const testing::ProgramRun r =
            run({"object guard actor meshmorph=holder", "object colt weapon class=1 owner=guard meshmorph=gun",
                 "grid 6 4 cell 40 20 origin 250 120 floor 0", "fighter guard hero 2 1", "place guard 450 330",
                 "hand guard colt",
                 "scene " + png + " " + factor});
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        expectGoldenFrame(png, "held_weapon_f" + factor);
    }
}

// A frozen fighter's overlay moves half a level a world tick toward 4, at
// most 30 ticks counted a drawn frame, and shows the freeze texture of digit
// 5 − floor(level): 4, 3, 2, 1 as the freeze sets in, 1, 2, 3, 4 and none as
// it ends. Each frame's texture is read in the additive layer at the wolf's
// middle (1 red, 2 green, 3 blue, 4 white; 0 no overlay).
TEST_F(ObjectFrames, TheFreezeOverlayShowsItsTexturesInTurnBothWays) {
    struct Frame {
        std::vector<std::string> before;  // steps before the frame
        int digit;
    };
    const std::vector<std::string> tick = {"tick 1"};
    const std::vector<Frame> frames = {
        {{"slot wolf freeze 2"}, 0},  // the first frame counts no ticks
        {tick, 0}, {tick, 4}, {tick, 4}, {tick, 3}, {tick, 3}, {tick, 2}, {tick, 2}, {tick, 1}, {tick, 1},
        {{"slot wolf freeze 0", "tick 1"}, 2}, {tick, 2}, {tick, 3}, {tick, 3}, {tick, 4}, {tick, 4}, {tick, 0}, {tick, 0},
        // 40 ticks count as 30: at once to 4; then 7 ticks take 3.5 off.
        {{"slot wolf freeze 2", "tick 40"}, 1},
        {{"slot wolf freeze 0", "tick 7"}, 0},
    };
    std::vector<std::string> steps = {"grid 6 4 cell 32 16 origin 100 50 floor 5", "fighter wolf hero 3 2"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        steps.insert(steps.end(), frames[i].before.begin(), frames[i].before.end());
        steps.push_back("layer " + out.file("freeze" + std::to_string(i) + ".png"));
        if (i == 0) steps.push_back("dump");
    }
    const testing::ProgramRun r = run(steps);
    ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
    const std::size_t line = r.stdoutText.find("wolf screen_box ");
    ASSERT_NE(line, std::string::npos) << r.stdoutText;
    float box[4] = {};
    std::istringstream(r.stdoutText.substr(line + 16)) >> box[0] >> box[1] >> box[2] >> box[3];
    const std::size_t at =
        (static_cast<std::size_t>((box[1] + box[3]) / 2) * 640 + static_cast<std::size_t>((box[0] + box[2]) / 2)) * 4;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        const std::string add = out.file("freeze" + std::to_string(i) + ".add.png");
        int digit = 0;
        if (fs::exists(add)) {
            const auto layer = testing::decodePngWithReference(add);
            ASSERT_TRUE(layer);
            const auto lit = [&](int k) { return static_cast<std::uint8_t>(layer->rgba[at + k]) > 40; };
            digit = lit(0) && lit(1) && lit(2) ? 4 : lit(0) ? 1 : lit(1) ? 2 : lit(2) ? 3 : 0;
        }
        EXPECT_EQ(digit, frames[i].digit);
    }
}

// A ground item whose `visible` is not 0 glints while a party hero stands
// within flash_range: at tick 0 its brightness (the opacity) is flash_min 0.4.
TEST_F(ObjectFrames, AGroundItemGlintsNearAHero) {
    struct Case {
        const char* visible;
        int alpha;
    };
    const Case cases[] = {{" visible=1", 102}, {" visible=0.5", 255}, {"", 255}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        const std::string png = out.file("glint" + std::to_string(n++) + ".png");
        // On the floor at the background point (200, 300).
        const testing::ProgramRun r =
            run({std::string("object gem item meshmorph=box place=0 x=385.0 y=266.9") + c.visible, "party wolf",
                 "layer " + png});
        ASSERT_EQ(r.exitCode, 0) << r.stdoutText << r.stderrText;
        const auto layer = testing::decodePngWithReference(png);
        ASSERT_TRUE(layer);
        EXPECT_EQ(static_cast<std::uint8_t>(layer->rgba[(280 * 640 + 200) * 4 + 3]), c.alpha);
    }
}

TEST_F(ObjectFrames, TheSameFrameOnOneCoreAndOnAll) {
    const std::string dir = backdrop();
    const std::string all = out.file("all.png"), one = out.file("one.png");
    ASSERT_EQ(run({"backdrop " + dir, "scene " + all + " 2"}).exitCode, 0);
    const testing::ProgramRun pinned = testing::runProgram(
        "/usr/bin/taskset", {"-c", "0", testing::worldToolPath(), "--game", game.path(), "arena",
                             "object lvl level actor_scale=1.0", "object wolf actor meshmorph=box", "place wolf 300 260",
                             "object key item meshmorph=box place=0 scale=0.6 x=505.6 y=115.73 angle=0.5",
                             "backdrop " + dir, "scene " + one + " 2"});
    ASSERT_EQ(pinned.exitCode, 0) << pinned.stderrText;
    EXPECT_EQ(fs::readFile(all).valueOr(""), fs::readFile(one).valueOr("x"));
}

// The program's --shot of the sample level whose guard is drawn as the box:
// --heroes places it in the view; at --hires 1 and 2, with --shadow-debug
// and --no-depth.
TEST(ObjectShots, TheSampleLevelWithAModelledGuard) {
    testing::TempDir game, out;
    std::vector<testing::SampleArchiveEntry> entries = testing::sampleGameEntries();
    for (testing::SampleArchiveEntry& e : entries)
        if (e.entryName == "guard.act" && e.archivePath.ends_with("other.dat"))
            e.bytes = "int strength;\nstring name;\nfloat x;\nfloat y;\nfloat z;\nfloat angle;\nstring meshmorph;\n"
                      "function init() { x = 84; y = 60; meshmorph = \"box\"; }\n";
        else if (e.entryName == "sample.lev" && e.archivePath.ends_with("other.dat"))
            // The level's world units are small for its camera: its models are drawn large.
            e.bytes = "float actor_scale;\n" + e.bytes + "function init() { actor_scale = 400; }\n";
    for (testing::SampleArchiveEntry& e : testing::sampleModelEntries(testing::sampleBoxModel("box")))
        entries.push_back(std::move(e));
    testing::writeSampleArchives(game.file("dat"), entries);
    testing::IsolatedRun isolated;
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"shot_model_hires1", {"--hires", "1"}},
        {"shot_model_hires2", {"--hires", "2"}},
        {"shot_model_shadow_debug", {"--hires", "1", "--shadow-debug"}},
        {"shot_model_no_depth", {"--hires", "1", "--no-depth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = out.file(std::string(c.name) + ".png");
        std::vector<std::string> args = {game.path(), "--archive", "sample/sprite.dat", "--level", "--heroes"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.insert(args.end(), {"--shot", png});
        const testing::ProgramRun run = isolated.run(args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        expectGoldenFrame(png, c.name);
    }
}

}  // namespace
}  // namespace halvren
