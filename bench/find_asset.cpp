// findAsset over an archive of 5,000 entries: the per-archive index keeps the
// lookup independent of the entry count.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/archive/asset_roots.h"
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
    roots.roots.push_back(halvren::data::ArchivesRoot{dir.file("dat"), {}});
    std::vector<std::string> paths;
    for (int i = 0; i < entryCount; i += 37) paths.push_back("textures/texture_" + std::to_string(i) + ".3DF");
    paths.push_back("textures/missing.3df");
    std::size_t next = 0;
    for (auto _ : state) {
        auto found = halvren::data::findAsset(roots, paths[next]);
        benchmark::DoNotOptimize(found);
        next = (next + 1) % paths.size();
    }
    halvren::data::closeAssetRoots(roots);
}
BENCHMARK(findAssetInLargeArchive);

}  // namespace
