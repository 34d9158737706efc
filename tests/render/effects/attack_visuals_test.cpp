// The attack visuals' drawing rules: billboard beam steps, ribbon segments
// with their length rule, taper and texture steps, trail points, flight
// sprites and balls, the built-in flame and the flame jets' jitter hash.
#include "render/effects/attack_visuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render/effects/effect_items.h"
#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "rules/rules.h"
#include "world/state/view/level_view.h"
#include "world/state/world.h"
#include "support/effect_rig.h"
#include "support/row_calls.h"

namespace halvren::render {
namespace {

TEST(AttackVisuals, ABillboardBeamTakesItsStepsFromItsLengthAndHalfWidth) {
    struct Case {
        float length, half;
        std::uint32_t steps;
    };
    const Case cases[] = {
        {0, 30, 1},        // start and end together: two sprites at the start
        {10000, 1, 200},   // capped: 201 sprites
        {90, 30, 3},
        {95, 0.5f, 95},    // a half-width below 1 counts 1
        {NAN, 30, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(billboardBeamSteps(c.length, c.half), c.steps) << c.length << " " << c.half;
}

world::state::ParticleEmitter ribbonOf(std::uint32_t points, float length) {
    world::state::ParticleEmitter r;
    r.placed = points;
    r.step = 60;
    r.scale = 1;
    r.length = length;
    r.direction = {1, 0, 0};
    r.half_width = 10;
    r.taper_count = 6;
    r.taper = 0.15f;
    r.uv_step = 0.4f;
    return r;
}

TEST(AttackVisuals, ARibbonDrawsOnlySegmentsThatStartShortOfItsLength) {
    // Points 0, 1, 2 lie 180, 120 and 60 out: only the segment from point 1 to point 2 is short of 150.
    std::vector<Segment> drawn;
    items::ribbonSegments(ribbonOf(3, 150), 1.0f, 0, [&](const Segment& s) { drawn.push_back(s); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].p0.x, 120);
    EXPECT_FLOAT_EQ(drawn[0].p1.x, 60);
    EXPECT_FLOAT_EQ(drawn[0].u0, 0);  // the skipped segment left u alone
    EXPECT_FLOAT_EQ(drawn[0].u1, 0.4f);
    EXPECT_NEAR(drawn[0].w[1], -1.0f, 1e-5f);  // the last segment, tapered by 6 × 0.15 down to the tenth
    // Long enough for both: the second point of the first is clamped to the length, u runs on modulo 1.
    drawn.clear();
    world::state::ParticleEmitter whole = ribbonOf(3, 200);
    whole.uv_step = 0.7f;
    items::ribbonSegments(whole, 2.0f, 0, [&](const Segment& s) { drawn.push_back(s); });
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].p0.x, 180);
    EXPECT_NEAR(drawn[0].w[1], -20 * 0.25f, 1e-5f);  // tapered by 5 × 0.15
    EXPECT_NEAR(drawn[1].u0, 0.7f, 1e-6f);
    EXPECT_NEAR(drawn[1].u1, 1.4f, 1e-6f);
    // Nothing with fewer than two points, a delay or a length that is not a number.
    for (world::state::ParticleEmitter r : {ribbonOf(1, 500), ribbonOf(3, NAN)}) {
        drawn.clear();
        items::ribbonSegments(r, 1.0f, 0, [&](const Segment& s) { drawn.push_back(s); });
        EXPECT_TRUE(drawn.empty());
    }
    world::state::ParticleEmitter waiting = ribbonOf(3, 500);
    waiting.delay = 1;
    drawn.clear();
    items::ribbonSegments(waiting, 1.0f, 0, [&](const Segment& s) { drawn.push_back(s); });
    EXPECT_TRUE(drawn.empty());
}

TEST(AttackVisuals, TheTaperNarrowsTheLastSegmentsDownToATenth) {
    struct Case {
        std::uint32_t r, count;
        float rate, factor;
    };
    const Case cases[] = {{7, 6, 0.15f, 1}, {6, 6, 0.15f, 0.85f}, {1, 6, 0.15f, 0.1f}, {1, 6, 0.1f, 0.4f}, {3, 0, 0.5f, 1}};
    for (const Case& c : cases) EXPECT_NEAR(ribbonTaper(c.r, c.count, c.rate), c.factor, 1e-6f) << c.r << " " << c.count;
}

std::vector<EffectSprite> trailSprites(float sizeFade, float fade, std::uint8_t held, std::uint8_t skip) {
    world::state::World world;
    world::state::Trail& t = world.trails.emplace_back();
    t.texture = "trail";
    t.size = 10;
    t.size_fade = sizeFade;
    t.fade = fade;
    t.fill = held;
    t.shrink = skip;
    t.head = 30;
    for (std::size_t i = 0; i < t.ring.size(); ++i) t.ring[i] = {static_cast<float>(i), 0, 0};
    std::vector<EffectSprite> out;
    items::trailPoints(world, 2.0f, [&](const EffectSprite& s) { out.push_back(s); });
    return out;
}

TEST(AttackVisuals, ATrailShowsItsPointsUntilTheSizeOrTheOpacityIsSpent) {
    struct Case {
        float sizeFade, fade;
        std::uint8_t held, skip;
        std::size_t shown;
    };
    const Case cases[] = {
        {0.25f, 1, 20, 0, 4},  // sizes 1, 0.75, 0.5, 0.25
        {0, 0.5f, 20, 0, 7},   // opacities 1 down to 1/64
        {0, 0.5f, 5, 0, 5},    // all it holds
        {0, 1, 5, 5, 0},       // every point skipped
        {0, 1, 5, 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trailSprites(c.sizeFade, c.fade, c.held, c.skip).size(), c.shown) << c.sizeFade << " " << c.fade;
    // From the start index round the ring, the frame its place, the half-size K × s × size.
    const std::vector<EffectSprite> s = trailSprites(0.25f, 0.5f, 3, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FLOAT_EQ(s[0].position.x, 31);
    EXPECT_FLOAT_EQ(s[1].position.x, 0);
    EXPECT_EQ(s[1].frame, 2u);
    EXPECT_FLOAT_EQ(s[1].half_size, 2 * 0.5f * 10);
    EXPECT_FLOAT_EQ(s[1].alpha, 0.25f);
}

TEST(AttackVisuals, AFlightShowsItsSpriteOrABallsTwoLayersAndItsGlow) {
    world::state::World world;
    world.projectiles.reserve(3);
    world::state::Projectile& ball = world.projectiles.emplace_back();
    ball.effect = "kula";
    ball.tumble = 1;
    ball.sway = 0.2f;
    ball.sway2 = 0.1f;
    ball.scale = 0.8f;
    ball.size_factor = 0.5f;
    ball.ball_time = 0.8f;
    ball.ball_time_given = 1;
    world::state::Projectile& rocket = world.projectiles.emplace_back(ball);
    rocket.rocket = 1;
    world::state::Projectile& dart = world.projectiles.emplace_back();
    dart.effect = "dart";
    dart.sprite_size = 20;
    dart.frame_counter = 3;
    std::vector<EffectSprite> out;
    items::flightSprites(world, 2.0f, [&](const EffectSprite& s) { out.push_back(s); });
    ASSERT_EQ(out.size(), 4u);  // the rocket draws none here
    EXPECT_FLOAT_EQ(out[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ(out[1].alpha, 0.0f);
    EXPECT_FLOAT_EQ(out[0].half_size, 2 * (130 * 0.5f + 40 * 0.1f));
    EXPECT_FLOAT_EQ(out[1].half_size, 2 * (130 * 0.5f + 8 - 40 * 0.1f));
    EXPECT_EQ(out[2].texture, "poswiata");
    EXPECT_FLOAT_EQ(out[2].red, 0.2f + 0.08f * 0.2f);
    EXPECT_EQ(out[2].additive, 1);
    EXPECT_EQ(out[3].texture, "dart");
    EXPECT_EQ(out[3].frame, 3u);
    EXPECT_FLOAT_EQ(out[3].half_size, 40);
}

TEST(AttackVisuals, TheBuiltInFlameGrowsToItsRangeAndTurnsToItsFirstColour) {
    const world::state::AttackFlameValues v;
    EXPECT_FLOAT_EQ(builtinFlameHalfSize(0, v), 8);
    EXPECT_FLOAT_EQ(builtinFlameHalfSize(95, v), 160);
    EXPECT_FLOAT_EQ(builtinFlameHalfSize(400, v), 160);
    const std::array<float, 3> birth = builtinFlameColour(0, 16, v), end = builtinFlameColour(16, 16, v);
    EXPECT_FLOAT_EQ(birth[0], 60 / 255.0f);
    EXPECT_FLOAT_EQ(birth[2], 1.0f);
    EXPECT_FLOAT_EQ(end[0], 1.0f);
    EXPECT_FLOAT_EQ(end[1], 160 / 255.0f);
    world::state::AttackFlameValues odd;
    odd.scale = NAN;
    EXPECT_FLOAT_EQ(builtinFlameHalfSize(3, odd), 160);
}

TEST(AttackVisuals, TheJetJitterIsMurmurHash2OfTheClockJetAndParticle) {
    // Worked by hand from the hash's steps over the 8-byte key.
    struct Case {
        std::uint64_t clock, jet, particle;
        std::uint32_t hash;
    };
    const Case cases[] = {{0, 0, 0, 0x33c80b1a}, {1, 0, 0, 0x97bc492f}, {7, 2, 3, 0xf57e7e1b}, {100, 1, 40, 0xb41ab546}};
    for (const Case& c : cases) EXPECT_EQ(flameParticleHash(c.clock, c.jet, c.particle), c.hash) << c.clock;
}

}  // namespace
}  // namespace halvren::render

namespace halvren::render {
namespace {

// One triangle on the model's ground (x, z), one world unit per model unit
// before the scale, every vertex at the middle of its texture, so that it
// paints the effect frame's centre colour.
data::Model groundTriangle() {
    data::Model model;
    data::ModelMesh mesh;
    mesh.vertices = {{0, 0, 0, 0.5f, 0.5f}, {1, 0, 0, 0.5f, 0.5f}, {0, 0, 1, 0.5f, 0.5f}};
    mesh.weightRanges.assign(3, {0, 0});
    mesh.triangles = {{0, 1, 2}};
    model.meshes = {mesh};
    model.size = 1;
    return model;
}

// The rules' attachment model with an effect texture for its own, at the
// screen's centre (isometric), scale 24: facing +y the triangle lies on the
// ground toward the lower left; rolled a quarter about its own x axis its
// model z points down, so it hangs below the point instead.
class TexturedModels : public rigs::EffectRig {
protected:
    void SetUp() override {
        EffectRig::SetUp();
        insertModel(cache, "chaingun", groundTriangle());
        view.arena = &arena;
        view.scroll[0] = view.scroll[1] = -32.0f;
    }
    void TearDown() override {
        rules::resetRules();
        EffectRig::TearDown();
    }
    Status draw(EffectVec3 direction, float roll) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        arena.reset();
        return drawTexturedModel(*context, view, "chaingun", 0, {0, 0, 0}, direction, roll, 24.0f, 2);
    }
    bool painted(int x, int y) { return pixel(x, y)[0] > 200; }
    raster::FrameArena arena;
    EffectView view;
};

TEST_F(TexturedModels, TheAttachmentModelTurnsToItsDirectionAndRollsAboutIt) {
    struct Case {
        const char* what;
        EffectVec3 direction;
        float roll;
        bool onTheGround, hanging, turned;
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // Probes: (26, 42) lies only in the unrolled triangle, (34, 46) only in
    // the rolled one, (44, 24) only in the one turned to face +x.
    const Case cases[] = {
        {"facing +y", {0, 1, 0}, 0, true, false, false},
        {"facing +y, rolled a quarter", {0, 1, 0}, quarter, false, true, false},
        {"facing +x", {1, 0, 0}, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(draw(c.direction, c.roll));
        EXPECT_EQ(painted(26, 42), c.onTheGround);
        EXPECT_EQ(painted(34, 46), c.hanging);
        EXPECT_EQ(painted(44, 24), c.turned);
    }
    // Drawn in the frame's own colour under the alpha blend, which is then
    // taken off the texture again for its own.
    SDL_BlendMode own = SDL_BLENDMODE_NONE;
    ASSERT_TRUE(SDL_GetTextureBlendMode(effectTexturesByName(*context, "chaingun").textures[0], &own));
    ASSERT_TRUE(draw({0, 1, 0}, 0));
    const auto centre = pixel(30, 40);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 230);
    EXPECT_EQ(centre[2], 90);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    ASSERT_TRUE(SDL_GetTextureBlendMode(effectTexturesByName(*context, "chaingun").textures[0], &mode));
    EXPECT_EQ(mode, own);
}

// Through the attack visuals' pass (K = 0.15, no level object): a flight
// with the chaingun flag draws only its chaingun form, 240 × K behind its
// point, whatever its rocket and nozzle-flame flags say; without it, the
// rocket form and the nozzle flame show at its point. A beam of any kind
// waits out its delay before it is drawn.
TEST_F(TexturedModels, TheFlagsAndTheDelayDecideWhatThePassDraws) {
    world::state::World world;
    world::state::LevelView levelView;
    levelView.world = &world;
    world::state::Projectile& flight = world.projectiles.emplace_back();
    flight.effect = "chaingun";
    flight.direction = {0, 1, 0};
    flight.position = {0, 240 * 0.15f, 0};
    flight.scale = 24 / 0.15f;  // the chaingun form's scale is 24
    flight.rocket = flight.nozzle_flame = 1;
    const auto drawn = [&](std::uint8_t chaingun) {
        flight.chaingun = chaingun;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        arena.reset();
        EXPECT_TRUE(drawAttackVisuals(levelView, *context, view, false));
    };
    drawn(1);
    EXPECT_TRUE(painted(26, 42));   // the chaingun form
    EXPECT_EQ(pixel(14, 55)[0], 0);  // no rocket form and no flame at the flight's point (14, 54)
    drawn(0);
    EXPECT_FALSE(painted(26, 42));
    EXPECT_GT(pixel(14, 55)[0], 200);

    // Billboards from, an ion beam on its default axis about, and the middle of a lightning
    // column's first segment (1400 × K high, over a point 700 × K below) at the screen's centre.
    world.projectiles.clear();
    using world::state::BeamKind;
    for (const BeamKind kind : {BeamKind::billboards, BeamKind::ion, BeamKind::lightning}) {
        SCOPED_TRACE(static_cast<int>(kind));
        world.effect_steps.clear();
        world::state::DelayedEffectStep& beam = world.effect_steps.emplace_back();
        beam.kind = kind;
        beam.texture = "kula";
        beam.size = 100;
        beam.groups[0] = {-50, 100, 1};
        beam.to = {0, 0, -700 * 0.15f};
        beam.delay = 3;
        drawn(0);
        EXPECT_EQ(pixel(32, 32)[2], 0);
        beam.delay = 0;
        drawn(0);
        EXPECT_GT(pixel(32, 32)[2], 200);
    }
}

TEST_F(TexturedModels, TheRulesNameTheModelAndAShortArenaIsOutOfMemory) {
    // The rules' UiEffects row names a model the folder does not have: nothing is drawn.
    ::halvren::testing::loadProjectExtraRows("UiEffects(effect_mesh = \"nosuch\");");
    ASSERT_TRUE(draw({0, 1, 0}, 0));
    EXPECT_FALSE(painted(26, 42));
    rules::resetRules();
    // A missing texture draws nothing and is no error.
    SDL_RenderClear(renderer_);
    ASSERT_TRUE(drawTexturedModel(*context, view, "nosuch", 0, {0, 0, 0}, {0, 1, 0}, 0, 24.0f, 2));
    EXPECT_FALSE(painted(26, 42));
    raster::FrameArena small(64);
    view.arena = &small;
    const Status drawn = draw({0, 1, 0}, 0);
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error(), Error::OutOfMemory);
}

}  // namespace
}  // namespace halvren::render
