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

// How fixture writers report a failure: a test turns it into a test failure;
// elsewhere (the sample-game tool) it is printed and the process exits 1.
using FixtureFailureReporter = void (*)(const std::string& message);
void setFixtureFailureReporter(FixtureFailureReporter report);
void reportFixtureFailure(const std::string& message);

// Writes a file at an absolute path, creating its folders; a failure is reported.
void writeFixtureFile(const std::string& path, const std::string& bytes);

}  // namespace halvren::testing
