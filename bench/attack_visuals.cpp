// drawEffects over the attack visuals of a location: 20 flights with
// trails, 10 flame jets of 100 particles, 10 ribbons of 100 points and 10
// lightning beams a frame, beside as many bare SDL_RenderGeometry quads of
// one texture in the same iterations; and the heap allocations of a steady
// frame, which should be none. On a combat level the trails and flight
// sprites go into the model layer, which its second raster job fills. The software renderer's time goes with the
// pixels filled, so every quad here is about the reference's 20 × 20.
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include "effect_scene.h"
#include "render/effects/combat_visuals.h"
#include "render/light_targets.h"
#include "platform/worker_pool.h"
#include "render/scene/world_objects.h"
#include "script/runtime/runtime.h"
#include "support/counting_allocator.h"  // links the counting allocator (bench/CMakeLists.txt)

namespace {

using namespace halvren;

constexpr int kFlights = 20, kJets = 10, kRibbons = 10, kBeams = 10, kEach = 100;

struct Scene : halvren::bench::EffectScene {
    bool open() {
        if (!EffectScene::open()) return false;
        for (int i = 0; i < kFlights; ++i) {
            world::state::Projectile& f = world.projectiles.emplace_back();
            f.id = static_cast<std::uint32_t>(i + 1);
            f.effect = "flare1";
            f.sprite_size = 20;
            f.position = {static_cast<float>(i) * 25.0f + 60.0f, 40.0f, 100.0f};
            f.direction = {1, 0, 0};
            world::state::Trail& t = world.trails.emplace_back();
            t.projectile = f.id;
            t.texture = "smoke";
            t.size = 10;
            t.size_fade = 0.02f;
            t.fade = 0.9f;
            t.fill = t.point_count = 32;
            for (std::size_t p = 0; p < t.ring.size(); ++p) t.ring[p] = {f.position.x - static_cast<float>(p) * 6.0f, 40.0f, 100.0f};
        }
        for (int j = 0; j < kJets; ++j) {
            world::state::AnchoredEmitter& jet = world.anchored_emitters.emplace_back();
            jet.particle_life = 120;
            jet.flame = {0, 10, 10};
            jet.flame_given = 1;
            for (int p = 0; p < kEach; ++p)
                jet.particles.push_back({{static_cast<float>(j) * 50.0f + static_cast<float>(p), 150.0f, 50.0f}, {}, static_cast<std::uint32_t>(p)});
        }
        for (int r = 0; r < kRibbons; ++r) {
            world::state::ParticleEmitter& ribbon = world.particle_emitters.emplace_back();
            ribbon.texture = "blaster";
            ribbon.half_width = 10;
            ribbon.step = 2;
            ribbon.length = 1e6f;
            ribbon.direction = {0, 1, 0};
            ribbon.taper_count = 6;
            ribbon.taper = 0.15f;
            ribbon.uv_step = 0.08f;
            ribbon.placed = kEach;
            for (int p = 0; p < kEach; ++p)
                ribbon.points[static_cast<std::size_t>(p)] = {static_cast<float>(r) * 55.0f + 40.0f, 250.0f + static_cast<float>(p), 0};
        }
        for (int b = 0; b < kBeams; ++b) {
            world::state::DelayedEffectStep& beam = world.effect_steps.emplace_back();
            beam.texture = "LStrike";
            beam.kind = world::state::BeamKind::lightning;
            beam.size = 20;
            beam.limit = 100;
            beam.to = {static_cast<float>(b) * 60.0f + 80.0f, 380.0f, 0};
        }
        return true;
    }
};

// Roughly what one frame draws: a sprite per flight, the trails' points while
// they show, every jet particle, every ribbon segment, four quads a beam.
constexpr std::size_t kQuads = kFlights * (1 + 32) + kJets * kEach + kRibbons * (kEach - 1) + kBeams * 4;

void BM_DrawAttackVisuals(benchmark::State& state) {
    Scene scene;
    if (!scene.open()) {
        state.SkipWithError("no software renderer or effects folder");
        return;
    }
    halvren::bench::timeEffectFrames(state, scene, kQuads, 1e-6, "us");
}
BENCHMARK(BM_DrawAttackVisuals)->Unit(benchmark::kMicrosecond);

void BM_DrawAttackVisualsOnACombatLevel(benchmark::State& state) {
    Scene scene;
    if (!scene.open() || !render::createLightTargets(scene.view, 1, 640, 480)) {
        state.SkipWithError("no software renderer, effects folder or model layer");
        return;
    }
    script::runtime::ScriptRuntime& runtime = *scene.world.runtime;
    script::runtime::ScriptClass* cls = runtime.newClass();
    cls->className = runtime.arena.copyText("combatlevel");
    scene.world.level_object = *runtime.createObject("camp", cls);
    world::state::ModelLayer& layer = scene.view.light_layers;
    std::uint8_t drawn = 0;
    platform::WorkerPool pool(0);  // the drawing thread alone, as on one core
    halvren::bench::timeEffectFrames(state, scene, kQuads, 1e-6, "us", [&] {
        layer.queued.allocator = scene.view.allocator;
        layer.deferred = 1;
        layer.queued.count = 0;
        render::queueCombatVisuals(scene.view, layer, scene.cache, &drawn);
        render::runModelRasterJob(layer, &pool);
    });
}
BENCHMARK(BM_DrawAttackVisualsOnACombatLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
