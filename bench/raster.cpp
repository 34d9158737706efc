// One model raster job of 50,000 triangles (opaque untextured, textured,
// blended and light-layer, a quarter each) over the 640 × 480 layer at
// factors 1, 2 and 4, on pools of 1 to N threads (N the processors present)
// and 8: ms per job with the queue filled before timing, beside the same job
// on one thread (the speed-up, and its ratio to the thread count: the goal is
// at least 0.8) and a memcpy of the layer's pixels and depth (the bandwidth
// ceiling), all in the same iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "platform/worker_pool.h"
#include "render/raster/layer_buffers.h"
#include "render/raster/rasteriser.h"

namespace {

namespace raster = halvren::render::raster;
using halvren::world::state::ModelLayer;

constexpr int kTriangles = 50000;

halvren::data::RgbaImage checker(std::uint32_t side) {
    halvren::data::RgbaImage image;
    image.width = image.height = side;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint8_t v = ((x / 8 + y / 8) & 1) != 0 ? 220 : 40;
            image.pixels.insert(image.pixels.end(), {v, static_cast<std::uint8_t>(255 - v), 128, 255});
        }
    return image;
}

// Triangles of models: about 60 pixels each at factor 1, spread over the frame with a varying depth.
void queueScene(ModelLayer& layer, std::uint32_t factor, const std::vector<halvren::data::RgbaImage>& chain) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float f = static_cast<float>(factor);
    for (int i = 0; i < kTriangles; ++i) {
        const float cx = 640.0f * f * unit(random), cy = 480.0f * f * unit(random), size = 12.0f * f;
        raster::Vertices v;
        raster::TexCoords uv;
        raster::LightColours light;
        for (int k = 0; k < 3; ++k) {
            v[k] = {cx + size * (unit(random) - 0.5f), cy + size * (unit(random) - 0.5f), 10.0f + 90.0f * unit(random)};
            uv[k] = {unit(random), unit(random)};
            light[k] = {0.4f + 0.6f * unit(random), 0.4f + 0.6f * unit(random), 0.4f + 0.6f * unit(random)};
        }
        halvren::world::state::RasterMaterial material;
        halvren::world::state::TriangleStyle style;
        style.depth_write = 1;
        switch (i % 4) {
            case 0: break;
            case 1:
                material = halvren::world::state::materialOf(chain[0]);
                style.mip_levels = chain.data();
                style.mip_count = chain.size();
                break;
            case 2: style.opacity = 0.6f; break;
            case 3: style.light_layer = &layer.additive; break;
        }
        raster::submitTriangle(layer, v, uv, material, light, style);
    }
}

std::vector<halvren::data::RgbaImage> mipChain() {
    std::vector<halvren::data::RgbaImage> chain;
    for (std::uint32_t side = 128; side >= 1; side /= 2) chain.push_back(checker(side));
    return chain;
}

void BM_RasterJob(benchmark::State& state) {
    const auto factor = static_cast<std::uint32_t>(state.range(0));
    const auto threads = static_cast<std::uint32_t>(state.range(1));
    const auto chain = mipChain();
    raster::LayerBuffers buffers(640 * factor, 480 * factor, std::numeric_limits<float>::quiet_NaN(), factor);
    ModelLayer& layer = buffers.layer;
    layer.deferred = 1;
    queueScene(layer, factor, chain);
    const std::uint64_t queued = layer.queued.count;
    const auto clean = [&] {
        std::fill(buffers.colour.begin(), buffers.colour.end(), 0);
        std::fill(buffers.additive.begin(), buffers.additive.end(), 0);
        std::fill(buffers.depth.begin(), buffers.depth.end(), std::numeric_limits<float>::quiet_NaN());
        layer.queued.count = queued;  // the same triangles again
    };
    halvren::platform::WorkerPool pool(threads - 1), single(0);
    std::vector<std::uint8_t> copyPixels(buffers.colour.size());
    std::vector<float> copyDepth(buffers.depth.size());
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, one{}, copy{};
    for (auto _ : state) {
        clean();
        auto start = Clock::now();
        raster::runRasterJob(layer, pool);
        ours += Clock::now() - start;
        clean();
        start = Clock::now();
        raster::runRasterJob(layer, single);
        one += Clock::now() - start;
        start = Clock::now();
        std::memcpy(copyPixels.data(), buffers.colour.data(), buffers.colour.size());
        std::memcpy(copyDepth.data(), buffers.depth.data(), buffers.depth.size() * sizeof(float));
        benchmark::DoNotOptimize(copyPixels.data());
        benchmark::DoNotOptimize(copyDepth.data());
        copy += Clock::now() - start;
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
    state.counters["ours_ms"] = ms(ours);
    state.counters["one_thread_ms"] = ms(one);
    state.counters["memcpy_ms"] = ms(copy);
    const double speedUp = ms(ours) > 0 ? ms(one) / ms(ours) : 0.0;
    state.counters["speed_up"] = speedUp;
    state.counters["per_thread"] = speedUp / threads;  // goal: 0.8 or more
}

void threadCounts(benchmark::internal::Benchmark* bench) {
    std::set<int> counts{8};
    const int present = static_cast<int>(halvren::platform::availableProcessors());
    for (int t = 1; t <= present; ++t) counts.insert(t);
    for (const int factor : {1, 2, 4})
        for (const int t : counts) bench->Args({factor, t});
}
BENCHMARK(BM_RasterJob)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
