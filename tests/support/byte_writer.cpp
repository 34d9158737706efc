/*
 * Appends numbers and texts to a byte string, least significant byte first whatever the host's
 * order, and writes finished fixtures to disk. Failures go through one replaceable reporter shared
 * by the process.
 */
#include "support/byte_writer.h"

#include <cstring>

#include <cstdio>
#include <cstdlib>

#include "base/fs.h"

namespace halvren::testing {

void putU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

void putF32(std::string& out, float value) {
    // The float's bits are copied unchanged: 1.0f is 0x3F800000 and is appended as 00 00 80 3F.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(out, bits);
}

void putLengthText(std::string& out, std::string_view text) {
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

void putU16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

namespace {

void printAndExit(const std::string& message) {
    std::fprintf(stderr, "fixture: %s\n", message.c_str());
    std::exit(1);
}

FixtureFailureReporter reporter = printAndExit;

}  // namespace

// A null reporter brings back the default, which prints and exits.
void setFixtureFailureReporter(FixtureFailureReporter report) { reporter = report ? report : printAndExit; }

void reportFixtureFailure(const std::string& message) { reporter(message); }

void writeFixtureFile(const std::string& path, const std::string& bytes) {
    std::size_t slash = path.find_last_of('/');
    // A path without a slash, or with its only slash in front, has no folder to create.
    if (slash != std::string::npos && slash > 0 && !fs::createFolders(path.substr(0, slash))) {
        reportFixtureFailure("cannot create the folder of " + path);
        // A replaced reporter may return, so the write is skipped explicitly.
        return;
    }
    if (!fs::writeFile(path, bytes)) reportFixtureFailure("cannot write " + path);
}

}  // namespace halvren::testing
