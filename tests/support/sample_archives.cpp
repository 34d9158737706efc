/*
 * Turns a flat list of entries into archive files. writeSampleGameFolder builds a small game's
 * list, swaps in the caller's replacements and passes it to writeSampleArchives, which groups the
 * entries by archive path and writes one archive per group.
 */
#include "support/sample_archives.h"

#include "support/image_fixtures.h"

namespace halvren::testing {
namespace {

struct ArchiveContents {
    std::string archivePath;  // relative to the `dat` folder
    std::vector<ArchiveFile> files;
};

// Keeps first-seen order: entries for a, b, a give archive a with the first and third entry, then
// b with the second. `target` points into the vector, so it is used before the next push_back can
// move the elements.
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

}  // namespace

void writeSampleArchives(const std::string& datFolder, const std::vector<SampleArchiveEntry>& entries) {
    for (const ArchiveContents& archive : groupByArchive(entries)) {
        writeDatArchive(datFolder + "/" + archive.archivePath, archive.files);
    }
}

void writeSampleGameFolder(const std::string& folder, std::string_view level, std::uint32_t width,
                           std::uint32_t height, const std::vector<SampleArchiveEntry>& replaced) {
    const std::string l(level);
    std::vector<SampleArchiveEntry> entries = writeSampleLevelFiles(level, width, height);
    // The cast widens the product to size_t before multiplying; two 32-bit factors could wrap.
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height, rgb565(40, 80, 120));
    entries.push_back({l + "/sprite.dat", "background\\" + l + ".bkg",
                       writeBackground(width, height, {{0, 0, width, height, pixels}})});
    entries.push_back({l + "/sprite.dat", "torch.spr", writeSprite({rawFrame(1, 1, 0, {1}), rawFrame(1, 1, 0, {2})})});
    entries.push_back({"common/other.dat", "gamestart\\start.scr", "PLACEHEROES();\n"});
    entries.push_back({"common/voice.dat", l + "_meet_xx_00.wav", "RIFF"});
    // Replacing waits until the list is complete and needs both archive and name to match. A
    // replacement that matches nothing is dropped and adds no entry.
    for (const SampleArchiveEntry& replacement : replaced)
        for (SampleArchiveEntry& entry : entries)
            if (entry.archivePath == replacement.archivePath && entry.entryName == replacement.entryName)
                entry.bytes = replacement.bytes;
    writeSampleArchives(folder + "/dat", entries);
}

}  // namespace halvren::testing
