#pragma once

// Bounds-checked little- and big-endian reads from a byte string.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/little_endian.h"

// Fixed-width reads from byte spans; callers check bounds first.
namespace halvren::data::decode {

inline std::uint8_t u8(std::string_view b, std::size_t at) { return static_cast<std::uint8_t>(b[at]); }

inline const unsigned char* bytesAt(std::string_view b, std::size_t at) {
    return reinterpret_cast<const unsigned char*>(b.data()) + at;
}

inline std::uint16_t u16le(std::string_view b, std::size_t at) { return readU16(bytesAt(b, at)); }

inline std::uint16_t u16be(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>((u8(b, at) << 8) | u8(b, at + 1));
}

inline std::uint32_t u32le(std::string_view b, std::size_t at) { return readU32(bytesAt(b, at)); }

inline std::int32_t i32le(std::string_view b, std::size_t at) { return static_cast<std::int32_t>(u32le(b, at)); }

}  // namespace halvren::data::decode
