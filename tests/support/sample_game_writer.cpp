#include <filesystem>

#include "support/dat_writer.h"
#include "support/sample_game.h"

namespace halvren::testing {

void writeSampleGame(const std::string& folder) {
    std::vector<std::pair<std::string, std::vector<ArchiveFile>>> archives;
    for (SampleArchiveEntry& entry : sampleGameEntries()) {
        if (archives.empty() || archives.back().first != entry.archivePath) archives.push_back({entry.archivePath, {}});
        archives.back().second.push_back({std::move(entry.entryName), std::move(entry.bytes)});
    }
    for (const auto& [path, files] : archives) writeDatArchive(folder + "/dat/" + path, files);
}

}  // namespace halvren::testing
