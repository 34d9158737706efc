#include "support/sample_archives.h"
#include "support/sample_game.h"
#include "support/sample_media.h"

namespace halvren::testing {

void writeSampleGame(const std::string& folder) {
    std::vector<SampleArchiveEntry> entries = sampleGameEntries();
    for (SampleArchiveEntry& sound : sampleSoundEntries()) entries.push_back(std::move(sound));
    writeSampleArchives(folder + "/dat", entries);
    (void)writeSampleVideo(folder);
}

}  // namespace halvren::testing
