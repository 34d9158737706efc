#include <filesystem>

#include "support/dat_writer.h"
#include "support/sample_game.h"
#include "support/sample_media.h"

namespace halvren::testing {

void writeSampleGame(const std::string& folder) {
    std::vector<SampleArchiveEntry> entries = sampleGameEntries();
    for (SampleArchiveEntry& sound : sampleSoundEntries()) entries.push_back(std::move(sound));
    std::vector<std::pair<std::string, std::vector<ArchiveFile>>> archives;
    for (SampleArchiveEntry& entry : entries) {
        if (archives.empty() || archives.back().first != entry.archivePath) archives.push_back({entry.archivePath, {}});
        archives.back().second.push_back({std::move(entry.entryName), std::move(entry.bytes)});
    }
    for (const auto& [path, files] : archives) writeDatArchive(folder + "/dat/" + path, files);
    (void)writeSampleVideo(folder);
}

}  // namespace halvren::testing
