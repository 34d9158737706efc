/*
 * Takes lines off the front of the text one at a time, shortening each word by word until it fits,
 * and stops when the text or the height runs out.
 */
#include "ui/text/wrapped_text.h"

namespace halvren::ui {

void drawWrappedText(data::RgbaImage& image, const data::BitmapFont& font, std::int32_t x, std::int32_t y,
                     std::string_view text, UiColor colour, std::uint32_t wrapWidth, std::int32_t bottomY) {
    // One extra row separates the lines: with tallest 9 and y 0, a bottomY of 25 gives lines at 0
    // and 10, as one at 20 would end at 29.
    const auto step = static_cast<std::int64_t>(font.tallest) + 1;
    std::int64_t top = y;
    while (!text.empty() && top + static_cast<std::int64_t>(font.tallest) <= bottomY) {
        std::string_view line = text;
        while (measureText(font, line).width > wrapWidth) {
            // The last space before the line's final byte; none leaves the line whole.
            const std::size_t space = line.size() > 1 ? line.rfind(' ', line.size() - 2) : std::string_view::npos;
            if (space == std::string_view::npos) break;
            line = line.substr(0, space);
        }
        drawPlainText(font, image, x, static_cast<std::int32_t>(top), line, colour);
        text.remove_prefix(line.size());
        // Dropping the spaces at the cut means the next line does not start with one.
        const std::size_t rest = text.find_first_not_of(' ');
        text.remove_prefix(rest == std::string_view::npos ? text.size() : rest);
        top += step;
    }
}

}  // namespace halvren::ui
