/*
 * Finds the first occurrence of a key in a text and returns what stands in double quotes after it
 * on the same line. The results are views into the caller's text, valid only as long as that text
 * is.
 */
#include "data/key_line.h"

namespace halvren::data {

std::optional<std::string_view> quotedOnLine(std::string_view text, std::size_t at) {
    if (at > text.size()) return std::nullopt;
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    std::size_t open = line.find('"');
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

std::optional<std::string_view> findKeyLine(std::string_view text, std::string_view key, std::size_t start) {
    if (start > text.size()) return std::nullopt;
    std::size_t at = text.find(key, start);
    if (at == std::string_view::npos) return std::nullopt;
    // The key matches as a plain substring, also inside a longer word. If its line has no quoted
    // value, later occurrences are not tried.
    return quotedOnLine(text, at + key.size());
}

}  // namespace halvren::data
