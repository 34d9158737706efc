/*
 * Fetches manifest text from either a package archive or a plain folder, chosen by the path's
 * ending alone. Each failure becomes an empty string, so callers cannot tell a missing manifest
 * from an empty one.
 */
#include "data/mods/manifest_text.h"

#include "base/fs.h"
#include "base/text.h"
#include "data/archive/package_archive.h"

namespace halvren::data {

std::string readPackageManifestText(std::string_view startPath) {
    if (startPath.empty()) return {};
    const std::string path(startPath);
    if (text::endsWithNoCase(path, ".hvp")) {
        auto package = data::openPackageArchive("", path);
        if (!package) return {};
        const data::PackageArchiveEntry* entry = package->findEntryExact(data::PackageArchive::manifestName);
        // The size is tested before the read, so an oversized entry is not loaded.
        if (!entry || entry->size >= manifestSizeLimit) return {};
        auto text = data::readPackageEntry(*package, *entry);
        return text ? std::move(*text) : std::string();
    }
    auto text = fs::readFile(fs::join(path, "halvren.mod"), manifestSizeLimit);
    return text ? std::move(*text) : std::string();
}

}  // namespace halvren::data
