#pragma once

// The effects game folder opened as the program opens its providers: the
// model source over its archives, the texture source, the run's model
// cache and a drawing context on a software renderer.

#include <optional>
#include <string>

#include "data/level/model_source.h"
#include "render/model_cache.h"
#include "render/scene/draw_context.h"
#include "support/effect_fixtures.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::render::rigs {

class EffectRig : public ::halvren::testing::SoftwareRendererTest {
protected:
    explicit EffectRig(int side = 64) : SoftwareRendererTest(side) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        ::halvren::testing::writeEffectsGameFolder(folder.path());
        auto opened = data::openModelSource(folder.file("dat"));
        ASSERT_TRUE(opened) << errorName(opened.error());
        models.emplace(std::move(*opened));
        textures.emplace(data::textureSourceOver(*models));
        cache.source = &*models;
        context.emplace(makeDrawContext(renderer_, *models, *textures));
        context->modelCache = &cache;
    }
    void TearDown() override {
        if (context) releaseDrawContext(*context);
        context.reset();
        cache = ModelCache{};
        if (textures) data::releaseTextureSourceCache(*textures);
        textures.reset();
        if (models) data::releaseModelSource(*models);
        models.reset();
        SoftwareRendererTest::TearDown();
    }
    // The pixel at (x, y) of the renderer's surface, after what is batched is drawn.
    std::array<std::uint8_t, 4> pixel(int x, int y) {
        SDL_FlushRenderer(renderer_);
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::size_t>(y) * surface_->pitch;
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    ::halvren::testing::TempDir folder;
    std::optional<data::ModelSource> models;
    std::optional<data::TextureSource> textures;
    ModelCache cache;
    std::optional<DrawContext> context;
};

}  // namespace halvren::render::rigs
