#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvren::testing {

// Little-endian appends for fixture formats.
void putU8(std::string& out, std::uint8_t value);
void putU16(std::string& out, std::uint16_t value);
void putU32(std::string& out, std::uint32_t value);
void putU64(std::string& out, std::uint64_t value);
void putF32(std::string& out, float value);
// A 32-bit length, then the text.
void putLengthText(std::string& out, std::string_view text);

// Writes a file at an absolute path, creating its folders; fails the test on error.
void writeFixtureFile(const std::string& path, const std::string& bytes);

}  // namespace halvren::testing
