#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvren::testing {

// One entry of a fixture archive.
struct ArchiveFile {
    std::string name;
    std::string bytes;
};

// The bytes of a .dat archive: the 32-byte header with the count, one
// 128-byte record per entry in order, then the entries' data in order. Names
// longer than 112 bytes are cut to 112 (with no terminating zero).
std::string buildDatArchive(const std::vector<ArchiveFile>& files);

// Writes it to `path`, creating the folders.
void writeDatArchive(const std::string& path, const std::vector<ArchiveFile>& files);

// A raw record, for archives a test damages on purpose.
struct DatRecord {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint64_t extra = 0;
    std::string name;  // up to 112 bytes; fewer are zero-padded
};

// Header with `count` (which need not match the records), the records, then
// `tail` bytes appended as they are.
std::string buildDatRaw(std::uint32_t count, const std::vector<DatRecord>& records, const std::string& tail = {});

}  // namespace halvren::testing
