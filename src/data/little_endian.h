/*
 * Builds integers byte by byte, lowest byte first, so the result depends on neither the host's
 * byte order nor the pointer's alignment. The caller must provide 2, 4 or 8 readable bytes.
 */
#pragma once

// Little-endian integer reads from raw bytes.

#include <cstdint>

namespace halvren::data {

inline std::uint16_t readU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readU32(const unsigned char* p) {
    // Widened before the shift, since a promoted int would overflow at bytes of 0x80 and above
    // shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t readU64(const unsigned char* p) {
    return static_cast<std::uint64_t>(readU32(p)) | (static_cast<std::uint64_t>(readU32(p + 4)) << 32);
}

}  // namespace halvren::data
