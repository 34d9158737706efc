// findAsset over an archive of 5,000 entries beside one hash-map probe of the
// same key: the per-archive index keeps the lookup independent of the entry
// count, and the ratio shows what the mapping and folding add to the probe.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "data/archive/asset_roots.h"
#include "side_by_side.h"
#include "support/dat_writer.h"
#include "support/temp_dir.h"

namespace {

constexpr int entryCount = 5000;

std::string entryName(int i) { return "gfx_3d\\textures\\Texture_" + std::to_string(i) + ".3df"; }

void findAssetInLargeArchive(benchmark::State& state) {
    halvren::testing::TempDir dir;
    std::vector<halvren::testing::ArchiveFile> files;
    for (int i = 0; i < entryCount; ++i) files.push_back({entryName(i), "x"});
    halvren::testing::writeDatArchive(dir.file("dat/common/other.dat"), files);

    halvren::data::AssetRoots roots;
    halvren::data::ArchivesRoot archives;
    archives.datFolder = dir.file("dat");
    roots.roots.emplace_back(std::move(archives));
    std::vector<std::string> paths;
    for (int i = 0; i < entryCount; i += 37) paths.push_back("textures/texture_" + std::to_string(i) + ".3DF");
    paths.push_back("textures/missing.3df");

    // The reference: the entry names folded to lower case in a hash map, probed
    // with the folded entry name of each path.
    std::unordered_map<std::string, int> probe;
    for (int i = 0; i < entryCount; ++i) probe.emplace(halvren::text::toLowerAscii(entryName(i)), i);
    std::vector<std::string> keys;
    for (const std::string& path : paths) {
        std::string key = "gfx_3d\\textures\\" + path.substr(9);
        keys.push_back(halvren::text::toLowerAscii(key));
    }
    if (!halvren::data::findAsset(roots, paths[0])) state.SkipWithError("not found");

    halvren::bench::SideBySide timing;
    for (auto _ : state) {
        timing.measured([&] {
            for (const std::string& path : paths) {
                auto found = halvren::data::findAsset(roots, path);
                benchmark::DoNotOptimize(found);
            }
        });
        timing.reference([&] {
            for (const std::string& key : keys) {
                auto found = probe.find(key);
                benchmark::DoNotOptimize(found);
            }
        });
    }
    timing.report(state, static_cast<double>(paths.size()), 1e-9, "ns");
    const double ours = state.counters["ours_ns"].value;
    state.counters["lookups_per_s"] = ours > 0 ? 1e9 / ours : 0.0;
    halvren::data::closeAssetRoots(roots);
}
BENCHMARK(findAssetInLargeArchive);

}  // namespace
