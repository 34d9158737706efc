// The scene's sprite pass over 500 anims of one cached sprite, beside 500
// bare SDL_RenderTexture calls of the same texture into the same software
// renderer, in the same iterations; the heap allocations per pass are
// counted (none expected after the first).
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <memory>
#include <string>

#include "data/image/rgba_image.h"
#include "data/image/texture_set.h"
#include "render/scene/sprite_layers.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"
#include "world/state/view/level_view.h"
#include "world/state/world.h"

namespace {

using halvren::script::ScriptValue;
using halvren::script::VarKind;

// Draws the same sprites twice per iteration, once through the sprite pass, which works from
// script objects and their variables, and once as direct texture calls. Both sides use one texture
// and one software renderer, so the difference shows what the pass adds to plain drawing. One
// untimed pass runs before the loop, which keeps first-use work out of the figures. The view has
// to let go of its textures before the renderer is destroyed.
constexpr int kAnims = 500;

void BM_SpriteLayers(benchmark::State& state) {
    // The hint must come before SDL_Init, which picks the video driver; offscreen needs no
    // display.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_CreateSurface(640, 480, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        // The inner scope ends the life of the world and view before the renderer and surface are
        // destroyed below.
        halvren::world::state::World world;
        world.level_name = "bench";
        halvren::world::state::LevelView view;
        view.world = &world;
        view.renderer = renderer;
        halvren::data::RgbaImage image;
        image.width = image.height = 16;
        // The fill covers all four channels, so alpha is 200 too and the texture is translucent
        // rather than opaque.
        image.pixels.assign(16 * 16 * 4, 200);
        halvren::data::TextureSet set;
        (void)halvren::data::addTextureToSet(set, renderer, image);
        // A borrowed pointer for the reference loop, taken before the set moves into the view,
        // which owns the texture from then on.
        SDL_Texture* texture = set.textures[0].get();
        view.sprite_layers.emplace("door", std::move(set));
        for (int i = 0; i < kAnims; ++i) {
            auto* object = *world.runtime->createObject("anim" + std::to_string(i), nullptr);
            // The world owns each record through a unique_ptr, so the raw engine pointer stays
            // good when the container grows.
            world.engineRecords.push_back(std::make_unique<halvren::world::state::WorldObject>());
            world.engineRecords.back()->kind = halvren::world::state::ObjectKind::anim;
            object->engine = world.engineRecords.back().get();
            (void)halvren::script::runtime::setObjectVar(*object, "sprite", {ScriptValue::ofString("Door"), VarKind::string});
            (void)halvren::script::runtime::setObjectVar(*object, "frame", {ScriptValue::ofInt(0), VarKind::int_});
            (void)halvren::script::runtime::setObjectVar(*object, "pos_x", {ScriptValue::ofInt(i % 600), VarKind::int_});
            (void)halvren::script::runtime::setObjectVar(*object, "pos_y", {ScriptValue::ofInt(i % 440), VarKind::int_});
        }
        halvren::render::SceneInput input;
        (void)halvren::render::drawSpriteLayers(view, renderer, input);  // the first pass finds the names
        halvren::bench::SideBySide timing;
        long allocations = 0;
        for (auto _ : state) {
            timing.measured([&] {
                // Counted inside the timed lambda, so allocations of the reference loop stay out
                // of the sum.
                const long before = halvren::bench::heapAllocations();
                benchmark::DoNotOptimize(halvren::render::drawSpriteLayers(view, renderer, input));
                allocations += halvren::bench::heapAllocations() - before;
            });
            timing.reference([&] {
                for (int i = 0; i < kAnims; ++i) {
                    // The same positions as the objects' pos_x and pos_y: i = 450 gives x 450, y
                    // 10. The largest x is 499 and the largest y 439, so each 16-pixel target lies
                    // whole inside the 640 × 480 surface.
                    const SDL_FRect target{static_cast<float>(i % 600), static_cast<float>(i % 440), 16.0f, 16.0f};
                    SDL_RenderTexture(renderer, texture, nullptr, &target);
                }
            });
        }
        timing.report(state, 1.0, 1e-3, "ms");
        state.counters["allocations_per_pass"] =
            state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
        // Replacing the view frees its textures while their renderer still exists.
        // SDL_DestroyRenderer also destroys the renderer's textures, so releasing them afterwards
        // would touch freed memory.
        view = halvren::world::state::LevelView{};
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    SDL_Quit();
}
BENCHMARK(BM_SpriteLayers)->Unit(benchmark::kMillisecond);

}  // namespace
