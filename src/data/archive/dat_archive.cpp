#include "data/archive/dat_archive.h"

#include <new>

#include "data/little_endian.h"
#include "data/archive/safe_path.h"

namespace halvren::data {

namespace {

Result<fs::ReadFile> openUnder(const std::string& folder, std::string_view relativePath) {
    auto file = fs::ReadFile::open(fs::join(folder, relativePath));
    if (file || file.error() != Error::FileNotFound) return file;
    HV_TRY_ASSIGN(std::string resolved, fs::resolvePathNoCase(folder, relativePath));
    return fs::ReadFile::open(fs::join(folder, resolved));
}

Status readDirectory(DatArchive& archive) {
    const std::uint64_t fileSize = archive.file.size();
    unsigned char header[DatArchive::headerSize];
    if (fileSize < sizeof header) return Error::Truncated;
    HV_TRY(archive.file.readExactAt(0, header, sizeof header));
    const std::uint32_t count = readU32(header);
    const std::uint64_t directorySize = DatArchive::headerSize + DatArchive::recordSize * std::uint64_t{count};
    if (directorySize > fileSize) return Error::Truncated;
    try {
        archive.directory.resize(static_cast<std::size_t>(directorySize));
        archive.entries.resize(count);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    HV_TRY(archive.file.readExactAt(0, archive.directory.data(), archive.directory.size()));
    const auto* bytes = reinterpret_cast<const unsigned char*>(archive.directory.data());
    // The file may have changed between the two reads.
    if (readU32(bytes) > count) return Error::Truncated;

    std::vector<std::string_view> names;
    names.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        const unsigned char* record = bytes + DatArchive::headerSize + DatArchive::recordSize * std::size_t{k};
        DatEntry& entry = archive.entries[k];
        entry.offset = readU32(record);
        entry.size = readU32(record + 4);
        entry.extra = readU64(record + 8);
        const char* name = reinterpret_cast<const char*>(record + 16);
        std::size_t length = 0;
        while (length < DatArchive::nameSize && name[length] != '\0') ++length;
        entry.name = std::string_view(name, length);
        if (entry.size != 0 && std::uint64_t{entry.offset} + entry.size > fileSize) return Error::EntryOutOfBounds;
        names.push_back(entry.name);
    }
    try {
        archive.index.build(names);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return {};
}

}  // namespace

const DatEntry* DatArchive::findEntry(std::string_view name) const {
    auto found = index.find(name);
    return found ? &entries[*found] : nullptr;
}

Result<DatArchive> openDatArchive(const std::string& folder, std::string_view relativePath) {
    if (!isSafeRelativePath(relativePath)) return Error::BadPathName;
    DatArchive archive;
    HV_TRY_ASSIGN(archive.file, openUnder(folder, relativePath));
    if (Status read = readDirectory(archive); !read) {
        closeDatArchive(archive);
        return read.error();
    }
    return archive;
}

Result<std::string> readArchiveEntry(const DatArchive& archive, const DatEntry& entry) {
    std::string bytes;
    if (entry.size == 0) return bytes;
    try {
        bytes.resize(entry.size);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    HV_TRY(archive.file.readExactAt(entry.offset, bytes.data(), bytes.size()));
    return bytes;
}

void closeDatArchive(DatArchive& archive) {
    archive.index.clear();
    archive.entries.clear();
    archive.entries.shrink_to_fit();
    archive.directory.clear();
    archive.directory.shrink_to_fit();
    archive.file.close();
}

}  // namespace halvren::data
