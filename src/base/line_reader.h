#pragma once

// Reads a text line by line, without copying.

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvren::text {

// Walks a text forward one line at a time. Lines are the pieces between '\n'
// bytes; a text of n '\n' bytes has n + 1 lines, so a final '\n' is followed
// by one empty line (loops that must not see it test atEnd() first).
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line trimmed of spaces, tabs and carriage returns at both ends
    // (possibly empty), or none at the end of the text.
    std::optional<std::string_view> nextLine();
    // The next line as it stands, without its '\n'.
    std::optional<std::string_view> nextRawLine();
    // The next non-empty trimmed line, or none.
    std::optional<std::string_view> nextNonEmptyLine();
    // The next non-empty trimmed line without consuming it.
    std::optional<std::string_view> peekNonEmptyLine() const;

    // No byte of the text is left: only the empty line after a final '\n'
    // (or of an empty text) may still come.
    bool atEnd() const { return position_ >= text_.size(); }
    std::size_t textSize() const { return text_.size(); }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    bool hasNext_ = true;
};

}  // namespace halvren::text
