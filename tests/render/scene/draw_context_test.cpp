/*
 * Checks the table from drawBlendModes, indexed by kind, in two ways. One test compares each entry
 * with the SDL mode expected at that index; the other draws one texel over a cleared floor with
 * kinds 0, 2, 5 and 6 and reads the surface back.
 */
#include "render/scene/draw_context.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "data/image/rgba_image.h"
#include "data/image/texture_set.h"
#include "render/light_targets.h"
#include "support/software_renderer.h"

namespace halvren::render {
namespace {

TEST(DrawBlendModes, EightByBlendKind) {
    const DrawBlendModes modes = drawBlendModes();
    // An entry left out at the end would be expected as 0, which is SDL_BLENDMODE_NONE.
    const std::uint32_t expected[kDrawBlendModes] = {
        SDL_BLENDMODE_NONE,
        additiveBlendMode(),
        SDL_BLENDMODE_BLEND,
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD),
        screenBlendMode(),
        SDL_BLENDMODE_MOD,
        SDL_BLENDMODE_BLEND,
        SDL_BLENDMODE_NONE,
    };
    for (std::size_t i = 0; i < kDrawBlendModes; ++i) EXPECT_EQ(modes[i], expected[i]) << "kind " << i;
}

class BlendArithmetic : public testing::SoftwareRendererTest {};

// What the software renderer makes of the built-in kinds over a grey (100,
// 150, 200) floor with a (200, 100, 50, 128) source: kind 5 multiplies, as
// its composed form would.
TEST_F(BlendArithmetic, TheSoftwareRendererDrawsTheBuiltInKinds) {
    data::RgbaImage image;
    image.width = image.height = 1;
    image.pixels = {200, 100, 50, 128};
    auto texture = data::createTextureFromRgba(renderer_, image);
    ASSERT_TRUE(texture);
    const DrawBlendModes modes = drawBlendModes();
    struct Case {
        std::size_t kind;
        int r, g, b;
    };
    // Red for kind 2 is 200 × 128 / 255 + 100 × 127 / 255 ≈ 150; for kind 5 it is 200 × 100 / 255
    // ≈ 78, without alpha.
    for (const Case& c : {Case{0, 200, 100, 50}, Case{2, 150, 125, 125}, Case{5, 78, 59, 39}, Case{6, 150, 125, 125}}) {
        SCOPED_TRACE(c.kind);
        // Cleared for each case, or the previous result would be the floor.
        SDL_SetRenderDrawColor(renderer_, 100, 150, 200, 255);
        SDL_RenderClear(renderer_);
        ASSERT_TRUE(SDL_SetTextureBlendMode(texture->get(), static_cast<SDL_BlendMode>(modes[c.kind])));
        // Null rectangles stretch the texel over the whole target, so the first pixel is enough.
        ASSERT_TRUE(SDL_RenderTexture(renderer_, texture->get(), nullptr, nullptr));
        // Draws are batched; unflushed, the surface could still hold old pixels.
        ASSERT_TRUE(SDL_FlushRenderer(renderer_));
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
        EXPECT_NEAR(p[0], c.r, 2);
        EXPECT_NEAR(p[1], c.g, 2);
        EXPECT_NEAR(p[2], c.b, 2);
    }
}

}  // namespace
}  // namespace halvren::render
