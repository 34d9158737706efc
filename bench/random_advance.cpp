// A cloud's draws advanced by 2^31 at once, beside 64 single draws.
#include <benchmark/benchmark.h>

#include "base/program_random.h"
#include "side_by_side.h"

namespace {

void BM_AdvanceByTwoToThe31(benchmark::State& state) {
    halvren::bench::SideBySide timing;
    std::uint32_t x = 1;
    for (auto _ : state) {
        // The 64-bit type holds the shifted count without overflow. The result goes back into x,
        // so each call depends on the one before and none can be dropped or done ahead.
        timing.measured([&] { x = halvren::randomAdvance(x, std::uint64_t{1} << 31); });
        timing.reference([&] {
            for (int i = 0; i < 64; ++i) x = halvren::randomStep(x);
        });
        benchmark::DoNotOptimize(x);
    }
    timing.report(state, 1, 1e-9, "ns");
}
BENCHMARK(BM_AdvanceByTwoToThe31);

}  // namespace
