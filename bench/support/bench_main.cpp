// The benchmarks' entry: the engine's seams are installed as the program
// installs them, then the benchmarks run.
#include <benchmark/benchmark.h>

#include "app/start/seams.h"

int main(int argc, char** argv) {
    halvren::app::installSeams();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
