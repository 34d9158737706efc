// Effect descriptors and their frame textures, loaded once per name for the
// run from the effects game folder's archives.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>

#include "base/error.h"
#include "render/effects/effect_textures.h"
#include "support/effect_rig.h"

namespace halvren::render {
namespace {

int loads = 0;
// Counts the reads, then reads as the source does.
Result<data::EffectDescriptor> countingLoader(data::ModelSource* source, std::string_view name) {
    ++loads;
    if (source == nullptr) return Error::NotFound;
    return data::loadEffect(*source, name);
}
// flame's descriptor with its second frame missing from the archive.
Result<data::EffectDescriptor> gappedLoader(data::ModelSource*, std::string_view) {
    ++loads;
    data::EffectDescriptor d;
    d.frames = {"flame0.3df", "nothere.3df", "flame2.3df"};
    d.blend = data::EffectBlend::additive;
    return d;
}

class EffectTextureCache : public rigs::EffectRig {
protected:
    void SetUp() override {
        EffectRig::SetUp();
        loads = 0;
        cache.loadEffect = &countingLoader;
    }
};

TEST_F(EffectTextureCache, NamesOutsideOneTo64BytesOrUnsafeFindNothingWithoutAskingTheSource) {
    for (const std::string& name : {std::string(), std::string(65, 'a'), std::string("../flame"), std::string("/flame")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(effectDescriptorByName(cache, name), nullptr);
        EXPECT_EQ(effectTexturesByName(*context, name).count, 0u);
    }
    EXPECT_EQ(loads, 0);
    EXPECT_NE(effectDescriptorByName(cache, "flame"), nullptr);  // 5 bytes
    EXPECT_EQ(loads, 1);
}

TEST_F(EffectTextureCache, NamesDifferingInCaseShareOneEntryLoadedOnce) {
    const EffectTextures first = effectTexturesByName(*context, "FLAME");
    const EffectTextures second = effectTexturesByName(*context, "flame");
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(first.count, 15u);
    EXPECT_EQ(first.loaded, 1);
    EXPECT_EQ(first.blendKind, 1);  // [add]
    EXPECT_EQ(first.textures, second.textures);
    EXPECT_EQ(context->effectTextures.size(), 1u);
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(first.textures[0], &w, &h));
    EXPECT_EQ(w, 16.0f);
    SDL_ScaleMode mode = SDL_SCALEMODE_NEAREST;
    ASSERT_TRUE(SDL_GetTextureScaleMode(first.textures[0], &mode));
    EXPECT_EQ(mode, SDL_SCALEMODE_LINEAR);
    // A frame not below the count is taken modulo it: frame 17 of 15 is frame 2.
    EXPECT_EQ(first.frame(17), first.textures[2]);
}

TEST_F(EffectTextureCache, AMissingFrameIsLeftOutAndTheOthersKeepTheirOrder) {
    cache.loadEffect = &gappedLoader;
    const EffectTextures textures = effectTexturesByName(*context, "flame");
    ASSERT_EQ(textures.count, 2u);
    // The first and the third: the radius grows with the frame, so their
    // pixels differ where the third's disc reaches beyond the first's.
    SDL_Surface* target = surface_;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    for (int n = 0; n < 2; ++n) {
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(textures.textures[n], SDL_BLENDMODE_NONE);
        const SDL_FRect rect{0, 0, 16, 16};
        SDL_RenderTexture(renderer_, textures.textures[n], nullptr, &rect);
        SDL_FlushRenderer(renderer_);
        const auto* p = static_cast<const std::uint8_t*>(target->pixels) + 8 * target->pitch + 5 * 4;
        EXPECT_EQ(p[3] != 0, n == 1) << n;  // 3 px from the centre: outside frame 0's disc, inside frame 2's
    }
}

TEST_F(EffectTextureCache, AnEffectThatCannotBeReadIsAskedForOnce) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(effectDescriptorByName(cache, "nosuch"), nullptr);
        EXPECT_EQ(effectTexturesByName(*context, "nosuch").loaded, 0);
    }
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(effectFrameCountOfSource(&cache, "nosuch"), 1u);
    EXPECT_EQ(effectFrameCountOfSource(&cache, "explosion1"), 20u);
}

// SDL refusing a frame's texture discards the whole effect, kept empty.
TEST_F(EffectTextureCache, AnSdlFailureDiscardsEveryFrame) {
    context->renderer = nullptr;
    EXPECT_EQ(effectTexturesByName(*context, "smoke").count, 0u);
    context->renderer = renderer_;
    EXPECT_EQ(effectTexturesByName(*context, "smoke").count, 0u);  // the empty value is cached
    EXPECT_EQ(loads, 1);
}

TEST_F(EffectTextureCache, FramePathsFitIn160Bytes) {
    struct Case {
        std::size_t effect, frame;
        bool fits;
    };
    // "effects/" (8) + effect + "/" (1) + frame
    for (const Case& c : {Case{64, 87, true}, Case{64, 88, false}, Case{1, 150, true}, Case{1, 151, false}}) {
        const Result<std::string> path = effectFramePath(std::string(c.effect, 'e'), std::string(c.frame, 'f'));
        EXPECT_EQ(bool(path), c.fits) << c.effect << " " << c.frame;
        if (path) EXPECT_EQ(path->size(), 9 + c.effect + c.frame);
        else EXPECT_EQ(path.error(), Error::NoSpaceLeft);
    }
    EXPECT_EQ(*effectFramePath("flame", "flame3.3df"), "effects/flame/flame3.3df");
}

}  // namespace
}  // namespace halvren::render
