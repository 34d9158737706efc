// drawEffects over 200 effects, 8 bursts of 160 particles and 16 glowing
// actors (six points each) a frame, beside as many bare SDL_RenderGeometry
// quads of one texture in the same iterations; and the heap allocations of a
// steady frame, which should be none.
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <memory>
#include <optional>
#include <vector>

#include "data/level/model_source.h"
#include "render/effects/draw_effects.h"
#include "render/effects/effect_textures.h"
#include "render/model_cache.h"
#include "render/scene/draw_context.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"
#include "support/effect_fixtures.h"
#include "support/temp_dir.h"
#include "world/state/view/level_view.h"
#include "world/state/world.h"

namespace {

using namespace halvren;

constexpr int kEffects = 200, kBursts = 8, kGlows = 16;

struct Scene {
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
        for (int i = 0; i < kEffects; ++i) {
            world::state::EffectInstance e;
            e.texture = "explosion1";
            e.position = {static_cast<float>(i % 20) * 30.0f + 60.0f, static_cast<float>(i / 20) * 30.0f - 100.0f, 0};
            e.scale = 200;
            e.frame = static_cast<float>(i % 20);
            e.frame_count = 20;
            world.effects.push_back(e);
        }
        for (int b = 0; b < kBursts; ++b) {
            world::state::ParticleGroup g;
            g.origin = {static_cast<float>(b) * 60.0f + 100.0f, 50.0f, 0};
            g.count = 160;
            g.fading = static_cast<std::uint8_t>(b % 2);
            for (std::uint32_t i = 0; i < g.count; ++i) {
                world::state::GroupParticle& p = g.particles[i];
                p.x = static_cast<float>(i % 16) - 8.0f;
                p.y = static_cast<float>(i / 16) - 5.0f;
                p.height = 10;
                p.decay = 70;
                p.rest = static_cast<std::int32_t>(i % 30);
            }
            world.particle_groups.push_back(g);
        }
        script::runtime::ScriptRuntime& runtime = *world.runtime;
        for (int i = 0; i < kGlows; ++i) {
            script::runtime::ScriptObject* o = *runtime.createObject(runtime.arena.copyText("g" + std::to_string(i)), nullptr);
            world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
            o->engine = world.engineRecords.back().get();
            o->engine->kind = world::state::ObjectKind::actor;
            o->engine->placed = 1;
            (void)script::runtime::setObjectVar(*o, "classic_id", {script::ScriptValue::ofInt(138), script::VarKind::int_});
            (void)script::runtime::setObjectVar(*o, "meshmorph", {script::ScriptValue::ofString("glowbox"), script::VarKind::string});
            for (const char* axis : {"x", "y", "z", "angle"})
                (void)script::runtime::setObjectVar(*o, axis, {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_});
            script::runtime::setPosition(*o, {static_cast<float>(i) * 35.0f + 50.0f, 200.0f, 0.0f});
        }
        view.world = &world;
        view.draw_context = &*context;
        return true;
    }
    ~Scene() {
        if (context) render::releaseDrawContext(*context);
        if (textures) data::releaseTextureSourceCache(*textures);
        if (models) data::releaseModelSource(*models);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_DestroySurface(surface);
    }
};

std::size_t quadsOf(const world::state::World& world) {
    std::size_t n = world.effects.size() + kGlows * 6;
    for (const auto& g : world.particle_groups) n += g.count;
    return n;
}

void BM_DrawEffects(benchmark::State& state) {
    Scene scene;
    if (!scene.open()) {
        state.SkipWithError("no software renderer or effects folder");
        return;
    }
    (void)render::drawEffects(scene.view, 0, 0);  // the caches fill on the first frame
    SDL_Texture* plain = render::effectTexturesByName(*scene.context, "flare1").frame(0);
    const std::size_t quads = quadsOf(scene.world);
    std::vector<SDL_Vertex> vertices(4);
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    halvren::bench::SideBySide timing;
    long allocations = 0;
    for (auto _ : state) {
        const long before = halvren::bench::heapAllocations();
        timing.measured([&] {
            benchmark::DoNotOptimize(render::drawEffects(scene.view, 0, 0));
            SDL_FlushRenderer(scene.renderer);
        });
        allocations += halvren::bench::heapAllocations() - before;
        timing.reference([&] {
            for (std::size_t q = 0; q < quads; ++q) {
                const float x = static_cast<float>(q % 40) * 16.0f, y = static_cast<float>(q / 40 % 30) * 16.0f;
                const float corners[4][2] = {{x, y}, {x + 20, y}, {x + 20, y + 20}, {x, y + 20}};
                for (int i = 0; i < 4; ++i) {
                    vertices[i].position = {corners[i][0], corners[i][1]};
                    vertices[i].color = {1, 1, 1, 1};
                    vertices[i].tex_coord = {i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f};
                }
                SDL_RenderGeometry(scene.renderer, plain, vertices.data(), 4, indices, 6);
            }
            SDL_FlushRenderer(scene.renderer);
        });
    }
    timing.report(state, 1.0, 1e-3, "ms");
    state.counters["quads"] = static_cast<double>(quads);
    state.counters["allocations_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_DrawEffects)->Unit(benchmark::kMillisecond);

}  // namespace
