/*
 * Cuts a borrowed text into views at each newline; the trimmed, non-empty and peeking reads all go
 * through nextRawLine, which alone moves the position.
 */
#include "base/line_reader.h"

#include "base/text.h"

namespace halvren::text {

std::optional<std::string_view> LineReader::nextRawLine() {
    if (!hasNext_) return std::nullopt;
    std::size_t end = text_.find('\n', position_);
    std::string_view piece;
    // The rest, possibly empty, is the last line: "a\n" gives "a", then "", then none.
    if (end == std::string_view::npos) {
        piece = text_.substr(position_);
        hasNext_ = false;
        position_ = text_.size();
    } else {
        piece = text_.substr(position_, end - position_);
        position_ = end + 1;
    }
    return piece;
}

std::optional<std::string_view> LineReader::nextLine() {
    auto piece = nextRawLine();
    if (!piece) return std::nullopt;
    return trim(*piece, " \t\r");
}

std::optional<std::string_view> LineReader::nextNonEmptyLine() {
    while (auto line = nextLine()) {
        if (!line->empty()) return line;
    }
    return std::nullopt;
}

std::optional<std::string_view> LineReader::peekNonEmptyLine() const {
    // Only a view, a position and a flag are copied, so this reader stays unmoved.
    LineReader copy = *this;
    return copy.nextNonEmptyLine();
}

}  // namespace halvren::text
