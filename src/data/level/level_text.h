#pragma once

// Readers of the lines, numbers and keys of Vardun's level text files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/line_reader.h"
#include "base/result.h"

// The key-line parsers shared by Vardun's level text files
// (lights.lts, areas.ar, grid.cm, paths.ap).
namespace halvren::data {

using text::LineReader;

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
