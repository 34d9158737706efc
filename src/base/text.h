#pragma once

// Text helpers: joining parts, ASCII case-insensitive comparison, trimming, number parsing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/result.h"

namespace halvren::text {

// --- building texts -------------------------------------------------------

void appendPart(std::string& out, std::string_view part);
void appendPart(std::string& out, char c);
void appendPart(std::string& out, long long value);
void appendPart(std::string& out, unsigned long long value);
void appendPart(std::string& out, double value);
inline void appendPart(std::string& out, const char* part) { appendPart(out, std::string_view(part)); }
inline void appendPart(std::string& out, const std::string& part) { appendPart(out, std::string_view(part)); }
inline void appendPart(std::string& out, bool value) { appendPart(out, value ? std::string_view("true") : "false"); }
template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char>, int> = 0>
void appendPart(std::string& out, T value) {
    appendPart(out, static_cast<long long>(value));
}
template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>, int> = 0>
void appendPart(std::string& out, T value) {
    appendPart(out, static_cast<unsigned long long>(value));
}
inline void appendPart(std::string& out, float value) { appendPart(out, static_cast<double>(value)); }

// Concatenates texts and numbers: cat("frame ", 3, ".png").
template <class... Parts>
std::string cat(const Parts&... parts) {
    std::string out;
    (appendPart(out, parts), ...);
    return out;
}

// --- ASCII helpers --------------------------------------------------------

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::string toLowerAscii(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool startsWithNoCase(std::string_view s, std::string_view prefix);
bool endsWithNoCase(std::string_view s, std::string_view suffix);

// Trims the given characters at both ends.
std::string_view trim(std::string_view s, std::string_view chars = " \t\r\n");

// The message with every run of bytes without a blank (a name, a path) longer
// than `limit` cut to it, on a character boundary, and "…" put after.
std::string cutLongWords(std::string_view message, std::size_t limit = 300);

// "key = value" cut at the first '=': the key trimmed of blanks and tabs, the
// value as it stands; none without an '='.
std::optional<std::pair<std::string_view, std::string_view>> splitKeyValue(std::string_view line);

// --- numbers --------------------------------------------------------------

// Decimal integers as the command line and the config files take them: an
// optional sign, digits with single underscores between them. Too large gives
// Overflow; anything else that is no number gives InvalidCharacter. Unsigned
// types take a minus sign only before zero.
Result<std::uint64_t> parseU64(std::string_view s);
Result<std::uint32_t> parseU32(std::string_view s);
Result<std::int64_t> parseI64(std::string_view s);
Result<std::int32_t> parseI32(std::string_view s);
// Decimal floating-point numbers; a malformed one gives InvalidCharacter.
Result<double> parseF64(std::string_view s);
Result<float> parseF32(std::string_view s);

}  // namespace halvren::text
