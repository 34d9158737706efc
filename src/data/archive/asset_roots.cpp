/*
 * Finds a logical path in an ordered list of roots and reads its bytes. findAsset asks one finder
 * per root kind and stops at the first hit; the AssetLocation it fills tells assetSize and
 * readAsset where the bytes lie. Archives are opened on first need and kept in the root's cache,
 * failed ones included, so a lookup can change the roots even though it reads no asset. A location
 * holds pointers into the roots, their archives and packages, so it must not be used after
 * closeAssetRoots or after the root list changes.
 */
#include "data/archive/asset_roots.h"

#include <cstring>

#include "base/fs.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/mount_tables.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

// Lower case already, as findInPackage copies it in front of the folded path and hashes the whole
// as lowered text.
constexpr std::string_view packageAssetsPrefix = "src/assets/";
constexpr std::size_t packageNameLimit = 272;
constexpr std::size_t folderPathLimit = 256;

// Longer logical paths skip the archive and package roots.
constexpr std::size_t loweredLimit = 512;

// Each finder fills `location` (built once by findAsset, so that no location
// is moved on the way out) and says whether the root holds the path.
bool findInArchives(ArchivesRoot& root, std::string_view logicalPath, std::optional<AssetLocation>& location) {
    // The mapped views may point into these buffers, so both live until the lookup is done.
    MappedBuffers buffers;
    auto mapped = mapLogicalPathFolding(logicalPath, buffers);
    if (!mapped) return false;
    const DatArchive* archive = nullptr;
    // Comparing addresses is enough here: a fixed archive path is the mount table's own text,
    // which stays in place for the whole run. Equal text at another address merely costs the scan
    // below.
    if (mapped->fixedArchive && mapped->archivePath.data() == root.lastFixedPath) {
        const CachedArchive& cached = root.cache[root.lastFixedRecord];
        archive = cached.opened ? cached.archive.get() : nullptr;
    } else {
        // The first failed open arrives here as an error and later ones as a null archive; both
        // mean that this root does not hold the path, and findAsset goes on to the next root.
        auto opened = openArchiveCached(root, mapped->archivePath);
        if (!opened) return false;
        archive = opened.value();
        // A level's archive path lies in the local buffers, where a later call may put other text
        // at the same address, so it must not be remembered by address.
        if (mapped->fixedArchive) {
            for (std::size_t i = 0; i < root.cache.size(); ++i) {
                if (equalsNoCaseWide(root.cache[i].path, mapped->archivePath)) {
                    root.lastFixedPath = mapped->archivePath.data();
                    // An index, not a pointer to the record, because the cache vector moves its
                    // records as it grows.
                    root.lastFixedRecord = i;
                    break;
                }
            }
        }
    }
    if (archive == nullptr) return false;
    // The entry name is folded already: the mount tables' own texts are lower case.
    const DatEntry* entry = archive->findEntry(mapped->entryName, hashLowered(mapped->entryName));
    if (!entry) return false;
    location.emplace();
    location->kind = AssetLocationKind::archive;
    location->archive = archive;
    location->datEntry = entry;
    return true;
}

bool findInFolder(const FolderRoot& root, std::string_view logicalPath, std::optional<AssetLocation>& location) {
    // Checked before the path reaches the file system, so that a lookup cannot leave the root's
    // folder.
    if (!isSafeRelativePath(logicalPath)) return false;
    auto resolved = fs::resolvePathNoCase(root.folder, logicalPath);
    // A failed resolve counts as not found, whatever its error, and lets the next root be tried.
    if (!resolved || resolved->empty() || resolved->size() > folderPathLimit) return false;
    location.emplace();
    location->kind = AssetLocationKind::folder;
    location->folder = &root;
    location->resolvedPath = std::move(*resolved);
    return true;
}

bool findInPackage(const PackageRoot& root, std::string_view logicalPath, std::optional<AssetLocation>& location) {
    if (!root.package) return false;
    // The prefix takes 11 of the 272 bytes, which leaves 261 for the logical path; the buffer
    // below cannot overflow after this test.
    if (packageAssetsPrefix.size() + logicalPath.size() > packageNameLimit) return false;
    char buffer[packageNameLimit];
    std::memcpy(buffer, packageAssetsPrefix.data(), packageAssetsPrefix.size());
    // Folds straight into the buffer behind the prefix: "Textures/A.dds" is looked up as
    // "src/assets/textures/a.dds".
    if (!foldLowerAscii(logicalPath, buffer + packageAssetsPrefix.size())) return false;
    const std::string_view name(buffer, packageAssetsPrefix.size() + logicalPath.size());
    const PackageArchiveEntry* entry = root.package->findEntry(name, hashLowered(name));
    if (!entry) return false;
    location.emplace();
    location->kind = AssetLocationKind::package;
    location->package = root.package;
    location->packageEntry = entry;
    return true;
}

}  // namespace

// The returned pointer stays good while the cache grows, since each record owns its archive
// through a unique_ptr and only the records move. It ends when closeAssetRoots clears the cache.
Result<const DatArchive*> openArchiveCached(ArchivesRoot& root, std::string_view relativePath) {
    for (const CachedArchive& cached : root.cache) {
        if (equalsNoCaseWide(cached.path, relativePath)) {
            return cached.opened ? cached.archive.get() : nullptr;
        }
    }
    // An archive open is a memory boundary. Out of memory leaves the cache as
    // it was, and an archive opened but not recorded closes with its file.
    return withMemoryBoundary([&]() -> Result<const DatArchive*> {
        auto opened = openDatArchive(root.datFolder, relativePath);
        // Running out of memory says nothing about the archive, so it is not recorded and a later
        // call tries the open again.
        if (!opened && opened.error() == Error::OutOfMemory) return Error::OutOfMemory;
        CachedArchive record;
        record.path = std::string(relativePath);
        record.opened = opened.ok();
        if (opened) record.archive = std::make_unique<DatArchive>(std::move(opened).value());
        root.cache.push_back(std::move(record));
        // The failure is in the cache by now, so the next call for this path gets null instead of
        // this error.
        if (!root.cache.back().opened) return opened.error();
        return static_cast<const DatArchive*>(root.cache.back().archive.get());
    });
}

std::optional<AssetLocation> findAsset(AssetRoots& roots, std::string_view logicalPath) {
    std::optional<AssetLocation> location;
    // A path this long cannot fit an archive's or a package's entry name.
    const bool foldable = logicalPath.size() <= loweredLimit;
    // The archive and package finders fold the path as they copy it and give
    // up on a NUL byte, as the folder finder does.
    if (!foldable && logicalPath.find('\0') != std::string_view::npos) return location;
    for (AssetRoot& root : roots.roots) {
        if (auto* archives = std::get_if<ArchivesRoot>(&root)) {
            if (foldable && findInArchives(*archives, logicalPath, location)) return location;
        } else if (auto* folder = std::get_if<FolderRoot>(&root)) {
            if (findInFolder(*folder, logicalPath, location)) return location;
        } else if (auto* package = std::get_if<PackageRoot>(&root)) {
            if (foldable && findInPackage(*package, logicalPath, location)) return location;
        }
    }
    return location;
}

std::optional<std::uint64_t> assetSize(const AssetLocation& location) {
    switch (location.kind) {
        case AssetLocationKind::archive:
            return location.datEntry->size;
        case AssetLocationKind::folder: {
            Result<std::uint64_t> size = fs::fileSize(fs::join(location.folder->folder, location.resolvedPath));
            if (!size) return std::nullopt;
            return *size;
        }
        case AssetLocationKind::package:
            return location.packageEntry->size;
    }
    return std::nullopt;
}

Result<std::string> readAsset(AssetRoots& roots, std::string_view logicalPath, std::uint64_t limit) {
    auto location = findAsset(roots, logicalPath);
    if (!location) return Error::NotFound;
    if (limit != noAssetLimit) {
        std::optional<std::uint64_t> size = assetSize(*location);
        // The limit itself is already too big: with a limit of 1000, 999 bytes pass and 1000 do
        // not. An unknown size is let through, and the folder read below gets the limit as well.
        if (size && *size >= limit) return Error::FileTooBig;
    }
    switch (location->kind) {
        case AssetLocationKind::archive:
            return readArchiveEntry(*location->archive, *location->datEntry);
        case AssetLocationKind::folder:
            return fs::readFile(fs::join(location->folder->folder, location->resolvedPath),
                                limit == noAssetLimit ? fs::noLimit : static_cast<std::size_t>(limit));
        case AssetLocationKind::package:
            return readPackageEntry(*location->package, *location->packageEntry);
    }
    return Error::Unexpected;
}

// Only the archives are closed here, as the packages and project folders belong to the caller.
// Pointers got from openArchiveCached or findAsset are dead afterwards.
void closeAssetRoots(AssetRoots& roots) {
    for (AssetRoot& root : roots.roots) {
        if (auto* archives = std::get_if<ArchivesRoot>(&root)) {
            for (CachedArchive& cached : archives->cache) {
                // A record of a failed open has no archive to close.
                if (cached.archive) closeDatArchive(*cached.archive);
            }
            archives->cache.clear();
            // The remembered index means nothing once the cache is empty.
            archives->lastFixedPath = nullptr;
        }
    }
    roots.roots.clear();
}

std::string writeModsFolder(std::string_view folder) { return fs::join(folder, "mods"); }

}  // namespace halvren::data
