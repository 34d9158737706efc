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

namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};
constexpr std::size_t header = 16;  // keeps malloc's alignment

// Not inlined into the replaced operators, so that g++ does not read their
// header arithmetic against the sizes it sees at each call.
[[gnu::noinline]] void* counted(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    const std::size_t now = heapInUse.fetch_add(size) + size;
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block + header;
}

[[gnu::noinline]] void released(void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - header;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    heapInUse.fetch_sub(size);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { released(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { released(p); }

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
        const std::size_t before = heapInUse.load();
        heapPeak.store(before);
        if (!bakeLauncherFonts(*atlas, renderer, scale).ok()) state.SkipWithError("bake");
        peak = std::max(peak, heapPeak.load() - before);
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
