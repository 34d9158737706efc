/*
 * Keeps only the folder-kind entries of one directory listing, and builds a path whose length is
 * checked after joining, so a path of exactly `capacity` bytes still passes and a longer one is an
 * error.
 */
#include "classic/folder_names.h"

#include <new>

#include "base/fs.h"
#include "base/text.h"

namespace halvren::classic {

Result<std::vector<std::string>> listFolderNames(const std::string& folder) {
    HV_TRY_ASSIGN(const std::vector<fs::FolderEntry> entries, fs::listFolder(folder));
    std::vector<std::string> names;
    for (const fs::FolderEntry& entry : entries) {
        if (entry.kind == fs::EntryKind::folder) names.push_back(entry.name);
    }
    return names;
}

Result<std::string> otherDatPath(std::string_view folder, std::size_t capacity) {
    std::string path = text::cat(folder, "/other.dat");
    if (path.size() > capacity) return fs::pathTooLong(path);
    return path;
}

}  // namespace halvren::classic
