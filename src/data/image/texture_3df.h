#pragma once

// 3DF textures: the header, texel formats and decoding to RGBA.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/rgba_image.h"

namespace halvren::data {

enum class TexelFormat : std::uint8_t { p8, i8, a8, yiq, ai88, rgb565, argb4444, argb1555, argb8888 };

// The format's name as a 3DF header writes it.
std::string_view texelFormatName(TexelFormat format);
std::uint32_t bytesPerTexel(TexelFormat format);

struct Texture3dfHeader {
    std::uint64_t dataOffset = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t levels = 0;
    TexelFormat format = TexelFormat::argb8888;
};

// The palette (p8: 256 entries A, R, G, B) or the YIQ table of a texture.
struct Texture3dfPalette {
    std::array<std::array<std::uint8_t, 4>, 256> argb{};
    std::array<std::uint8_t, 16> y{};
    std::array<std::array<std::int16_t, 3>, 4> i{};
    std::array<std::array<std::int16_t, 3>, 4> q{};
};

struct Texture3dfTables {
    std::optional<Texture3dfPalette> palette;  // only for p8 and yiq
    std::uint64_t texelOffset = 0;
};

Result<Texture3dfHeader> parse3dfHeader(std::string_view bytes);
Result<Texture3dfTables> read3dfPalette(std::string_view bytes, std::uint64_t dataOffset, TexelFormat format);
// One level's texels at `offset`, converted to RGBA.
Result<RgbaImage> convert3dfTexels(TexelFormat format, const Texture3dfPalette* palette, std::string_view bytes,
                                   std::uint64_t offset, std::uint32_t width, std::uint32_t height);

// The largest level of a 3DF file.
Result<RgbaImage> decode3dfImage(std::string_view bytes);
// The levels of a 3DF file, largest first, as far as its data holds them.
// The header's or palette's error, or Truncated when not even the largest
// level is there. A texture decode is a memory boundary.
Result<std::vector<RgbaImage>> decode3dfMips(std::string_view bytes);

}  // namespace halvren::data
