// Times a path and its reference in the same iterations, so that machine load
// weighs on both alike, and reports both figures and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace halvren::bench {

class SideBySide {
public:
    template <class F>
    void measured(F&& f) {
        auto start = std::chrono::steady_clock::now();
        f();
        measured_ += std::chrono::steady_clock::now() - start;
    }
    template <class F>
    void reference(F&& f) {
        auto start = std::chrono::steady_clock::now();
        f();
        reference_ += std::chrono::steady_clock::now() - start;
    }
    // Counters in `unit` seconds per call (1e-3: ms, 1e-9: ns); ratio is the
    // measured time over the reference time (below 1: faster).
    void report(benchmark::State& state, double callsPerIteration, double unit, const char* suffix) const {
        const double calls = static_cast<double>(state.iterations()) * callsPerIteration;
        if (calls == 0) return;
        const double ours = std::chrono::duration<double>(measured_).count() / calls / unit;
        const double ref = std::chrono::duration<double>(reference_).count() / calls / unit;
        state.counters[std::string("ours_") + suffix] = ours;
        state.counters[std::string("ref_") + suffix] = ref;
        state.counters["ratio"] = ref > 0 ? ours / ref : 0.0;
    }

private:
    std::chrono::steady_clock::duration measured_{};
    std::chrono::steady_clock::duration reference_{};
};

}  // namespace halvren::bench
