#include "data/archive/asset_roots.h"

#include <new>

#include "base/fs.h"
#include "base/text.h"
#include "data/archive/mount_tables.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

constexpr std::string_view packageAssetsPrefix = "src/assets/";
constexpr std::size_t packageNameLimit = 272;
constexpr std::size_t folderPathLimit = 256;

std::optional<AssetLocation> findInArchives(ArchivesRoot& root, std::string_view logicalPath) {
    auto mapped = mapLogicalPath(logicalPath);
    if (!mapped) return std::nullopt;
    auto archive = openArchiveCached(root, mapped->archivePath);
    if (!archive || *archive == nullptr) return std::nullopt;
    const DatEntry* entry = (*archive)->findEntry(mapped->entryName);
    if (!entry) return std::nullopt;
    AssetLocation location;
    location.kind = AssetLocationKind::archive;
    location.archive = *archive;
    location.datEntry = entry;
    return location;
}

std::optional<AssetLocation> findInFolder(const FolderRoot& root, std::string_view logicalPath) {
    if (!isSafeRelativePath(logicalPath)) return std::nullopt;
    auto resolved = fs::resolvePathNoCase(root.folder, logicalPath);
    if (!resolved || resolved->empty() || resolved->size() > folderPathLimit) return std::nullopt;
    AssetLocation location;
    location.kind = AssetLocationKind::folder;
    location.folder = &root;
    location.resolvedPath = std::move(*resolved);
    return location;
}

std::optional<AssetLocation> findInPackage(const PackageRoot& root, std::string_view logicalPath) {
    if (!root.package) return std::nullopt;
    std::string name = text::cat(packageAssetsPrefix, logicalPath);
    if (name.size() > packageNameLimit) return std::nullopt;
    const PackageArchiveEntry* entry = root.package->findEntry(name);
    if (!entry) return std::nullopt;
    AssetLocation location;
    location.kind = AssetLocationKind::package;
    location.package = root.package;
    location.packageEntry = entry;
    return location;
}

}  // namespace

Result<const DatArchive*> openArchiveCached(ArchivesRoot& root, std::string_view relativePath) {
    for (const CachedArchive& cached : root.cache) {
        if (text::equalsNoCase(cached.path, relativePath)) {
            return cached.opened ? cached.archive.get() : nullptr;
        }
    }
    auto opened = openDatArchive(root.datFolder, relativePath);
    try {
        CachedArchive record;
        record.path = std::string(relativePath);
        record.opened = opened.ok();
        if (opened) record.archive = std::make_unique<DatArchive>(std::move(opened).value());
        root.cache.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        if (opened) closeDatArchive(opened.value());
        return Error::OutOfMemory;
    }
    if (!root.cache.back().opened) return opened.error();
    return static_cast<const DatArchive*>(root.cache.back().archive.get());
}

std::optional<AssetLocation> findAsset(AssetRoots& roots, std::string_view logicalPath) {
    if (logicalPath.find('\0') != std::string_view::npos) return std::nullopt;
    for (AssetRoot& root : roots.roots) {
        std::optional<AssetLocation> found;
        if (auto* archives = std::get_if<ArchivesRoot>(&root)) found = findInArchives(*archives, logicalPath);
        else if (auto* folder = std::get_if<FolderRoot>(&root)) found = findInFolder(*folder, logicalPath);
        else if (auto* package = std::get_if<PackageRoot>(&root)) found = findInPackage(*package, logicalPath);
        if (found) return found;
    }
    return std::nullopt;
}

Result<std::string> readAsset(AssetRoots& roots, std::string_view logicalPath) {
    auto location = findAsset(roots, logicalPath);
    if (!location) return Error::NotFound;
    switch (location->kind) {
        case AssetLocationKind::archive:
            return readArchiveEntry(*location->archive, *location->datEntry);
        case AssetLocationKind::folder:
            return fs::readFile(fs::join(location->folder->folder, location->resolvedPath));
        case AssetLocationKind::package:
            return readPackageEntry(*location->package, *location->packageEntry);
    }
    return Error::Unexpected;
}

void closeAssetRoots(AssetRoots& roots) {
    for (AssetRoot& root : roots.roots) {
        if (auto* archives = std::get_if<ArchivesRoot>(&root)) {
            for (CachedArchive& cached : archives->cache) {
                if (cached.archive) closeDatArchive(*cached.archive);
            }
            archives->cache.clear();
        }
    }
    roots.roots.clear();
}

std::string writeModsFolder(std::string_view folder) { return fs::join(folder, "mods"); }

}  // namespace halvren::data
