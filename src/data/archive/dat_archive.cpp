/*
 * Reads .dat archives: a 32-byte header with the record count, then 128-byte records that give
 * each entry's place in the file. openDatArchive keeps the whole directory in memory and builds a
 * name index over it, after which findEntry and readArchiveEntry serve lookups and reads from the
 * open file. scanDatArchive makes the same checks but passes the records through one small buffer.
 * Entry names are views, not copies, so they last only as long as the bytes they were read from.
 */
#include "data/archive/dat_archive.h"

#include <algorithm>

#include "base/memory_boundary.h"
#include "data/little_endian.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

// The exact spelling is tried first, and the case-insensitive search runs only when that file is
// missing. Other errors are returned as they are, so a file that exists but cannot be opened is
// not replaced by one of another spelling.
Result<fs::ReadFile> openUnder(const std::string& folder, std::string_view relativePath) {
    auto file = fs::ReadFile::open(fs::join(folder, relativePath));
    if (file || file.error() != Error::FileNotFound) return file;
    HV_TRY_ASSIGN(std::string resolved, fs::resolvePathNoCase(folder, relativePath));
    return fs::ReadFile::open(fs::join(folder, resolved));
}

// Records are read in chunks of this many, each checked before the next is
// read, so that a count the file cannot back or a record that lies fails
// before the whole directory is in memory.
constexpr std::uint32_t recordsPerChunk = 512;

struct DirectoryHeader {
    std::uint32_t count = 0;
    std::uint64_t size = 0;  // header plus records
};

Result<DirectoryHeader> readHeader(const fs::ReadFile& file) {
    unsigned char header[DatArchive::headerSize];
    if (file.size() < sizeof header) return Error::Truncated;
    HV_TRY(file.readExactAt(0, header, sizeof header));
    DirectoryHeader read;
    read.count = readU32(header);
    // Computed in 64 bits, as a 32-bit count times 128 can pass the 32-bit range. A count of 3
    // needs 32 + 3 * 128 = 416 bytes, and a shorter file is refused before any record is read.
    read.size = DatArchive::headerSize + DatArchive::recordSize * std::uint64_t{read.count};
    if (read.size > file.size()) return Error::Truncated;
    return read;
}

// Record layout: offset at byte 0, size at 4, extra at 8 and the name at 16, filling the remaining
// 112 bytes. A name ends at its first NUL or, without one, at the full 112 bytes. The entry's name
// points into `record`.
DatEntry entryOfRecord(const unsigned char* record) {
    DatEntry entry;
    entry.offset = readU32(record);
    entry.size = readU32(record + 4);
    entry.extra = readU64(record + 8);
    const char* name = reinterpret_cast<const char*>(record + 16);
    std::size_t length = 0;
    while (length < DatArchive::nameSize && name[length] != '\0') ++length;
    entry.name = std::string_view(name, length);
    return entry;
}

bool inBounds(const DatEntry& entry, std::uint64_t fileSize) {
    // Widened before the addition, since an offset of 0xFFFFFFF0 and a size of 0x20 would wrap to
    // 0x10 in 32 bits and pass. An empty entry reads nothing, so its offset is not checked.
    return entry.size == 0 || std::uint64_t{entry.offset} + entry.size <= fileSize;
}

Status readDirectory(DatArchive& archive) {
    const std::uint64_t fileSize = archive.file.size();
    HV_TRY_ASSIGN(DirectoryHeader header, readHeader(archive.file));
    // The header is kept in front of the records so that a position in `directory` is also the
    // position in the file.
    archive.directory.resize(DatArchive::headerSize);
    HV_TRY(archive.file.readExactAt(0, archive.directory.data(), DatArchive::headerSize));
    // The file may have changed between the two reads.
    if (readU32(reinterpret_cast<const unsigned char*>(archive.directory.data())) > header.count) {
        return Error::Truncated;
    }
    for (std::uint32_t first = 0; first < header.count; first += recordsPerChunk) {
        const std::uint32_t n = std::min(recordsPerChunk, header.count - first);
        // Serves both as the file offset to read from and as the place in the buffer to read to.
        const std::size_t at = archive.directory.size();
        archive.directory.resize(at + DatArchive::recordSize * std::size_t{n});
        HV_TRY(archive.file.readExactAt(at, archive.directory.data() + at, DatArchive::recordSize * std::size_t{n}));
        for (std::uint32_t k = 0; k < n; ++k) {
            const auto* record =
                reinterpret_cast<const unsigned char*>(archive.directory.data()) + at + DatArchive::recordSize * k;
            DatEntry entry = entryOfRecord(record);
            if (!inBounds(entry, fileSize)) return Error::EntryOutOfBounds;
            // The next resize may move the bytes under this name; until the names are set again
            // below, only its length may be used.
            archive.entries.push_back(entry);
        }
    }
    // The names point into the directory bytes, which moved as they grew.
    std::vector<std::string_view> names;
    names.reserve(archive.entries.size());
    for (std::size_t k = 0; k < archive.entries.size(); ++k) {
        // Record k's name starts at 32 + 128 * k + 16, which is byte 304 for k = 2.
        const char* name = archive.directory.data() + DatArchive::headerSize + DatArchive::recordSize * k + 16;
        archive.entries[k].name = std::string_view(name, archive.entries[k].name.size());
        names.push_back(archive.entries[k].name);
    }
    // Built last, once the directory has its final place. The names are passed in entry order, so
    // a position the index finds is a position in `entries`.
    archive.index.build(names);
    return {};
}

}  // namespace

const DatEntry* DatArchive::findEntry(std::string_view name) const {
    auto found = index.find(name);
    return found ? &entries[*found] : nullptr;
}

const DatEntry* DatArchive::findEntry(std::string_view name, std::uint64_t hash) const {
    auto found = index.find(name, hash);
    return found ? &entries[*found] : nullptr;
}

Result<DatArchive> openDatArchive(const std::string& folder, std::string_view relativePath) {
    if (!isSafeRelativePath(relativePath)) return Error::BadPathName;
    // An archive open is a memory boundary; a half-read archive closes with
    // its file as it goes out of scope.
    return withMemoryBoundary([&]() -> Result<DatArchive> {
        DatArchive archive;
        HV_TRY_ASSIGN(archive.file, openUnder(folder, relativePath));
        HV_TRY(readDirectory(archive));
        // Moving the archive hands over the vector's storage without copying it, so the names
        // still point at the right bytes.
        return archive;
    });
}

// Entries are checked one by one as they are read, so `visit` may have seen some of them before an
// error is returned.
Status scanDatArchive(const std::string& folder, std::string_view relativePath,
                      const std::function<void(const DatEntry&)>& visit) {
    if (!isSafeRelativePath(relativePath)) return Error::BadPathName;
    HV_TRY_ASSIGN(fs::ReadFile file, openUnder(folder, relativePath));
    HV_TRY_ASSIGN(DirectoryHeader header, readHeader(file));
    // One buffer of 512 * 128 = 65536 bytes serves all chunks; each read overwrites the names
    // shown before.
    std::vector<unsigned char> chunk(DatArchive::recordSize * recordsPerChunk);
    for (std::uint32_t first = 0; first < header.count; first += recordsPerChunk) {
        const std::uint32_t n = std::min(recordsPerChunk, header.count - first);
        HV_TRY(file.readExactAt(DatArchive::headerSize + DatArchive::recordSize * std::uint64_t{first}, chunk.data(),
                                DatArchive::recordSize * std::size_t{n}));
        for (std::uint32_t k = 0; k < n; ++k) {
            DatEntry entry = entryOfRecord(chunk.data() + DatArchive::recordSize * k);
            if (!inBounds(entry, file.size())) return Error::EntryOutOfBounds;
            visit(entry);
        }
    }
    return {};
}

Result<std::string> readArchiveEntry(const DatArchive& archive, const DatEntry& entry) {
    std::string bytes;
    // Must come before the read, as inBounds lets an empty entry carry an offset outside the file.
    if (entry.size == 0) return bytes;
    // An entry read is a memory boundary: the entry's size is the program's
    // largest single allocation.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        bytes.resize(entry.size);
        return {};
    }));
    HV_TRY(archive.file.readExactAt(entry.offset, bytes.data(), bytes.size()));
    return bytes;
}

// Leaves an empty archive in which lookups must not be expected to succeed; entry pointers handed
// out earlier are dead.
void closeDatArchive(DatArchive& archive) {
    archive.index.clear();
    archive.entries.clear();
    // clear() alone keeps the capacity, so the memory is asked back separately.
    archive.entries.shrink_to_fit();
    archive.directory.clear();
    archive.directory.shrink_to_fit();
    archive.file.close();
}

}  // namespace halvren::data
