// Parses arbitrary bytes as a CZC1 font and merges its two halves.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/image/bitmap_font.h"
#include "data/image/texture_font.h"

// The whole input goes to both parsers, then its halves and a doubled copy go to the merger; a
// successful merge of the halves is parsed again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)halvren::data::parseBitmapFont(bytes);
    (void)halvren::data::parseFontRects(bytes);
    // Rounds down: 5 bytes split into 2 and 3, and a single byte leaves the first half empty.
    const std::size_t half = size / 2;
    auto merged = halvren::data::mergeBitmapFonts(bytes.substr(0, half), bytes.substr(half));
    if (merged) (void)halvren::data::parseBitmapFont(*merged);
    (void)halvren::data::mergeBitmapFonts(bytes, bytes);
    return 0;
}
