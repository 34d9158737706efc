/*
 * Turns a tiled 16-bit background into one RGBA image, in two passes over the tile table: the
 * first checks every tile, the second copies pixels without further checks. A tile drawn later
 * overwrites an earlier one where they overlap.
 */
#include "data/image/background.h"

#include <cstring>

#include "data/decode_bytes.h"

namespace halvren::data {

namespace {

struct Tile {
    std::uint32_t x, y, width, height, offset;
};

Tile readTile(std::string_view bytes, std::size_t at) {
    using decode::u32le;
    return {u32le(bytes, at), u32le(bytes, at + 4), u32le(bytes, at + 8), u32le(bytes, at + 12), u32le(bytes, at + 16)};
}

}  // namespace

Result<RgbaImage> decodeBackground(std::string_view bytes) {
    using decode::u16le;
    using decode::u32le;
    if (bytes.size() < 20) return Error::Truncated;
    if (std::memcmp(bytes.data(), "bkg1", 4) != 0) return Error::BadMagic;
    const std::uint32_t tileCount = u32le(bytes, 8);
    // A 20-byte header and 20 bytes per tile, so two tiles need 60 bytes. The 64-bit product
    // cannot wrap for any count.
    if (bytes.size() < 20 + 20 * static_cast<std::uint64_t>(tileCount)) return Error::Truncated;
    const std::uint32_t width = u32le(bytes, 12);
    const std::uint32_t height = u32le(bytes, 16);
    if (width > kMaxImageSide || height > kMaxImageSide) return Error::BadTile;

    // Every tile is checked before the image is allocated.
    for (std::uint32_t t = 0; t < tileCount; ++t) {
        const Tile tile = readTile(bytes, 20 + static_cast<std::size_t>(t) * 20);
        // Widened before adding, since a 32-bit sum could wrap and pass.
        if (static_cast<std::uint64_t>(tile.x) + tile.width > width ||
            static_cast<std::uint64_t>(tile.y) + tile.height > height) {
            return Error::BadTile;
        }
        // Tile offsets count from the start of `bytes`. Both sides are at most 8192 by now, so the
        // product stays small.
        const std::uint64_t end = tile.offset + 2 * static_cast<std::uint64_t>(tile.width) * tile.height;
        if (end > bytes.size()) return Error::Truncated;
    }

    HV_TRY_ASSIGN(RgbaImage image, makeRgbaImage(width, height));
    for (std::uint32_t t = 0; t < tileCount; ++t) {
        const Tile tile = readTile(bytes, 20 + static_cast<std::size_t>(t) * 20);
        std::size_t at = tile.offset;
        for (std::uint32_t row = 0; row < tile.height; ++row) {
            // The source runs on from row to row without padding, while the output pointer starts
            // afresh at each row.
            std::uint8_t* out = image.at(tile.x, tile.y + row);
            for (std::uint32_t col = 0; col < tile.width; ++col, at += 2, out += 4) rgb565ToRgba(u16le(bytes, at), out);
        }
    }
    return image;
}

}  // namespace halvren::data
