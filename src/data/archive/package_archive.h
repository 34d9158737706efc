#pragma once

// .hvp package archives: the HVP1 header, the directory and its entries.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/result.h"
#include "data/archive/name_index.h"

namespace halvren::data {

// One entry of a .hvp directory; `name` points into the package's directory.
struct PackageArchiveEntry {
    std::string_view name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::array<unsigned char, 32> tail{};
};

// An open .hvp package. Move-only: the entries refer into `directory`.
struct PackageArchive {
    static constexpr std::size_t headerSize = 12;
    static constexpr std::size_t entryFixedSize = 50;  // besides the name
    static constexpr std::string_view manifestName = "halvren.mod";

    fs::ReadFile file;
    std::vector<char> directory;
    std::vector<PackageArchiveEntry> entries;
    NoCaseIndex index;

    PackageArchive() = default;
    PackageArchive(PackageArchive&&) noexcept = default;
    PackageArchive& operator=(PackageArchive&&) noexcept = default;
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    // The first entry, in directory order, whose whole name equals `name`
    // ASCII case-insensitively; null when none.
    const PackageArchiveEntry* findEntry(std::string_view name) const;
    // The same with hashNoCase(name) computed by the caller.
    const PackageArchiveEntry* findEntry(std::string_view name, std::uint64_t hash) const;
    // The first entry whose name is exactly `name` (the manifest lookup).
    const PackageArchiveEntry* findEntryExact(std::string_view name) const;
};

// Opens the package at `path` under the folder ("" for a path as it is).
// Errors: BadPackage for a damaged file, OutOfMemory, the file system's own.
Result<PackageArchive> openPackageArchive(const std::string& folder, std::string_view path);

// The entry's bytes (empty for size 0); BadPackage when the file ends early.
Result<std::string> readPackageEntry(const PackageArchive& package, const PackageArchiveEntry& entry);

void closePackageArchive(PackageArchive& package);

}  // namespace halvren::data
