#include "support/sample_archives.h"

namespace halvren::testing {

std::vector<ArchiveContents> groupByArchive(const std::vector<SampleArchiveEntry>& entries) {
    std::vector<ArchiveContents> archives;
    for (const SampleArchiveEntry& entry : entries) {
        ArchiveContents* target = nullptr;
        for (ArchiveContents& archive : archives) {
            if (archive.archivePath == entry.archivePath) target = &archive;
        }
        if (!target) {
            archives.push_back({entry.archivePath, {}});
            target = &archives.back();
        }
        target->files.push_back({entry.entryName, entry.bytes});
    }
    return archives;
}

void writeSampleArchives(const std::string& datFolder, const std::vector<SampleArchiveEntry>& entries) {
    for (const ArchiveContents& archive : groupByArchive(entries)) {
        writeDatArchive(datFolder + "/" + archive.archivePath, archive.files);
    }
}

}  // namespace halvren::testing
