#pragma once

#include <cstdint>
#include <string>

namespace halvren::testing {

// Little-endian appends for fixture formats.
void putU16(std::string& out, std::uint16_t value);
void putU32(std::string& out, std::uint32_t value);
void putU64(std::string& out, std::uint64_t value);

// Writes a file at an absolute path, creating its folders; fails the test on error.
void writeFixtureFile(const std::string& path, const std::string& bytes);

}  // namespace halvren::testing
