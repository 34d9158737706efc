// The world-objects pass on a 640 × 480 frame of a level with a background
// depth buffer (a wall) and a shadow light, the layer cache off so that every
// frame renders.
//
// BM_ObjectPass: 20 actors holding a weapon, with their shadows, at factor
// 1, 2 or 4 and 0 to 7 workers. Each iteration draws the pass with the
// workers (ours) and on the drawing thread alone (ref, the one-thread figure
// of the same iteration), then times the bare clear and upload of the whole
// layer (bare_ms). The counters give ms per frame of each `ScenePartTimes`
// part for the workers, the speed-up over one thread and its ratio to the
// thread count N = workers + 1 (the goal is 0.8 up to the cores present),
// the serial fraction that speed-up implies, and the same speed-up of the
// pass's timed parts alone (parts_speed_up: without the renderer's blending
// of the layer over the frame, which SDL does on the drawing thread).
//
// BM_SceneWithObjects: drawScene at factor 2 with all the cores' workers on
// the level with N posed actors (ours) beside the same level without objects
// (ref); per_object_ms = (frame − empty frame) / N stays flat as N doubles.
//
// allocations_per_frame counts the heap allocations of the measured frames
// (none expected: the pass draws from its frame arena).
#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/worker_pool.h"
#include "render/light_targets.h"
#include "render/model_cache.h"
#include "render/scene/draw_context.h"
#include "render/scene/draw_scene.h"
#include "render/scene/scene_passes.h"
#include "render/scene/world_objects.h"
#include "script/runtime/runtime.h"
#include "side_by_side.h"
#include "support/counting_allocator.h"  // links the counting allocator (bench/CMakeLists.txt)
#include "support/level_fixtures.h"
#include "support/sample_game.h"
#include "world/state/world.h"

namespace {

using namespace halvren;
using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// A block of the fixture writer's between two model-space corners, read back
// as the game reads a model, on one bone (which its points hang on), at a
// size of 400: at the actor scale 0.15 a model unit is 60 world units.
data::Model blockModel(const std::string& name, std::array<float, 3> low, std::array<float, 3> high,
                       const std::vector<testing::ModelPointSpec>& points) {
    testing::ModelSpec spec = testing::sampleBlockModel(name, low, high);
    spec.bones = {{0, 0, 0}};
    spec.points = points;
    testing::MeshSpec& mesh = spec.meshes[0];
    mesh.weightRanges.clear();
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) {
        mesh.weightRanges.push_back({i, i + 1});
        mesh.weights.push_back({0, 100.0f});
    }
    auto model = data::buildModel(testing::mshBytes(spec), testing::aniBytes({{"idle", 0, 0, 0.0f, {}}}),
                                  testing::bfrBytes(1, 1), false);
    if (!model) return {};
    model->size = 400.0f;
    return std::move(*model);
}

// The world point under the background point (sx, sy) on the floor of the isometric view.
std::array<float, 2> floorPoint(float sx, float sy) {
    const float v = sy * 1.4121f;
    return {0.8660254f * sx + 0.5f * v, -0.5f * sx + 0.8660254f * v};
}

struct PassScene {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    world::state::World world;
    world::state::LevelView view;
    render::ModelCache models;
    render::DrawContext context;

    bool open(std::uint32_t factor, int actors) {
        surface = SDL_CreateSurface(static_cast<int>(640 * factor), static_cast<int>(480 * factor), SDL_PIXELFORMAT_RGBA32);
        renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer == nullptr) return false;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        world.level_name = "arena";
        view.world = &world;
        view.renderer = renderer;
        if (!render::createLightTargets(view, factor, 640, 480)) return false;
        view.layer_cache = 0;
        // The floor at sample 1000, a wall 200 high over the lower left.
        data::LevelBackground& bg = view.background;
        bg.depth.width = 640;
        bg.depth.height = 480;
        bg.depth.samples.assign(640 * 480, 1000);
        for (std::uint32_t y = 300; y < 480; ++y)
            for (std::uint32_t x = 0; x < 200; ++x) bg.depth.samples[y * 640 + x] = 0;
        bg.depth.sampleCount = bg.depth.samples.size();
        bg.hasDepth = true;
        bg.gscale = 100.0f;
        bg.g0 = 1000.0f;
        bg.g1 = 0.0f;
        bg.hasDepthScale = true;
        bg.ambient = {0.4f, 0.4f, 0.4f};
        bg.directionalColor = {0.6f, 0.6f, 0.5f};
        bg.shadowLight = {600.0f, -200.0f, 2000.0f};
        bg.shadowIntensity = 0.8f;
        bg.lights.push_back({{420.0f, 80.0f, 60.0f}, {1.0f, 0.4f, 0.2f}, 300.0f});
        bg.hasLighting = true;
        render::insertModel(models, "figure",
                            blockModel("figure", {-0.25f, 0.0f, -0.25f}, {0.25f, 0.75f, 0.25f},
                                       {{"one_hand", {0.25f, 0.5f, 0.0f}, 0}}));
        render::insertModel(models, "gun", blockModel("gun", {0.0f, -0.05f, -0.05f}, {0.6f, 0.05f, 0.05f}, {}));
        context.renderer = renderer;
        context.modelCache = &models;
        view.draw_context = &context;
        // Rows of actors over the frame, each holding the gun.
        const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(actors * 4.0 / 3.0))));
        const int rows = (actors + columns - 1) / std::max(columns, 1);
        for (int i = 0; i < actors; ++i) {
            const float sx = 40.0f + 560.0f * (static_cast<float>(i % columns) + 0.5f) / static_cast<float>(columns);
            const float sy = 60.0f + 400.0f * (static_cast<float>(i / columns) + 0.5f) / static_cast<float>(std::max(rows, 1));
            const std::array<float, 2> at = floorPoint(sx, sy);
            actor("a" + std::to_string(i), at[0], at[1], 0.4f * static_cast<float>(i));
        }
        return true;
    }
    static void put(ScriptObject& o, std::string_view name, const script::runtime::VarSlot& slot) {
        if (const auto id = script::lookupSymbol(name))
            if (script::runtime::VarSlot* held = script::runtime::findObjectVariable(o, *id)) {
                *held = slot;
                return;
            }
        (void)script::runtime::setObjectVar(o, name, slot);
    }
    void actor(const std::string& name, float x, float y, float angle) {
        auto made = world.runtime->createObject(name, nullptr);
        if (!made) return;
        ScriptObject& o = **made;
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world::state::WorldObject& r = *world.engineRecords.back();
        r.kind = world::state::ObjectKind::actor;
        r.placed = 1;
        r.shown_weapon = {"gun", 0, 1};
        o.engine = &r;
        put(o, "meshmorph", {ScriptValue::ofString("figure"), VarKind::string});
        put(o, "x", {ScriptValue::ofFloat(x), VarKind::float_});
        put(o, "y", {ScriptValue::ofFloat(y), VarKind::float_});
        put(o, "z", {ScriptValue::ofFloat(0.0f), VarKind::float_});
        put(o, "angle", {ScriptValue::ofFloat(angle), VarKind::float_});
    }
    // The actors move between ticks in play: the shadow mask is made each frame.
    void moved() {
        if (render::findObjectPassState(view) != nullptr) render::objectPassState(view).mask_valid = 0;
    }
    Status pass(platform::WorkerPool& pool) {
        context.pool = &pool;
        ++world.tick;
        moved();
        render::SceneInput input;
        return render::drawWorldObjects(view, renderer, input);
    }
    Status scene(platform::WorkerPool& pool) {
        context.pool = &pool;
        ++world.tick;
        moved();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        render::SceneInput input;
        const Status drawn = render::drawScene(view, renderer, input);
        SDL_FlushRenderer(renderer);
        return drawn;
    }
    // The bare work of a frame of the layer: cleared whole and uploaded whole.
    void clearAndUpload() {
        world::state::ModelLayer& layer = view.light_layers;
        std::memset(layer.colour.buffer.data, 0, layer.colour.buffer.bytes);
        const std::span<const std::uint8_t> pixels(static_cast<const std::uint8_t*>(layer.colour.buffer.data),
                                                   layer.colour.buffer.bytes);
        (void)render::uploadLayerRect(view.blend_layer.get(), pixels, layer.colour.width,
                                      {0, 0, layer.colour.width, layer.colour.height});
        SDL_RenderTexture(renderer, view.blend_layer.get(), nullptr, nullptr);
        SDL_FlushRenderer(renderer);
    }
    PassScene() = default;
    PassScene(const PassScene&) = delete;
    PassScene& operator=(const PassScene&) = delete;
    ~PassScene() {
        render::freeLevelViewBuffers(view.light_layers, view.allocator);
        view = world::state::LevelView{};
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_DestroySurface(surface);
    }
};

struct PartSums {
    std::uint64_t parts[5] = {};
    static PartSums now() {
        const render::ScenePartTimes& t = render::scenePartTimes();
        return {{t.depth_prep_ticks.load(), t.shadow_cast_ticks.load(), t.model_raster_ticks.load(),
                 t.shadow_apply_ticks.load(), t.upload_ticks.load()}};
    }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ObjectPass(benchmark::State& state) {
    const auto factor = static_cast<std::uint32_t>(state.range(0));
    const auto workers = static_cast<std::uint32_t>(state.range(1));
    PassScene scene;
    if (!scene.open(factor, 20)) {
        state.SkipWithError("no software renderer");
        return;
    }
    platform::WorkerPool pool(workers), alone(0);
    if (!scene.pass(pool) || !scene.pass(alone)) {
        state.SkipWithError("the pass failed");
        return;
    }
    std::chrono::steady_clock::duration ours{}, one{}, bare{};
    double parts[5] = {}, oneParts = 0.0;
    long allocations = 0;
    for (auto _ : state) {
        const PartSums before = PartSums::now();
        const long heapBefore = bench::heapAllocations();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.pass(pool));
        SDL_FlushRenderer(scene.renderer);
        ours += std::chrono::steady_clock::now() - start;
        allocations += bench::heapAllocations() - heapBefore;
        const PartSums after = PartSums::now();
        for (int k = 0; k < 5; ++k) parts[k] += static_cast<double>(after.parts[k] - before.parts[k]);
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.pass(alone));
        SDL_FlushRenderer(scene.renderer);
        one += std::chrono::steady_clock::now() - start;
        const PartSums aloneAfter = PartSums::now();
        for (int k = 0; k < 5; ++k) oneParts += static_cast<double>(aloneAfter.parts[k] - after.parts[k]);
        start = std::chrono::steady_clock::now();
        scene.clearAndUpload();
        bare += std::chrono::steady_clock::now() - start;
    }
    const double frames = static_cast<double>(state.iterations());
    if (frames == 0) return;
    const double ms = 1e3 / frames, tick = 1e3 / static_cast<double>(SDL_GetPerformanceFrequency()) / frames;
    const double threads = workers + 1.0;
    state.counters["ours_ms"] = seconds(ours) * ms;
    state.counters["ref_ms"] = seconds(one) * ms;
    state.counters["bare_ms"] = seconds(bare) * ms;
    static const char* const kParts[5] = {"depth_prep_ms", "shadow_cast_ms", "model_raster_ms", "shadow_apply_ms",
                                          "upload_ms"};
    for (int k = 0; k < 5; ++k) state.counters[kParts[k]] = parts[k] * tick;
    const double speedUp = seconds(ours) > 0 ? seconds(one) / seconds(ours) : 0.0;
    state.counters["threads"] = threads;
    state.counters["speed_up"] = speedUp;
    state.counters["speed_up_per_thread"] = speedUp / threads;
    state.counters["ratio"] = seconds(one) > 0 ? seconds(ours) / seconds(one) : 0.0;
    // The serial fraction this speed-up implies (Karp–Flatt): the share of the
    // one-thread frame that did not get faster with the threads.
    state.counters["serial_fraction"] =
        threads > 1 && speedUp > 0 ? (1.0 / speedUp - 1.0 / threads) / (1.0 - 1.0 / threads) : 0.0;
    // The pass's own timed parts alone, without the renderer's drawing of the
    // layer that the flush runs: their one-thread sum over the workers' sum.
    double partsSum = 0.0;
    for (const double part : parts) partsSum += part;
    state.counters["ref_parts_ms"] = oneParts * tick;
    state.counters["parts_speed_up"] = partsSum > 0 ? oneParts / partsSum : 0.0;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK(BM_ObjectPass)
    ->ArgNames({"factor", "workers"})
    ->ArgsProduct({{1, 2, 4}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SceneWithObjects(benchmark::State& state) {
    const int actors = static_cast<int>(state.range(0));
    PassScene full, empty;
    if (!full.open(2, actors) || !empty.open(2, 0)) {
        state.SkipWithError("no software renderer");
        return;
    }
    const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    platform::WorkerPool pool(cores - 1);
    if (!full.scene(pool) || !empty.scene(pool)) {
        state.SkipWithError("the scene failed");
        return;
    }
    bench::SideBySide timing;
    long allocations = 0;
    for (auto _ : state) {
        const long before = bench::heapAllocations();
        timing.measured([&] { benchmark::DoNotOptimize(full.scene(pool)); });
        allocations += bench::heapAllocations() - before;
        timing.reference([&] { benchmark::DoNotOptimize(empty.scene(pool)); });
    }
    timing.report(state, 1.0, 1e-3, "ms");
    const double ours = state.counters["ours_ms"], ref = state.counters["ref_ms"];
    state.counters["objects"] = actors;
    state.counters["per_object_ms"] = (ours - ref) / actors;
    state.counters["threads"] = cores;
    state.counters["allocations_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_SceneWithObjects)->ArgName("actors")->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
