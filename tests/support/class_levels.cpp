/*
 * Writes the shared archives and then two per level: one with the file contents, one serving as a
 * list of class names.
 */
#include "support/class_levels.h"

namespace halvren::testing {

void writeClassLevels(const std::string& dat, const std::vector<ClassLevel>& levels, const std::vector<ArchiveFile>& lang) {
    writeDatArchive(dat + "/common/other.dat", {});
    writeDatArchive(dat + "/common/lang.dat", lang);
    for (const ClassLevel& level : levels) {
        std::vector<ArchiveFile> names;
        // The sprite archive needs only the names, so its entries are empty; unlisted files are
        // added to the other archive alone.
        for (const ArchiveFile& file : level.classes) names.push_back({file.name, ""});
        std::vector<ArchiveFile> files = level.classes;
        files.insert(files.end(), level.unlisted.begin(), level.unlisted.end());
        writeDatArchive(dat + "/" + level.name + "/other.dat", files);
        writeDatArchive(dat + "/" + level.name + "/sprite.dat", names);
    }
}

}  // namespace halvren::testing
