// createLightTargets at factors 1 to 4 over the 640 × 480 base, without a
// renderer: the time and the peak bytes its buffers hold, beside the
// reference of plain calloc of the same buffer sizes (and the same +infinity
// fill of the depth layer), in the same iterations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "render/light_targets.h"
#include "side_by_side.h"

namespace {

using halvren::world::state::LevelView;
using halvren::world::state::ViewAllocator;

// The heap with a count of the bytes live and their peak.
struct PeakHeap {
    // Counts the bytes asked for, not the rounded block sizes, so that the peak compares with the
    // plain sum of sizes in the reference.
    std::uint64_t live = 0, peak = 0;
    static void* allocate(void* context, std::uint64_t bytes, std::uint64_t align, bool zeroed) {
        auto& heap = *static_cast<PeakHeap*>(context);
        // Rounds up to a multiple of align, which aligned_alloc expects: 100 bytes at an alignment
        // of 64 become 163 / 64 * 64 = 128. The division needs a non-zero align.
        const std::uint64_t rounded = (bytes + align - 1) / align * align;
        void* p = zeroed ? std::calloc(1, rounded) : std::aligned_alloc(align, rounded);
        if (p != nullptr) {
            heap.live += bytes;
            if (heap.live > heap.peak) heap.peak = heap.live;
        }
        return p;
    }
    static void release(void* context, void* pointer, std::uint64_t bytes, std::uint64_t) {
        // The caller must give the same byte count as it did to allocate, or live drifts; it is
        // unsigned, so taking off too much would wrap it around.
        static_cast<PeakHeap*>(context)->live -= bytes;
        std::free(pointer);
    }
};

void BM_CreateLightTargets(benchmark::State& state) {
    const auto factor = static_cast<std::uint32_t>(state.range(0));
    // At factor 2, n is 1280 × 960 = 1,228,800 pixels, while base stays at 307,200.
    const std::uint64_t n = 640ull * 480 * factor * factor, base = 640ull * 480;
    // Sizes in bytes. The sixth is 0 at factor 1, and the reference loop skips it. At factor 2 the
    // nine add up to 22,416,384 bytes.
    const std::uint64_t sizes[] = {n * 4, n * 4, n * 4, n * 4, 262144, factor > 1 ? base * 4 : 0, base * 4,
                                   640ull * factor * 16, 480ull * factor * 16};
    PeakHeap heap;
    halvren::bench::SideBySide timing;
    std::uint64_t referencePeak = 0;
    for (auto _ : state) {
        LevelView view;
        view.allocator = ViewAllocator{&PeakHeap::allocate, &PeakHeap::release, &heap};
        timing.measured([&] {
            const auto made = halvren::render::createLightTargets(view, factor, 640, 480);
            benchmark::DoNotOptimize(made);
        });
        // Goes through the allocator that made the buffers, so that heap.live comes down before
        // the next view. The heap outlives the loop, and without this the peak would grow with the
        // iterations.
        halvren::render::freeLevelViewBuffers(view.light_layers, view.allocator);
        timing.reference([&] {
            std::vector<void*> buffers;
            std::uint64_t bytes = 0;
            for (const std::uint64_t size : sizes) {
                if (size == 0) continue;
                buffers.push_back(std::calloc(1, size));
                bytes += size;
            }
            // Index 1 is the second entry of sizes, n floats long. The entry that may be skipped
            // comes later, so this index holds at every factor.
            auto* depth = static_cast<float*>(buffers[1]);
            for (std::uint64_t i = 0; i < n; ++i) depth[i] = std::numeric_limits<float>::infinity();
            benchmark::DoNotOptimize(buffers.data());
            referencePeak = bytes;
            for (void* b : buffers) std::free(b);
        });
    }
    timing.report(state, 1.0, 1e-3, "ms");
    state.counters["ours_peak_MiB"] = static_cast<double>(heap.peak) / 1048576.0;
    state.counters["ref_peak_MiB"] = static_cast<double>(referencePeak) / 1048576.0;
    state.counters["peak_ratio"] = referencePeak > 0 ? static_cast<double>(heap.peak) / referencePeak : 0.0;
}
BENCHMARK(BM_CreateLightTargets)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
