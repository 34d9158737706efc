#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writers of Vardun's font formats: `CZC1` bitmap fonts and the 4096- and
// 6144-byte texture-font tables.
namespace halvren::testing {

struct GlyphFixture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> values;  // width × height
    std::array<std::uint8_t, 8> extra{};
};

// A `CZC1` file; glyphs are laid out in code order, each padded to 4 bytes.
std::string writeBitmapFont(const std::map<std::uint8_t, GlyphFixture>& glyphs);

struct RectFixture4096 {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};
struct RectFixture6144 {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, offset = 0;
};

// 256 records; codes not given are zero records (no glyph).
std::string writeFontRects4096(const std::map<std::uint8_t, RectFixture4096>& rects);
std::string writeFontRects6144(const std::map<std::uint8_t, RectFixture6144>& rects);

}  // namespace halvren::testing
