#pragma once

// Word-wrapped bitmap text into an RGBA image.

#include <cstdint>
#include <string_view>

#include "data/image/bitmap_font.h"
#include "data/image/rgba_image.h"
#include "ui/text/cached_text.h"

namespace halvren::ui {

// Lines of at most `wrapWidth` (a word longer than that runs past it), cut
// at the last space, while the next line still ends by `bottomY`; each
// glyph pixel in the colour, opaque, clipped to the image.
void drawWrappedText(data::RgbaImage& image, const data::BitmapFont& font, std::int32_t x, std::int32_t y,
                     std::string_view text, UiColor colour, std::uint32_t wrapWidth, std::int32_t bottomY);

}  // namespace halvren::ui
