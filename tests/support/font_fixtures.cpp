/*
 * Serializes glyphs and rectangles into font file bytes. Each format is indexed by character code
 * through all 256 values, so a code without an entry still takes its slot.
 */
#include "support/font_fixtures.h"

#include "support/image_fixtures.h"

namespace halvren::testing {

std::string writeBitmapFont(const std::map<std::uint8_t, GlyphFixture>& glyphs) {
    std::array<std::uint32_t, 256> offsets;
    // Marks a code without a glyph; 0 cannot serve, being the first glyph's offset.
    offsets.fill(0xFFFFFFFFu);
    std::string area;
    for (const auto& [code, g] : glyphs) {
        // Relative to the glyph area, not the file. A 3 × 3 glyph takes 8 + 8 + 9 = 25 bytes,
        // padded to 28, where the next one starts.
        offsets[code] = static_cast<std::uint32_t>(area.size());
        putU32(area, g.width);
        putU32(area, g.height);
        for (std::uint8_t b : g.extra) area.push_back(static_cast<char>(b));
        for (std::uint8_t v : g.values) area.push_back(static_cast<char>(v));
        while (area.size() % 4) area.push_back('\0');
    }
    std::string out = "CZC1";
    putU32(out, static_cast<std::uint32_t>(area.size()));
    for (std::uint32_t o : offsets) putU32(out, o);
    return out + area;
}

std::string writeFontRects4096(const std::map<std::uint8_t, RectFixture4096>& rects) {
    std::string out;
    // An int, because an 8-bit counter would wrap at 255 and never end the loop. Four values of 4
    // bytes per code give the 4096 bytes.
    for (int code = 0; code < 256; ++code) {
        const auto it = rects.find(static_cast<std::uint8_t>(code));
        const RectFixture4096 r = it == rects.end() ? RectFixture4096{} : it->second;
        for (std::int32_t v : {r.x, r.y, r.width, r.height}) putU32(out, static_cast<std::uint32_t>(v));
    }
    return out;
}

std::string writeFontRects6144(const std::map<std::uint8_t, RectFixture6144>& rects) {
    std::string out;
    for (int code = 0; code < 256; ++code) {
        const auto it = rects.find(static_cast<std::uint8_t>(code));
        const RectFixture6144 r = it == rects.end() ? RectFixture6144{} : it->second;
        for (std::int32_t v : {r.x0, r.y0, r.x1, r.y1, r.advance, r.offset}) putU32(out, static_cast<std::uint32_t>(v));
    }
    return out;
}

}  // namespace halvren::testing
