// Baking the launcher's fonts at UI scale 1 and 2: the time of one bake and
// the peak of the heap bytes it holds at once (counted by this program's own
// operator new), each beside a reference measured in the same run (filling an
// RGBA buffer of the atlas's size once) and the ratio of the two.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "launcher/fonts.h"
#include "support/counting_allocator.h"

namespace {

using namespace halvren::launcher;

double referenceNanoseconds(int side) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    const auto start = std::chrono::steady_clock::now();
    std::memset(rgba.data(), 255, rgba.size());
    benchmark::DoNotOptimize(rgba.data());
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

void bakeAtScale(benchmark::State& state) {
    const float scale = static_cast<float>(state.range(0));
    SDL_Surface* surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    auto atlas = std::make_unique<FontAtlas>();
    std::size_t peak = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        releaseFontAtlas(*atlas);
        const std::size_t before = halvren::bench::heapBytesInUse();
        halvren::bench::resetHeapPeak();
        if (!bakeLauncherFonts(*atlas, renderer, scale).ok()) state.SkipWithError("bake");
        peak = std::max(peak, halvren::bench::heapPeakBytes() - before);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double perBake = elapsed.count() / static_cast<double>(state.iterations());
    const double reference = referenceNanoseconds(atlas->side);
    state.counters["atlas_side"] = atlas->side;
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["rgba_copy_bytes"] = 4.0 * atlas->side * atlas->side;
    state.counters["bake_ns"] = perBake;
    state.counters["reference_ns"] = reference;
    state.counters["ratio"] = perBake / reference;
    releaseFontAtlas(*atlas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}
BENCHMARK(bakeAtScale)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
