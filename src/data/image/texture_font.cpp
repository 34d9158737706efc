/*
 * Builds a font from up to two pages, each a table of 256 glyph rectangles plus a 3DF texture. The
 * pages fill one shared glyph array in order, so the second overrides the first where it has a
 * glyph. A table that fails skips its page, texture included, while a texture that fails leaves
 * its glyphs in place with a null page pointer.
 */
#include "data/image/texture_font.h"

#include "base/text.h"
#include "data/image/bitmap_font.h"
#include "data/decode_bytes.h"
#include "data/image/texture_3df_loader.h"

namespace halvren::data {

namespace {
constexpr std::size_t kTablePathCapacity = 64;
}

Result<FontRects> parseFontRects(std::string_view bytes) {
    using decode::i32le;
    FontRects rects{};
    // The length alone tells the two layouts apart: 256 records of 16 bytes or 256 of 24.
    if (bytes.size() == 4096) {
        for (std::size_t code = 0; code < 256; ++code) {
            const std::size_t at = code * 16;
            FontRect& r = rects[code];
            r.x = i32le(bytes, at), r.y = i32le(bytes, at + 4);
            r.width = i32le(bytes, at + 8), r.height = i32le(bytes, at + 12);
            r.advance = r.width;
            r.present = r.width >= 1;
        }
    } else if (bytes.size() == 6144) {
        for (std::size_t code = 0; code < 256; ++code) {
            const std::size_t at = code * 24;
            FontRect& r = rects[code];
            // The longer records store corners that are both inside the glyph, hence the + 1: x
            // from 10 to 19 is 10 wide. The 64-bit values keep the subtraction from overflowing.
            const std::int64_t x0 = i32le(bytes, at), y0 = i32le(bytes, at + 4);
            const std::int64_t x1 = i32le(bytes, at + 8), y1 = i32le(bytes, at + 12);
            r.x = static_cast<std::int32_t>(x0), r.y = static_cast<std::int32_t>(y0);
            r.width = static_cast<std::int32_t>(x1 - x0 + 1), r.height = static_cast<std::int32_t>(y1 - y0 + 1);
            r.advance = i32le(bytes, at + 16), r.offset = i32le(bytes, at + 20);
            r.present = r.advance >= 1;
        }
    } else {
        return Error::BadMagic;
    }
    return rects;
}

TextureFont loadTextureFont(SDL_Renderer* renderer, const AssetReader& reader, std::string_view first,
                            std::string_view second) {
    TextureFont font;
    const std::array<std::string_view, 2> names = {first, second};
    for (std::uint8_t page = 0; page < 2; ++page) {
        auto path = fontTablePath(names[page], kTablePathCapacity);
        if (!path) continue;
        auto bytes = reader(*path);
        if (!bytes) continue;
        auto rects = parseFontRects(*bytes);
        if (!rects) continue;
        for (std::size_t code = 0; code < 256; ++code) {
            const FontRect& r = (*rects)[code];
            if (!r.present) continue;
            font.glyphs[code] = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                                 static_cast<float>(r.height), page, true};
        }
        // One texture serves both pages when the names are equal. Only owned[0] holds it, so it is
        // freed once.
        if (page == 1 && names[1] == names[0]) {
            font.pages[1] = font.pages[0];
        } else {
            if (auto texture = data::loadTexture3df(renderer, reader, text::cat(names[page], ".3df"))) {
                font.owned[page] = std::move(texture).value();
                font.pages[page] = font.owned[page].get();
            }
        }
    }
    const TextureFontGlyph& w = font.glyphs['w'];
    // A "w" 40 wide gives 40 * 0.5 - 6 = 14, the same as the default that stays when the font has
    // no "w".
    if (w.present) font.spaceWidth = w.width * 0.5f - 6.0f;
    return font;
}

void freeTextureFont(TextureFont& font) { font = TextureFont{}; }

}  // namespace halvren::data
