/*
 * Assembles .hvp packages from directory entries and data. The package builder works out sizes and
 * offsets, while the raw builder writes what it is given, consistent or not.
 */
#include "support/hvp_writer.h"

#include "support/byte_writer.h"

namespace halvren::testing {

std::string buildHvpEntry(const HvpRecord& record) {
    std::string out;
    // The length field has 16 bits, so a name must stay within 65535 bytes to match it.
    putU16(out, static_cast<std::uint16_t>(record.name.size()));
    out += record.name;
    putU64(out, record.offset);
    putU64(out, record.size);
    out.append(32, '\0');
    return out;
}

std::string buildHvpRaw(std::uint32_t count, const std::string& directory, const std::string& tail,
                        std::int64_t directorySize) {
    std::string out = "HVP1";
    putU32(out, count);
    // Any negative size selects the directory's real one, so 0 can be passed as a deliberate
    // value.
    putU32(out, static_cast<std::uint32_t>(directorySize < 0 ? directory.size() : directorySize));
    out += directory;
    out += tail;
    return out;
}

std::string buildHvpPackage(const std::vector<ArchiveFile>& files) {
    std::uint64_t directorySize = 0;
    // Sized up front because offsets count from the file's start: one entry named "a.txt" takes 2
    // + 5 + 8 + 8 + 32 = 55 bytes, so its data begins at 12 + 55 = 67.
    for (const ArchiveFile& file : files) directorySize += 50 + file.name.size();
    std::uint64_t offset = 12 + directorySize;
    std::string directory;
    std::string data;
    for (const ArchiveFile& file : files) {
        directory += buildHvpEntry({file.name, offset, file.bytes.size()});
        data += file.bytes;
        offset += file.bytes.size();
    }
    return buildHvpRaw(static_cast<std::uint32_t>(files.size()), directory, data);
}

void writeHvpPackage(const std::string& path, const std::vector<ArchiveFile>& files) {
    writeFixtureFile(path, buildHvpPackage(files));
}

}  // namespace halvren::testing
