// Route searches over 160 x 120 and 320 x 240 walk maps (an open field, a
// serpentine maze, a target walled off from the walker, a field cut in four
// by walls that 16 links cross). Ours: the fast search (a record per cell,
// the open list's buckets and position tree) over the buffers kept from the
// last search. The reference: the search as it is written, with its node
// list and the sorted linked open list, its node list made anew for each
// search. Beside them, the written search over kept buffers. All three must
// find the same steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "data/level/level_geometry.h"
#include "side_by_side.h"
#include "world/tick/walk_route.h"

namespace {

using namespace halvren;

enum Scene : std::int64_t { open_field = 0, serpentine = 1, unreachable = 2, sixteen_links = 3 };

struct Setup {
    data::WalkMap map;
    std::vector<data::LevelPath> paths;
    world::WalkCellPos start, goal;
};

void setCell(data::WalkMap& map, std::uint32_t x, std::uint32_t y, std::uint8_t flags) {
    map.cells[static_cast<std::size_t>(y) * map.width + x].flags = flags;
}

Setup makeScene(std::uint32_t width, std::uint32_t height, Scene scene) {
    Setup s;
    s.map.width = width;
    s.map.height = height;
    s.map.present = true;
    s.map.cells.assign(static_cast<std::size_t>(width) * height, data::WalkCell{0, 1});
    s.start = {1, 1};
    s.goal = {width - 2, height - 2};
    if (scene == serpentine) {
        s.goal = {width - 2, height - 1};
        // A wall every fourth row, its gap at alternating ends.
        for (std::uint32_t y = 2; y < height; y += 4) {
            const bool gapRight = (y / 4) % 2 == 0;
            for (std::uint32_t x = 0; x < width; ++x)
                if (x != (gapRight ? width - 1 : 0)) setCell(s.map, x, y, 0);
        }
    } else if (scene == unreachable) {
        // The walker is walled in, so the search from the goal fills the field.
        for (std::uint32_t x = 0; x <= 3; ++x) setCell(s.map, x, 3, 0);
        for (std::uint32_t y = 0; y <= 3; ++y) setCell(s.map, 3, y, 0);
    } else if (scene == sixteen_links) {
        const std::uint32_t walls[3] = {width / 4, width / 2, 3 * width / 4};
        for (const std::uint32_t x : walls)
            for (std::uint32_t y = 0; y < height; ++y) setCell(s.map, x, y, 0);
        for (std::uint32_t i = 0; i < 16; ++i) {
            const std::uint32_t wall = walls[i % 3];
            const std::uint32_t y = 2 + (i * 7) % (height - 4);
            data::LevelPath path;
            path.name = "link" + std::to_string(i);
            path.link = {static_cast<float>(wall - 2), static_cast<float>(y), static_cast<float>(wall + 2),
                         static_cast<float>(y)};
            path.points = {{(wall - 1) * 8.0f, y * 8.0f, 0.0f, 0.0f}, {(wall + 1) * 8.0f, y * 8.0f, 0.0f, 0.0f}};
            setCell(s.map, wall - 2, y, 1 | 2);
            setCell(s.map, wall + 2, y, 1 | 4);
            s.paths.push_back(path);
        }
    }
    return s;
}

void BM_WalkRoute(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = width * 3 / 4;
    const Setup s = makeScene(width, height, static_cast<Scene>(state.range(1)));
    world::state::PathSearchBuffers kept, keptForList, literal;
    using Found = Result<std::optional<std::vector<world::RouteStep>>>;
    const auto search = [&](world::state::PathSearchBuffers& buffers, world::RouteSearchKind kind) {
        return world::searchRouteSteps(s.map, s.paths, s.start, s.goal, buffers, kind);
    };
    // The buffers of the first search are kept, as a World keeps them.
    (void)search(kept, world::RouteSearchKind::fast);
    (void)search(keptForList, world::RouteSearchKind::sorted_list);
    bench::SideBySide timing;
    std::chrono::steady_clock::duration listTime{};
    std::size_t steps = 0;
    for (auto _ : state) {
        Found ours = Error::OutOfMemory, reference = Error::OutOfMemory, list = Error::OutOfMemory;
        timing.measured([&] { ours = search(kept, world::RouteSearchKind::fast); });
        timing.reference([&] {
            reference = search(literal, world::RouteSearchKind::sorted_list);
            world::state::freeSearchNodes(literal);
        });
        const auto listStart = std::chrono::steady_clock::now();
        list = search(keptForList, world::RouteSearchKind::sorted_list);
        listTime += std::chrono::steady_clock::now() - listStart;
        if (!ours || !reference || !list || *ours != *reference || *list != *reference)
            return state.SkipWithError("the open lists differ");
        steps = *ours ? (*ours)->size() : 0;
    }
    state.counters["steps"] = static_cast<double>(steps);
    timing.report(state, 1, 1e-3, "ms");
    const double ours = state.counters["ours_ms"], reference = state.counters["ref_ms"];
    const double list = std::chrono::duration<double>(listTime).count() / static_cast<double>(state.iterations()) / 1e-3;
    state.counters["list_kept_ms"] = list;
    state.counters["times_faster"] = ours > 0 ? reference / ours : 0.0;
    state.counters["times_faster_than_list_kept"] = ours > 0 ? list / ours : 0.0;
}
BENCHMARK(BM_WalkRoute)
    ->ArgNames({"width", "scene"})
    ->ArgsProduct({{160, 320}, {open_field, serpentine, unreachable, sixteen_links}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
