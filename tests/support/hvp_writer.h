#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/dat_writer.h"

namespace halvren::testing {

// The bytes of a .hvp package: "HVP1", the count, the directory size, the
// directory (name length, name, offset, size, 32 zero bytes per entry), then
// the entries' data in order.
std::string buildHvpPackage(const std::vector<ArchiveFile>& files);

// Writes it to `path`, creating the folders.
void writeHvpPackage(const std::string& path, const std::vector<ArchiveFile>& files);

// A raw directory entry, for packages a test damages on purpose.
struct HvpRecord {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// One packed directory entry (50 + name length bytes).
std::string buildHvpEntry(const HvpRecord& record);

// "HVP1", `count`, `directory.size()` unless `directorySize` is given, the
// directory bytes, then `tail`.
std::string buildHvpRaw(std::uint32_t count, const std::string& directory, const std::string& tail = {},
                        std::int64_t directorySize = -1);

}  // namespace halvren::testing
