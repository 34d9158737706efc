/*
 * Cuts level text into trimmed lines and turns keyed lines and separated lists into numbers.
 * Callers keep one LineReader per text and call the readKeyed functions in the order of the file's
 * keys, since each takes the next non-empty line. readKeyedText checks the key and the number
 * readers build on it; parseNumberList sends its tokens through parseLevelFloat, so list items and
 * keyed floats share one syntax.
 */
#include "data/level/level_text.h"

#include "base/text.h"

namespace halvren::data {

namespace {

// The carriage return belongs to the line ending and goes when a line is trimmed; within a line
// only spaces and tabs count as padding.
constexpr std::string_view lineBlanks = " \t\r";
constexpr std::string_view blanks = " \t";

}  // namespace

std::optional<std::string_view> LineReader::nextLine() {
    if (!hasNext_) return std::nullopt;
    std::size_t end = text_.find('\n', position_);
    std::string_view piece;
    // hasNext_ falls only at a piece without a newline, so a text of "a" and a newline gives "a",
    // then an empty line, then none.
    if (end == std::string_view::npos) {
        piece = text_.substr(position_);
        hasNext_ = false;
        position_ = text_.size();
    } else {
        piece = text_.substr(position_, end - position_);
        position_ = end + 1;
    }
    return text::trim(piece, lineBlanks);
}

std::optional<std::string_view> LineReader::nextNonEmptyLine() {
    while (auto line = nextLine()) {
        if (!line->empty()) return line;
    }
    return std::nullopt;
}

std::optional<std::string_view> LineReader::peekNonEmptyLine() const {
    // Reading from a copy leaves this reader's position_ and hasNext_ as they were.
    LineReader copy = *this;
    return copy.nextNonEmptyLine();
}

std::optional<std::string_view> nextLine(LineReader& reader) { return reader.nextLine(); }

Result<float> parseLevelFloat(std::string_view s) {
    if (s.empty()) return Error::BadSyntax;
    unsigned char first = static_cast<unsigned char>(s[0]);
    // strtod underneath skips any white space; a field must start with its number.
    if (first == ' ' || (first >= '\t' && first <= '\r')) return Error::BadSyntax;
    auto value = text::parseF32(s);
    if (!value) return Error::BadSyntax;
    return *value;
}

Result<std::string_view> readKeyedText(LineReader& reader, std::string_view key) {
    // The line is used up even when its key is wrong, so a caller with an optional key has to peek
    // first. The match is exact: "width = 5" does not begin with "width=".
    auto line = reader.nextNonEmptyLine();
    if (!line || !text::startsWith(*line, key)) return Error::BadSyntax;
    return text::trim(line->substr(key.size()), blanks);
}

Result<std::uint32_t> readKeyedUInt(LineReader& reader, std::string_view key) {
    HV_TRY_ASSIGN(std::string_view rest, readKeyedText(reader, key));
    auto value = text::parseU32(rest);
    if (!value) return Error::BadSyntax;
    return *value;
}

Result<float> readKeyedFloat(LineReader& reader, std::string_view key) {
    HV_TRY_ASSIGN(std::string_view rest, readKeyedText(reader, key));
    return parseLevelFloat(rest);
}

Result<std::uint32_t> readKeyedCount(LineReader& reader, std::string_view key) {
    HV_TRY_ASSIGN(std::uint32_t count, readKeyedUInt(reader, key));
    if (count > reader.textSize()) return Error::BadSyntax;
    return count;
}

std::vector<std::string_view> splitAtRuns(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t begin = text.find_first_not_of(separators, i);
        if (begin == std::string_view::npos) break;
        std::size_t end = text.find_first_of(separators, begin);
        if (end == std::string_view::npos) end = text.size();
        tokens.push_back(text.substr(begin, end - begin));
        i = end;
    }
    return tokens;
}

Status parseNumberList(std::string_view text, std::string_view separators, float* out, std::size_t count) {
    std::size_t found = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t begin = text.find_first_not_of(separators, i);
        if (begin == std::string_view::npos) break;
        std::size_t end = text.find_first_of(separators, begin);
        if (end == std::string_view::npos) end = text.size();
        // Tested before the write, so a surplus token cannot land past out[count - 1]. After a
        // failure, out may hold the numbers parsed so far.
        if (found == count) return Error::BadSyntax;
        // With a comma as separator, "1,,3" has two tokens, as a run counts once, but "1, ,3" has
        // a blank one in the middle that trims to nothing and is refused.
        HV_TRY_ASSIGN(out[found], parseLevelFloat(text::trim(text.substr(begin, end - begin), blanks)));
        ++found;
        i = end;
    }
    if (found != count) return Error::BadSyntax;
    return {};
}

Result<std::array<float, 3>> parseVec3(std::string_view text, std::string_view separators) {
    std::array<float, 3> v{};
    HV_TRY(parseNumberList(text, separators, v.data(), v.size()));
    return v;
}

}  // namespace halvren::data
