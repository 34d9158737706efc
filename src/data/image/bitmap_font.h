#pragma once

// CZC1 bitmap fonts: glyph rectangles and pixels.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/archive/asset_reader.h"

namespace halvren::data {

struct BitmapGlyph {
    std::string_view values;  // width × height 8-bit values, row by row
    std::uint64_t valueCount = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool present = false;
};

// A `CZC1` bitmap font: views into the file's bytes.
struct BitmapFont {
    std::array<BitmapGlyph, 256> glyphs{};
    std::uint32_t tallest = 0;
    std::uint8_t largestValue = 1;
    std::uint8_t mostFrequentValue = 0;
};

// A font together with the bytes its views point into.
struct OwnedBitmapFont {
    std::string bytes;
    BitmapFont font;
};

Result<BitmapFont> parseBitmapFont(std::string_view bytes);
// A new `CZC1` file: the variant's glyphs over the base's, the variant's
// background value swapped with the base's.
Result<std::string> mergeBitmapFonts(std::string_view base, std::string_view variant);

// "fonts/<name>_1.fnt", at most 256 bytes.
Result<std::string> bitmapFontPath(std::string_view name);
// "fonts/<name>.fnt", at most `capacity` bytes.
Result<std::string> fontTablePath(std::string_view name, std::size_t capacity = 256);
// "<name>_1", at most 48 bytes.
Result<std::string> bitmapFontBaseName(std::string_view name);
// "<name>_<language><suffix>" (at most 64 bytes) for the languages 2 to 9
// that ship font variants; nothing for the others.
Result<std::optional<std::string>> localizedFontName(std::string_view name, std::uint32_t language);

// The base font merged with the edition language's variant when there is
// one (a variant that cannot be read or merged leaves the base); the path's or
// the read's error when the base cannot be read.
Result<std::string> readFontFile(const AssetReader& reader, std::string_view name, std::uint32_t language);

// Reads and parses a bitmap font by name for the language; the read's or the
// parse's error on failure. A font load is a memory boundary.
Result<std::unique_ptr<OwnedBitmapFont>> loadBitmapFont(const AssetReader& reader, std::string_view name,
                                                        std::uint32_t language);

}  // namespace halvren::data
