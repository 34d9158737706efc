// consolePrint into a full scrollback (a ring that drops its oldest line)
// beside the same lines pushed into a list that erases its front, and both
// help pages printed, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "console/commands/help_pages.h"
#include "console/console.h"
#include "side_by_side.h"

namespace {

using namespace halvren;

constexpr int kLinesPerIteration = 64;

// A list that keeps its limit by erasing its front, as the scrollback did.
void pushErasingFront(std::vector<std::string>& lines, std::string line) {
    lines.push_back(std::move(line));
    if (lines.size() > console::Console::scrollbackLimit) lines.erase(lines.begin());
}

void printIntoFullScrollback(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    console::Console console;
    std::vector<std::string> reference;
    for (std::size_t i = 0; i < console::Console::scrollbackLimit; ++i) {
        console.scrollback.push_back("old line " + std::to_string(i));
        reference.push_back("old line " + std::to_string(i));
    }
    const console::PrintPolicy policy;
    const std::string line = "shadow lit 1234 cut_bg 56";
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] {
            for (int i = 0; i < kLinesPerIteration; ++i) console::consolePrint(console, policy, line);
        });
        timing.reference([&] {
            for (int i = 0; i < kLinesPerIteration; ++i) pushErasingFront(reference, line);
        });
        benchmark::DoNotOptimize(console.scrollback.back().data());
        benchmark::DoNotOptimize(reference.back().data());
    }
    timing.report(state, kLinesPerIteration, 1e-9, "ns_per_line");
}
BENCHMARK(printIntoFullScrollback);

// Both help pages laid out into a full scrollback (what "help" prints),
// beside the same lines pushed into the erasing list unlaid.
void printHelpPages(benchmark::State& state) {
    setLogLevel(LogLevel::none);
    std::string pages;
    console::printConsoleHelp(pages);
    console::printConsoleHelpMore(pages);
    std::vector<std::string> pageLines;
    for (std::size_t at = 0; at < pages.size();) {
        const std::size_t end = std::min(pages.find('\n', at), pages.size());
        if (end > at) pageLines.push_back(pages.substr(at, end - at));
        at = end + 1;
    }
    console::Console console;
    std::vector<std::string> reference;
    for (std::size_t i = 0; i < console::Console::scrollbackLimit; ++i) {
        console.scrollback.push_back("old");
        reference.push_back("old");
    }
    const console::PrintPolicy policy;
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] { console::consolePrint(console, policy, pages); });
        timing.reference([&] {
            for (const std::string& line : pageLines) pushErasingFront(reference, line);
        });
        benchmark::DoNotOptimize(console.scrollback.back().data());
    }
    timing.report(state, 1, 1e-6, "us_per_help");
}
BENCHMARK(printHelpPages);

}  // namespace
