/*
 * Builds .dat images in memory and writes them out. The well-formed path computes each entry's
 * offset and size, then hands its records to the raw builder, which checks nothing, so a test can
 * pass a count or offsets that do not match the data.
 */
#include "support/dat_writer.h"

#include "support/byte_writer.h"

namespace halvren::testing {

std::string buildDatRaw(std::uint32_t count, const std::vector<DatRecord>& records, const std::string& tail) {
    std::string out;
    putU32(out, count);
    out.append(28, '\0');
    for (const DatRecord& record : records) {
        putU32(out, record.offset);
        putU32(out, record.size);
        putU64(out, record.extra);
        std::string name = record.name.substr(0, 112);
        name.resize(112, '\0');
        out += name;
    }
    out += tail;
    return out;
}

std::string buildDatArchive(const std::vector<ArchiveFile>& files) {
    std::vector<DatRecord> records;
    // Offsets count from the start of the file, past header and records: with two files the first
    // entry's data starts at 32 + 256 = 288.
    std::uint64_t offset = 32 + 128 * std::uint64_t{files.size()};
    std::string data;
    for (const ArchiveFile& file : files) {
        records.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(file.bytes.size()), 0, file.name});
        data += file.bytes;
        offset += file.bytes.size();
    }
    return buildDatRaw(static_cast<std::uint32_t>(files.size()), records, data);
}

void writeDatArchive(const std::string& path, const std::vector<ArchiveFile>& files) {
    writeFixtureFile(path, buildDatArchive(files));
}

}  // namespace halvren::testing
