/*
 * Reads a package's header and directory once at open, then answers lookups from memory and reads
 * entry bytes from the file on demand. The entries' names are views into `directory`, so that
 * buffer must not be resized while entries are in use. The index yields positions in `entries`,
 * which must therefore keep directory order. Each entry's range is checked against the file size
 * at open.
 */
#include "data/archive/package_archive.h"

#include <cstdint>
#include <cstring>

#include "base/memory_boundary.h"
#include "data/little_endian.h"

namespace halvren::data {

namespace {

constexpr char magic[4] = {'H', 'V', 'P', '1'};

// The header holds the magic, the entry count and the directory size, four bytes each. The
// directory follows directly, each entry being a 2-byte name length, the name, offset, size and
// tail.
Status readPackageDirectory(PackageArchive& package) {
    const std::uint64_t fileSize = package.file.size();
    unsigned char header[PackageArchive::headerSize];
    if (fileSize < sizeof header) return Error::BadPackage;
    if (!package.file.readExactAt(0, header, sizeof header)) return Error::BadPackage;
    if (std::memcmp(header, magic, sizeof magic) != 0) return Error::BadPackage;
    const std::uint32_t count = readU32(header + 4);
    const std::uint32_t directorySize = readU32(header + 8);
    // Bounds before allocating, so a lying header cannot ask for gigabytes.
    if (directorySize > fileSize - PackageArchive::headerSize) return Error::BadPackage;
    // Multiplied in 64 bits so that a large count cannot wrap. A directory of 100 bytes can claim
    // at most two entries, which also bounds the allocation of `entries`.
    if (std::uint64_t{count} * PackageArchive::entryFixedSize > directorySize) return Error::BadPackage;
    package.directory.resize(directorySize);
    package.entries.resize(count);
    if (directorySize != 0) {
        Status read = package.file.readExactAt(PackageArchive::headerSize, package.directory.data(), directorySize);
        // A file that ends inside its directory is a damaged package; other read errors keep their
        // own code.
        if (!read) return read.error() == Error::Truncated ? Error::BadPackage : read.error();
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(package.directory.data());
    std::size_t pos = 0;
    std::vector<std::string_view> names;
    names.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        // `pos` never passes directorySize, so these unsigned subtractions cannot wrap.
        if (directorySize - pos < 2) return Error::BadPackage;
        const std::size_t nameLength = readU16(bytes + pos);
        // The 48 bytes are offset, size and tail (8 + 8 + 32); with the 2-byte length they make up
        // entryFixedSize.
        if (directorySize - pos - 2 < nameLength + 48) return Error::BadPackage;
        PackageArchiveEntry& entry = package.entries[k];
        entry.name = std::string_view(package.directory.data() + pos + 2, nameLength);
        const unsigned char* rest = bytes + pos + 2 + nameLength;
        entry.offset = readU64(rest);
        entry.size = readU64(rest + 8);
        std::memcpy(entry.tail.data(), rest + 16, entry.tail.size());
        // Written so that offset + size cannot wrap.
        if (entry.size > fileSize || entry.offset > fileSize - entry.size) return Error::BadPackage;
        names.push_back(entry.name);
        pos += PackageArchive::entryFixedSize + nameLength;
    }
    package.index.build(names);
    return {};
}

}  // namespace

// The pointer leads into `entries` and is valid only until the package is closed or assigned to.
const PackageArchiveEntry* PackageArchive::findEntry(std::string_view name) const {
    auto found = index.find(name);
    return found ? &entries[*found] : nullptr;
}

const PackageArchiveEntry* PackageArchive::findEntry(std::string_view name, std::uint64_t hash) const {
    auto found = index.find(name, hash);
    return found ? &entries[*found] : nullptr;
}

// Scans because the index ignores case and keeps only the first of several matches: with
// "HALVREN.MOD" ahead of "halvren.mod", only this finds the second.
const PackageArchiveEntry* PackageArchive::findEntryExact(std::string_view name) const {
    for (const PackageArchiveEntry& entry : entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

Result<PackageArchive> openPackageArchive(const std::string& folder, std::string_view path) {
    // An archive open is a memory boundary; a half-read package closes with
    // its file as it goes out of scope.
    return withMemoryBoundary([&]() -> Result<PackageArchive> {
        PackageArchive package;
        HV_TRY_ASSIGN(package.file, fs::ReadFile::open(fs::join(folder, path)));
        HV_TRY(readPackageDirectory(package));
        return package;
    });
}

Result<std::string> readPackageEntry(const PackageArchive& package, const PackageArchiveEntry& entry) {
    std::string bytes;
    if (entry.size == 0) return bytes;
    // Comes before the cast and the resize, which would otherwise throw length_error rather than
    // run out of memory.
    if (entry.size > bytes.max_size()) return Error::OutOfMemory;
    // An entry read is a memory boundary: the entry's size is the program's
    // largest single allocation.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        bytes.resize(static_cast<std::size_t>(entry.size));
        return {};
    }));
    Status read = package.file.readExactAt(entry.offset, bytes.data(), bytes.size());
    if (!read) return read.error() == Error::Truncated ? Error::BadPackage : read.error();
    return bytes;
}

// The entries go before the directory that their names point into.
void closePackageArchive(PackageArchive& package) {
    package.index.clear();
    package.entries.clear();
    package.entries.shrink_to_fit();
    package.directory.clear();
    package.directory.shrink_to_fit();
    package.file.close();
}

}  // namespace halvren::data
