// The effect drawers' primitives: a Material's colour at a frame, billboard
// corners, the blend rules of a billboard, clouds, particle opacity and the
// links of a Glow row.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "render/effects/draw_effects.h"
#include "render/effects/effect_draw.h"
#include "render/effects/effect_sprite.h"
#include "render/effects/effect_textures.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/row_call.h"
#include "support/effect_rig.h"
#include "support/row_calls.h"
#include "world/state/view/projected_point.h"

namespace halvren::render {
namespace {

void loadExtra(std::string_view rows) { ::halvren::testing::loadProjectExtraRows(rows); }

class MaterialColours : public ::testing::Test {
protected:
    void TearDown() override { rules::resetRules(); }
};

// Start 0, rate 0.2, high bound 1, flip at 3, for a 10-frame effect: the
// rate turns after step 7, when 10 - 7 = 3.
TEST_F(MaterialColours, TheWorkedCurveClampsAndFlips) {
    loadExtra("Material(name = \"glow\", alpha = C(v = 0, rate = 0.2, max = 1, flip_at = 3), blend = screen, "
              "program = dissolve);");
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f, 1.0f, 0.8f, 0.6f, 0.4f};
    for (std::uint32_t frame = 0; frame <= 10; ++frame)
        EXPECT_NEAR(materialColourAt("glow", frame, 10).alpha, expected[frame], 1e-5f) << frame;
    const MaterialColour c = materialColourAt("glow", 3, 10);
    EXPECT_EQ(c.blend, kBlendScreen);
    EXPECT_EQ(c.blend_given, 1);
    EXPECT_EQ(c.program, 1);
    EXPECT_FLOAT_EQ(c.red, 1.0f);  // the default curves hold 1
    EXPECT_FLOAT_EQ(c.k, 0.0f);
}

TEST_F(MaterialColours, WrappedCurvesStayWithinTheWrap) {
    loadExtra("Material(name = \"up\", k = C(v = 0.9, rate = 0.3, wrap = 1));"
              "Material(name = \"down\", k = C(v = 0.2, rate = -0.3, wrap = 1));");
    EXPECT_NEAR(materialColourAt("up", 1, 0).k, 0.2f, 1e-5f);
    EXPECT_NEAR(materialColourAt("down", 1, 0).k, 0.9f, 1e-5f);  // -0.1 after fmod becomes 0.9
    EXPECT_EQ(materialColourAt("down", 1, 0).blend_given, 0);
}

TEST_F(MaterialColours, NoMaterialGivesWhiteOpaqueAndNoBlend) {
    loadExtra("Material(name = \"m\", alpha = C(v = 0.5));");
    for (const char* name : {"", "M", "other"}) {  // names match byte for byte
        const MaterialColour c = materialColourAt(name, 4, 10);
        EXPECT_FLOAT_EQ(c.alpha, 1.0f) << name;
        EXPECT_FLOAT_EQ(c.red, 1.0f);
        EXPECT_EQ(c.blend_given, 0);
        EXPECT_EQ(c.program, 0);
    }
    EXPECT_FLOAT_EQ(materialColourAt("m", 4, 10).alpha, 0.5f);
}

// Frames far along come from the memo, which steps on from the last frame
// it reached: the same floats as stepping out from the start.
TEST_F(MaterialColours, FarFramesMatchTheStepsFromTheStart) {
    loadExtra("Material(name = \"long\", alpha = C(v = 0.1, rate = 0.0137, wrap = 0.7, flip_at = 2000));");
    const CurveValue curve{0.1f, 0.0137f, -INFINITY, INFINITY, 0.7f, 2000};
    for (const std::uint32_t frame : {5000u, 5001u, 7000u, 4500u, 9000u}) {
        EXPECT_EQ(materialColourAt("long", frame, 8000).alpha, stepCurve(curve, frame, 8000)) << frame;
    }
}

TEST(BillboardCorners, IsometricIsAScreenRectangleTwoHalfSizesWide) {
    const world::state::CameraProjection iso;
    const auto corners = billboardCorners(iso, {100, 50, 20}, 10);
    std::vector<world::state::ProjectedPoint> p;
    for (const EffectVec3& c : corners) p.push_back(world::state::projectWorldPoint(iso, {c.x, c.y, c.z}));
    EXPECT_NEAR(p[1].x - p[0].x, 20.0f, 1e-3f);
    EXPECT_NEAR(p[1].y - p[0].y, 0.0f, 1e-3f);
    EXPECT_NEAR(p[3].y - p[0].y, 20.0f / 1.4121f, 1e-3f);
    EXPECT_NEAR(p[2].x - p[3].x, 20.0f, 1e-3f);
    for (const EffectVec3& c : corners) EXPECT_FLOAT_EQ(c.z, 20.0f);
}

TEST(BillboardCorners, APointStraightBelowTheEyeShowsNothing) {
    world::state::CameraProjection camera;
    camera.present = 1;
    camera.worldScale = 2.0f;
    camera.eye = {20.0f, 200.0f, 40.0f};  // world (10, 20, 100)
    const auto corners = billboardCorners(camera, {10, 20, 0}, 5);
    for (const EffectVec3& c : corners) {
        EXPECT_FLOAT_EQ(c.x, 10.0f);
        EXPECT_FLOAT_EQ(c.y, 20.0f);
        EXPECT_FLOAT_EQ(c.z, 0.0f);
    }
    // Off to the side, the corners face the eye: each at the half-size × √2 from the centre.
    const auto side = billboardCorners(camera, {60, 20, 0}, 5);
    for (const EffectVec3& c : side) {
        const float dx = c.x - 60, dy = c.y - 20, dz = c.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 5.0f * std::sqrt(2.0f), 1e-4f);
    }
}

TEST(ParticleOpacity, FadesFromTheBlendStartToTheRestTime) {
    struct Case {
        std::int32_t rest, restTime, blendStart;
        float opacity;
    };
    const Case cases[] = {
        {0, 40, 10, 1.0f},  {10, 40, 10, 1.0f}, {25, 40, 10, 0.5f}, {40, 40, 10, 0.0f},
        {60, 40, 10, 0.0f}, {11, 10, 10, 0.0f},  // T not above B: nothing left to fade over
        {5, 10, 10, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(particleOpacity(c.rest, c.restTime, c.blendStart), c.opacity) << c.rest << " " << c.restTime;
}

TEST(CloudFraction, GrowsHoldsAndShrinksWithNoticksAsWhole) {
    struct Case {
        std::uint32_t age, remaining, grow, shrink;
        float t;
    };
    const Case cases[] = {
        {3, 0, 6, 10, 0.5f}, {9, 0, 6, 10, 1.0f}, {9, 5, 6, 10, 0.5f}, {2, 0, 0, 10, 1.0f}, {2, 4, 6, 0, 1.0f},
    };
    for (const Case& c : cases) {
        world::state::EffectCounter cloud;
        cloud.age = c.age;
        cloud.countdown = c.remaining;
        cloud.grow = c.grow;
        cloud.shrink = c.shrink;
        EXPECT_FLOAT_EQ(cloudFraction(cloud), c.t) << c.age << " " << c.remaining;
    }
}

TEST(GlowLinks, SeparatorsRunTogetherGiveNoEmptyNames) {
    for (const char* links : {"a,,b,c", "a   b  c", " a, b ,c,", ",a,,,b  ,  c"}) {
        std::vector<std::string> names;
        forEachLink(links, [&](std::string_view name) { names.emplace_back(name); });
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << links;
    }
}

// A billboard over grey: alpha blending (the texture's own mode for
// redcircle) clamps the alpha into the vertex alpha; the add mode scales
// the colour by the clamped alpha and adds it.
class SpriteBlends : public rigs::EffectRig {};

TEST_F(SpriteBlends, AlphaAboveOneIsClampedUnderBothBlends) {
    struct Case {
        float alpha;
        std::uint8_t additive;
        int red, green;
    };
    const Case cases[] = {
        {1.7f, 0, 200, 0}, {1.7f, 1, 250, 50},   // 200 + 50 under add
        {0.5f, 0, 125, 25}, {0.5f, 1, 150, 50},  // half of 200 over or onto 50
    };
    EffectView view;
    view.scroll[0] = -32.0f;
    view.scroll[1] = -32.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.alpha << " " << int(c.additive));
        SDL_SetRenderDrawColor(renderer_, 50, 50, 50, 255);
        SDL_RenderClear(renderer_);
        EffectSprite sprite;
        sprite.texture = "redcircle";
        sprite.half_size = 20.0f;
        sprite.alpha = c.alpha;
        sprite.additive = c.additive;
        drawEffectSprite(*context, view, sprite);
        const auto p = pixel(32, 32);
        EXPECT_NEAR(p[0], c.red, 2);
        EXPECT_NEAR(p[1], c.green, 2);
    }
    // The override is put back: redcircle draws alpha blended again.
    const EffectTextures red = effectTexturesByName(*context, "redcircle");
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    ASSERT_TRUE(SDL_GetTextureBlendMode(red.textures[0], &mode));
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}

// A sprite at a point that is not finite is never projected.
TEST_F(SpriteBlends, ANonFinitePointDrawsNothing) {
    EffectView view;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    EffectSprite sprite;
    sprite.texture = "redcircle";
    sprite.half_size = 1e6f;
    sprite.position = {NAN, 0, 0};
    drawEffectSprite(*context, view, sprite);
    sprite.position = {0, 0, 0};
    sprite.half_size = INFINITY;
    drawEffectSprite(*context, view, sprite);
    EXPECT_EQ(pixel(32, 32)[0], 0);
}

}  // namespace
}  // namespace halvren::render
