// Arbitrary bytes as a CZC1 font and a text (the first two bytes give the
// font's length), laid out by the item screens' text functions into a
// small image: nothing may land outside it and every loop must end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/image/bitmap_font.h"
#include "data/image/rgba_image.h"
#include "ui/text/cached_text.h"
#include "ui/text/wrapped_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::size_t fontLength = std::min<std::size_t>(size - 6, (std::size_t{data[0]} << 8) | data[1]);
    const auto x = static_cast<std::int8_t>(data[2]), y = static_cast<std::int8_t>(data[3]);
    const std::uint32_t wrap = data[4];
    const std::int32_t bottom = static_cast<std::int8_t>(data[5]) + 40;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 6, size - 6);
    auto font = halvren::data::parseBitmapFont(bytes.substr(0, fontLength));
    if (!font) return 0;
    const std::string_view text = bytes.substr(fontLength);
    auto image = halvren::data::makeRgbaImage(48, 24);
    if (!image) return 0;
    (void)halvren::ui::measureText(*font, text);
    halvren::ui::drawShadowedText(*font, *image, x, y, text, {200, 100, 50});
    halvren::ui::drawWrappedText(*image, *font, x, y, text, {10, 20, 30}, wrap, bottom);
    return 0;
}
