#pragma once

// Vardun `dat` folders of small levels whose objects are class files of
// their own archives, for tests that start those levels.

#include <string>
#include <vector>

#include "support/dat_writer.h"

namespace halvren::testing {

struct ClassLevel {
    std::string name;
    // The level archive's class files; the sprite archive names each one.
    std::vector<ArchiveFile> classes;
    // More files of the level archive, which the sprite archive does not name.
    std::vector<ArchiveFile> unlisted = {};
};

// Writes `dat`/common/other.dat (empty), `dat`/common/lang.dat (the given
// files, dialogs among them) and each level's other.dat and sprite.dat.
void writeClassLevels(const std::string& dat, const std::vector<ClassLevel>& levels,
                      const std::vector<ArchiveFile>& lang = {});

}  // namespace halvren::testing
