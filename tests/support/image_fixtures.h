#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/byte_writer.h"

// Writers of Vardun's picture formats, byte for byte: `spr1` sprites, `bkg1`
// backgrounds, `zbc1` depth buffers and 3DF textures.
namespace halvren::testing {

void appendU16Be(std::string& out, std::uint16_t v);
std::string u16Words(const std::vector<std::uint16_t>& words);

// One frame record and its data, as stored.
struct SpriteFrameFixture {
    std::uint16_t width = 0;  // 15 bits
    std::uint16_t height = 0;
    bool raw = true;
    std::string data;
};

// The whole `spr1` file; frame offsets follow each other after the table.
std::string writeSprite(const std::vector<SpriteFrameFixture>& frames);

// A raw frame: the 32-bit colour key and the RGB565 pixels.
SpriteFrameFixture rawFrame(std::uint16_t width, std::uint16_t height, std::uint32_t key,
                            const std::vector<std::uint16_t>& pixels);

// A run-length frame encoding the pixels, where `transparent` marks pixels to
// skip (same length as `pixels`, or empty for none).
SpriteFrameFixture runLengthFrame(std::uint16_t width, std::uint16_t height, const std::vector<std::uint16_t>& pixels,
                                  const std::vector<bool>& transparent = {});

struct BackgroundTileFixture {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint16_t> pixels;  // width × height RGB565
};

// A `bkg1` file whose tile data follow the tile records in tile order.
std::string writeBackground(std::uint32_t width, std::uint32_t height, const std::vector<BackgroundTileFixture>& tiles);

// A `zbc1` file with the given run words after the head.
std::string writeDepthBuffer(std::uint32_t width, std::uint32_t height, const std::vector<std::uint16_t>& runs);
// Run words that encode the samples (literal, repeat and zero runs).
std::vector<std::uint16_t> encodeDepthRuns(const std::vector<std::uint16_t>& samples);

// A 3DF file: the four header lines, then `tables` (palette or YIQ table)
// and `texels` (all levels, texels big-endian as given).
std::string write3df(std::string_view format, std::uint32_t smallest, std::uint32_t largest, std::uint32_t widthRatio,
                     std::uint32_t heightRatio, std::string_view tables, std::string_view texels);
// argb8888 texels (A, R, G, B bytes) of RGBA pixels.
std::string argb8888Texels(const std::vector<std::uint8_t>& rgba);

// The RGB565 value of 8-bit channels.
std::uint16_t rgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace halvren::testing
