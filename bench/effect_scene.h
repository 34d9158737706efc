// The effects game folder opened over a 640 × 480 software renderer, with a
// World and level view the effect benchmarks fill, and the reference they
// time beside it: as many bare SDL_RenderGeometry quads of one texture.
#pragma once

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <optional>

#include "data/level/model_source.h"
#include "render/effects/draw_effects.h"
#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "render/scene/draw_context.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"
#include "support/effect_fixtures.h"
#include "support/temp_dir.h"
#include "world/state/view/level_view.h"
#include "world/state/world.h"

namespace halvren::bench {

struct EffectScene {
    testing::TempDir folder;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::optional<data::ModelSource> models;
    std::optional<data::TextureSource> textures;
    render::ModelCache cache;
    std::optional<render::DrawContext> context;
    world::state::World world;
    world::state::LevelView view;

    bool open() {
        testing::writeEffectsGameFolder(folder.path());
        surface = SDL_CreateSurface(640, 480, SDL_PIXELFORMAT_RGBA32);
        renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        auto opened = data::openModelSource(folder.file("dat"));
        if (renderer == nullptr || !opened) return false;
        models.emplace(std::move(*opened));
        textures.emplace(data::textureSourceOver(*models));
        cache.source = &*models;
        context.emplace(render::makeDrawContext(renderer, *models, *textures));
        context->modelCache = &cache;
        world.model_source = &cache;
        view.world = &world;
        view.draw_context = &*context;
        return true;
    }
    EffectScene() = default;
    EffectScene(const EffectScene&) = delete;
    EffectScene& operator=(const EffectScene&) = delete;
    ~EffectScene() {
        if (context) render::releaseDrawContext(*context);
        if (textures) data::releaseTextureSourceCache(*textures);
        if (models) data::releaseModelSource(*models);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_DestroySurface(surface);
    }
};

// `quads` 20-pixel quads of the texture in rows over the frame, then a flush.
inline void drawPlainQuads(SDL_Renderer* renderer, SDL_Texture* texture, std::size_t quads) {
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    std::array<SDL_Vertex, 4> vertices{};
    for (std::size_t q = 0; q < quads; ++q) {
        const float x = static_cast<float>(q % 40) * 16.0f, y = static_cast<float>(q / 40 % 30) * 16.0f;
        const float corners[4][2] = {{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}};
        for (int i = 0; i < 4; ++i) {
            vertices[static_cast<std::size_t>(i)].position = {corners[i][0], corners[i][1]};
            vertices[static_cast<std::size_t>(i)].color = {1, 1, 1, 1};
            vertices[static_cast<std::size_t>(i)].tex_coord = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), 4, kIndices, 6);
    }
    SDL_FlushRenderer(renderer);
}

// Times drawEffects of an opened scene, then `more` (the model layer's part
// on a combat level), a frame at a time beside `quads` plain quads, and
// counts the heap allocations of its steady frames; the first frame, which
// fills the caches, is not timed.
template <class More>
void timeEffectFrames(benchmark::State& state, EffectScene& scene, std::size_t quads, double scale, const char* unit,
                      More more) {
    (void)render::drawEffects(scene.view, 0, 0);
    more();
    SDL_Texture* plain = render::effectTexturesByName(*scene.context, "flare1").frame(0);
    SideBySide timing;
    long allocations = 0;
    for (auto _ : state) {
        const long before = heapAllocations();
        timing.measured([&] {
            benchmark::DoNotOptimize(render::drawEffects(scene.view, 0, 0));
            more();
            SDL_FlushRenderer(scene.renderer);
        });
        allocations += heapAllocations() - before;
        timing.reference([&] { drawPlainQuads(scene.renderer, plain, quads); });
    }
    timing.report(state, 1.0, scale, unit);
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["allocations_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}

inline void timeEffectFrames(benchmark::State& state, EffectScene& scene, std::size_t quads, double scale,
                             const char* unit) {
    timeEffectFrames(state, scene, quads, scale, unit, [] {});
}

}  // namespace halvren::bench
