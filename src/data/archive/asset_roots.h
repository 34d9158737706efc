#pragma once

// The asset roots, looked up in order: project folders, packages and Vardun's archives.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "data/archive/dat_archive.h"
#include "data/archive/package_archive.h"

namespace halvren::data {

// One archive of an archives root's cache; a failed open is remembered so
// that it is reported once.
struct CachedArchive {
    std::string path;
    std::unique_ptr<DatArchive> archive;  // null when the open failed
    bool opened = false;
};

// Vardun's `dat` folder and the archives opened under it.
struct ArchivesRoot {
    std::string datFolder;
    std::vector<CachedArchive> cache;
    // The cache record last found for a mount table's own archive text, known
    // by its address, so that a run of lookups in one archive skips the scan.
    const char* lastFixedPath = nullptr;
    std::size_t lastFixedRecord = 0;
};

// A project's `src/assets` folder; the caller keeps it.
struct FolderRoot {
    std::string folder;
};

// An open package; the caller keeps it open for the root's life.
struct PackageRoot {
    const PackageArchive* package = nullptr;
};

using AssetRoot = std::variant<ArchivesRoot, FolderRoot, PackageRoot>;

// Where logical paths are looked for, first root first.
struct AssetRoots {
    std::vector<AssetRoot> roots;
};

enum class AssetLocationKind : std::uint8_t { archive, folder, package };

struct AssetLocation {
    AssetLocationKind kind = AssetLocationKind::archive;
    const DatArchive* archive = nullptr;
    const DatEntry* datEntry = nullptr;
    const FolderRoot* folder = nullptr;
    std::string resolvedPath;  // under the folder, at most 256 bytes
    const PackageArchive* package = nullptr;
    const PackageArchiveEntry* packageEntry = nullptr;
};

// The archive cached under `relativePath` (ASCII case-insensitive), opened on
// first request. Null with no error for an archive that failed before; the
// error of the open itself is returned once, to its first caller.
Result<const DatArchive*> openArchiveCached(ArchivesRoot& root, std::string_view relativePath);

// The first root that holds the logical path; never reports an error.
std::optional<AssetLocation> findAsset(AssetRoots& roots, std::string_view logicalPath);

// The stored size of a found asset (a loose file's size on disk); none when
// the file cannot be asked.
std::optional<std::uint64_t> assetSize(const AssetLocation& location);

// The asset's bytes; NotFound when no root holds it, FileTooBig when its size
// reaches `limit` (checked before anything is read), else the read's error.
constexpr std::uint64_t noAssetLimit = ~std::uint64_t{0};
Result<std::string> readAsset(AssetRoots& roots, std::string_view logicalPath, std::uint64_t limit = noAssetLimit);

// Closes every archive the archives roots opened and empties the list.
void closeAssetRoots(AssetRoots& roots);

// "<folder>/mods".
std::string writeModsFolder(std::string_view folder);

}  // namespace halvren::data
