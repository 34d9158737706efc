#pragma once

#include <string>
#include <vector>

#include "support/dat_writer.h"
#include "support/sample_level.h"

namespace halvren::testing {

// The entries grouped by archive, in the order each archive first appears.
struct ArchiveContents {
    std::string archivePath;  // relative to the `dat` folder
    std::vector<ArchiveFile> files;
};
std::vector<ArchiveContents> groupByArchive(const std::vector<SampleArchiveEntry>& entries);

// Writes every archive under `datFolder`.
void writeSampleArchives(const std::string& datFolder, const std::vector<SampleArchiveEntry>& entries);

}  // namespace halvren::testing
