// drawEffects over 200 effects, 8 bursts of 160 particles and 16 glowing
// actors (six points each) a frame, beside as many bare SDL_RenderGeometry
// quads of one texture in the same iterations; and the heap allocations of a
// steady frame, which should be none.
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <memory>
#include <vector>

#include "script/runtime/runtime.h"
#include "effect_scene.h"
#include "support/counting_allocator.h"  // links the counting allocator (bench/CMakeLists.txt)

namespace {

using namespace halvren;

constexpr int kEffects = 200, kBursts = 8, kGlows = 16;

// Its open hides the base one, which is not virtual, so it must be called on a Scene to get the
// effects, particles and actors. Cleanup stays with the base destructor, which also copes with a
// scene that opened only partly.
struct Scene : halvren::bench::EffectScene {
    bool open() {
        if (!EffectScene::open()) return false;
        for (int i = 0; i < kEffects; ++i) {
            world::state::EffectInstance e;
            e.texture = "explosion1";
            // Twenty columns by ten rows, 30 units apart. The integer division picks the row:
            // effect 199 is in column 19, row 9, at x 630, y 170.
            e.position = {static_cast<float>(i % 20) * 30.0f + 60.0f, static_cast<float>(i / 20) * 30.0f - 100.0f, 0};
            e.scale = 200;
            // Runs from 0 to 19, so it stays below frame_count.
            e.frame = static_cast<float>(i % 20);
            e.frame_count = 20;
            world.effects.push_back(e);
        }
        for (int b = 0; b < kBursts; ++b) {
            world::state::ParticleGroup g;
            g.origin = {static_cast<float>(b) * 60.0f + 100.0f, 50.0f, 0};
            // The loop below writes straight into the group's particles by index, so this count
            // must not exceed the room there.
            g.count = 160;
            g.fading = static_cast<std::uint8_t>(b % 2);
            for (std::uint32_t i = 0; i < g.count; ++i) {
                world::state::GroupParticle& p = g.particles[i];
                // A 16 by 10 block around the origin, x from -8 to 7 and y from -5 to 4. Particle
                // 37 is in column 5, row 2, so it gets -3, -3.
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
            // The name is built in a temporary string that dies with this statement, so the arena
            // copy gives it storage that lasts.
            script::runtime::ScriptObject* o = *runtime.createObject(runtime.arena.copyText("g" + std::to_string(i)), nullptr);
            world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
            // The world owns the record and the object only points at it. The record is a separate
            // heap allocation, so the pointer survives growth of engineRecords.
            o->engine = world.engineRecords.back().get();
            o->engine->kind = world::state::ObjectKind::actor;
            o->engine->placed = 1;
            (void)script::runtime::setObjectVar(*o, "classic_id", {script::ScriptValue::ofInt(138), script::VarKind::int_});
            (void)script::runtime::setObjectVar(*o, "meshmorph", {script::ScriptValue::ofString("glowbox"), script::VarKind::string});
            for (const char* axis : {"x", "y", "z", "angle"})
                (void)script::runtime::setObjectVar(*o, axis, {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_});
            script::runtime::setPosition(*o, {static_cast<float>(i) * 35.0f + 50.0f, 200.0f, 0.0f});
        }
        return true;
    }
};

// Sizes the reference: 200 effects + 16 * 6 glow points + 8 * 160 particles = 1576 quads. The 6 is
// written by hand and must follow the number of points drawn for each glowing actor.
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
    // The quads are counted once, before the first frame is drawn, so the reference does the same
    // work in each iteration.
    halvren::bench::timeEffectFrames(state, scene, quadsOf(scene.world), 1e-3, "ms");
}
BENCHMARK(BM_DrawEffects)->Unit(benchmark::kMillisecond);

}  // namespace
