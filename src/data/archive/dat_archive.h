#pragma once

// Vardun's .dat archives: the directory and the entries read from it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fs.h"
#include "base/result.h"
#include "data/archive/name_index.h"

namespace halvren::data {

// One record of a .dat directory; `name` points into the archive's
// directory bytes.
struct DatEntry {
    std::uint64_t extra = 0;
    std::string_view name;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// An open .dat archive. Move-only: the entries refer into `directory`.
struct DatArchive {
    static constexpr std::size_t headerSize = 32;
    static constexpr std::size_t recordSize = 128;
    static constexpr std::size_t nameSize = 112;

    fs::ReadFile file;
    std::vector<char> directory;
    std::vector<DatEntry> entries;
    NoCaseIndex index;

    DatArchive() = default;
    DatArchive(DatArchive&&) noexcept = default;
    DatArchive& operator=(DatArchive&&) noexcept = default;
    DatArchive(const DatArchive&) = delete;
    DatArchive& operator=(const DatArchive&) = delete;

    // The first entry, in directory order, whose name equals `name` ASCII
    // case-insensitively; null when none.
    const DatEntry* findEntry(std::string_view name) const;
    // The same with hashNoCase(name) computed by the caller.
    const DatEntry* findEntry(std::string_view name, std::uint64_t hash) const;
};

// Opens `relativePath` under the folder (Vardun's `dat` folder), retrying a
// missing path case-insensitively. A path that would leave the folder gives
// BadPathName. Errors: FileNotFound, NameTooLong, Truncated,
// EntryOutOfBounds, OutOfMemory and the file system's own.
Result<DatArchive> openDatArchive(const std::string& folder, std::string_view relativePath);

// Checks the archive as openDatArchive does and shows each entry to `visit`
// in directory order, holding only a few records at a time; the entries' names
// live only for the call. Same errors as openDatArchive.
Status scanDatArchive(const std::string& folder, std::string_view relativePath,
                      const std::function<void(const DatEntry&)>& visit);

// The entry's bytes (empty for size 0); Truncated when the file ends early.
Result<std::string> readArchiveEntry(const DatArchive& archive, const DatEntry& entry);

void closeDatArchive(DatArchive& archive);

}  // namespace halvren::data
