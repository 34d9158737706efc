#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"

// The line reader and key-line parsers shared by Vardun's level text files
// (lights.lts, areas.ar, grid.cm, paths.ap).
namespace halvren::data {

// Walks a text forward one line at a time. Lines are the pieces between '\n'
// bytes, each trimmed of spaces, tabs and carriage returns at both ends.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line (possibly empty), or none at the end of the text.
    std::optional<std::string_view> nextLine();
    // The next non-empty line, or none.
    std::optional<std::string_view> nextNonEmptyLine();
    // The next non-empty line without consuming it.
    std::optional<std::string_view> peekNonEmptyLine() const;

    std::size_t textSize() const { return text_.size(); }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    bool hasNext_ = true;
};

std::optional<std::string_view> nextLine(LineReader& reader);

// A 32-bit float in the project's number syntax; leading blanks are refused.
Result<float> parseLevelFloat(std::string_view text);

// Takes the next non-empty line, which must begin with `key` (byte for byte),
// and parses the rest, trimmed of spaces and tabs. BadSyntax otherwise.
Result<std::uint32_t> readKeyedUInt(LineReader& reader, std::string_view key);
Result<float> readKeyedFloat(LineReader& reader, std::string_view key);
// The rest of a key line, trimmed of spaces and tabs, not parsed.
Result<std::string_view> readKeyedText(LineReader& reader, std::string_view key);
// A count key: also BadSyntax when the count exceeds the text's size, so that
// nothing is allocated for an impossible count.
Result<std::uint32_t> readKeyedCount(LineReader& reader, std::string_view key);

// Cuts `text` at runs of any of `separators` (no tokens from separators at
// either end), trims each token of spaces and tabs and parses it as a float.
// Exactly `count` tokens are needed, else BadSyntax.
Status parseNumberList(std::string_view text, std::string_view separators, float* out, std::size_t count);

// Splits at runs of the separators; the tokens, untrimmed.
std::vector<std::string_view> splitAtRuns(std::string_view text, std::string_view separators);

// Three floats separated by runs of one or two separator characters.
Result<std::array<float, 3>> parseVec3(std::string_view text, std::string_view separators);

}  // namespace halvren::data
