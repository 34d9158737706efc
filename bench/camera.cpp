// worldToScreen in nanoseconds a point beside a reference measured in the
// same run: the same projection worked out in double from the projection's
// fields, with the actor scale read once. And updateCamera following a hero
// with the edges and keys read, which must allocate nothing (heap
// allocations per step, counted by operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "side_by_side.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/view/camera.h"
#include "world/state/world.h"
#include "support/counting_allocator.h"

namespace {

using namespace halvren;
using script::runtime::ScriptObject;

constexpr int kPoints = 100'000;

void useProjection(world::state::World& w) {
    world::state::CameraProjection& p = w.projection;
    p.present = 1;
    p.eye = {10.0f, 40.0f, -90.0f};
    p.forward = {0.0f, -0.4472136f, 0.8944272f};
    p.right = {1.0f, 0.0f, 0.0f};
    p.up = {0.0f, 0.8944272f, 0.4472136f};
    p.scale = {700.0f, 700.0f};
    p.centre = {800.0f, 600.0f};
    p.worldScale = 0.05f;
}

struct Point2d {
    double x, y;
};

// The same mapping in double, straight from the fields.
Point2d naiveProjection(const world::state::CameraProjection& p, double actorScale, double x, double y, double z) {
    const double q = p.worldScale;
    const double zr = z + 160.0 * actorScale;
    const double qx = x * q - p.eye.x, qy = zr * q - p.eye.y, qz = y * q - p.eye.z;
    double depth = p.forward.x * qx + p.forward.y * qy + p.forward.z * qz;
    if (depth < 0.0001) depth = 0.0001;
    const double u = (p.right.x * qx + p.right.y * qy + p.right.z * qz) / depth;
    const double v = (p.up.x * qx + p.up.y * qy + p.up.z * qz) / depth;
    return {p.centre.x + p.scale.x * u, p.centre.y - p.scale.y * v};
}

void BM_WorldToScreen(benchmark::State& state) {
    world::state::World w;
    useProjection(w);
    bench::SideBySide timing;
    double sink = 0;
    for (auto _ : state) {
        timing.measured([&] {
            for (int i = 0; i < kPoints; ++i) {
                const world::state::Vec2 s = world::worldToScreen(w, float(i % 997), float(i % 89), float(i % 7));
                sink += s.x + s.y;
            }
        });
        timing.reference([&] {
            for (int i = 0; i < kPoints; ++i) {
                const Point2d s = naiveProjection(w.projection, 0.15, i % 997, i % 89, i % 7);
                sink += s.x + s.y;
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    timing.report(state, kPoints, 1e-9, "ns");
}
BENCHMARK(BM_WorldToScreen)->Unit(benchmark::kMillisecond);

void BM_UpdateCameraAllocations(benchmark::State& state) {
    world::state::World w;
    useProjection(w);
    ScriptObject* hero = *w.runtime->createObject("Hero", nullptr);
    w.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
    hero->engine = w.engineRecords.back().get();
    hero->engine->kind = world::state::ObjectKind::actor;
    hero->engine->placed = 1;
    w.selected_hero = "Hero";
    w.auto_camera = 1;
    world::setKeyboardStateReader(nullptr);
    world::state::ViewCamera camera;
    camera.pointer_x = 5.0f;  // edge scrolling on every step
    world::CameraFrame frame;
    frame.background_width = 3200;
    frame.background_height = 2400;
    frame.hud_shown = true;
    // The first step fills the program-wide name tables once.
    w.camera_snap = 1;
    world::updateCamera(camera, w, frame);
    long allocations = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        w.zoom_request = {2.0f, 10.0f, 1, 1};
        w.camera_snap = 1;
        const long before = bench::heapAllocations();
        for (int i = 0; i < 1000; ++i) world::updateCamera(camera, w, frame);
        allocations += bench::heapAllocations() - before;
        steps += 1000;
    }
    benchmark::DoNotOptimize(camera.scroll_x);
    state.counters["allocations_per_step"] = steps > 0 ? double(allocations) / double(steps) : 0.0;
    if (allocations != 0) state.SkipWithError("updateCamera allocated");
}
BENCHMARK(BM_UpdateCameraAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
