// One whole launcher frame (layout, clicks and drawing) of each pane and tab
// on the software renderer at 900 × 620. Each figure is printed beside a
// reference measured in the same run (sorting 10,000 integers) and the ratio.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "launcher/folder_check.h"
#include "launcher/panes.h"

namespace {

using namespace halvren::launcher;

// Returns the mean time of one round of filling and sorting. The fixed seed gives the same numbers
// in every run, and each round refills the array because sorting already sorted values would cost
// something else.
double referenceNanoseconds() {
    std::vector<std::uint32_t> values(10000);
    std::mt19937 random(7);
    constexpr int rounds = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (std::uint32_t& v : values) v = random();
        std::sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / rounds;
}

// The pane by the benchmark's argument: 0 home, 1 display, 2 game, 3 advanced.
void launcherFrame(benchmark::State& bench) {
    SDL_Surface* surface = SDL_CreateSurface(900, 620, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    auto atlas = std::make_unique<FontAtlas>();
    if (!bakeLauncherFonts(*atlas, renderer, 1)) {
        bench.SkipWithError("fonts not baked");
        return;
    }
    // The layout works in this caller-owned buffer. It is declared before the layout, so it is
    // destroyed after it.
    const std::size_t arenaSize = layout::Layout::minMemorySize();
    std::unique_ptr<std::byte[]> arena(new std::byte[arenaSize]);
    layout::Layout layout;
    (void)layout.init({arena.get(), arenaSize}, {900, 620}, {});
    // The callback receives the atlas as its user data, so this must be the atlas baked above and
    // has to outlive the layout's use.
    layout.setMeasureTextFunction(measureTextCallback, atlas.get());
    auto state = std::make_unique<LauncherState>();
    state->renderer = renderer;
    state->fontAtlas = atlas.get();
    state->layout = &layout;
    const auto pane = bench.range(0);
    // Argument 0 keeps the settings closed and shows home; 1 to 3 open them and are cast straight
    // to the tab, so the order of LauncherTab's values matters here.
    state->settingsOpen = pane != 0;
    state->settingsTab = static_cast<halvren::config::LauncherTab>(pane);
    (void)setPathField(state->settings.gamePath, "/a/rather/long/path/to/where/the/game/was/installed/long/ago/Vardun");
    state->pointer = {300, 300};
    // Three frames run before the clock starts, which keeps first-frame work out of the figure.
    for (int i = 0; i < 3; ++i) drawLauncher(*state, {900, 620}, 0);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : bench) {
        drawLauncher(*state, {900, 620}, 0);
        // SDL queues drawing commands. Without the flush inside the loop, the rasterizing could
        // fall outside the frame that asked for it.
        SDL_FlushRenderer(renderer);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double perFrame = elapsed.count() / static_cast<double>(bench.iterations());
    const double reference = referenceNanoseconds();
    bench.counters["frame_ns"] = perFrame;
    bench.counters["reference_ns"] = reference;
    bench.counters["ratio"] = perFrame / reference;

    // Teardown goes from user to used: launcher state, atlas, renderer, and last the surface the
    // renderer draws on.
    freeLauncher(*state);
    releaseFontAtlas(*atlas);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}
// The unit changes the library's own time columns; the counters above stay in nanoseconds.
BENCHMARK(launcherFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
