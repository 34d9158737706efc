/*
 * Turns numbers into text, compares and cuts texts by ASCII rules, and parses numbers. The
 * trimming and splitting functions return views into the caller's text, which has to outlive them.
 * For integers, parseUnsigned or parseSigned takes off the sign and hands the digits to
 * parseMagnitude with the largest magnitude allowed; floating-point texts go through parseF64,
 * whose result parseF32 narrows.
 */
#include "base/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace halvren::text {

void appendPart(std::string& out, std::string_view part) { out.append(part); }
void appendPart(std::string& out, char c) { out.push_back(c); }

void appendPart(std::string& out, long long value) {
    char buffer[32];
    // A 64-bit value needs at most 20 characters, sign included, so the conversion cannot run out
    // of room and its error code is ignored.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

void appendPart(std::string& out, unsigned long long value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

void appendPart(std::string& out, double value) {
    char buffer[64];
    // %g keeps six significant digits: 1234567.0 comes out as 1.23457e+06.
    int n = std::snprintf(buffer, sizeof buffer, "%g", value);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
}

std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view s, std::string_view suffix) {
    // The size is compared first because the subtraction would wrap for a suffix longer than the
    // text.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}
bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string cutLongWords(std::string_view message, std::size_t limit) {
    std::string out;
    std::size_t at = 0;
    while (at < message.size()) {
        std::size_t end = message.find(' ', at);
        if (end == std::string_view::npos) end = message.size();
        std::size_t keep = end - at;
        if (keep > limit) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until
            // the first dropped byte starts one. With limit 4, the five bytes of "abcé" would be
            // cut inside the é; the cut moves to 3 and keeps "abc".
            keep = limit;
            while (keep > 0 && (static_cast<unsigned char>(message[at + keep]) & 0xC0) == 0x80) --keep;
        }
        out.append(message.substr(at, keep));
        if (keep < end - at) out.append("\xE2\x80\xA6");
        if (end < message.size()) out.push_back(' ');
        // Steps over the blank; after the last word this lands one past the size, which ends the
        // loop.
        at = end + 1;
    }
    return out;
}

std::string_view trim(std::string_view s, std::string_view chars) {
    std::size_t begin = s.find_first_not_of(chars);
    if (begin == std::string_view::npos) return {};
    std::size_t end = s.find_last_not_of(chars);
    return s.substr(begin, end - begin + 1);
}

std::optional<std::pair<std::string_view, std::string_view>> splitKeyValue(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::pair{trim(line.substr(0, eq), " \t"), line.substr(eq + 1)};
}

namespace {

// Magnitude of the digits with their underscores; sign handled by the caller.
Result<std::uint64_t> parseMagnitude(std::string_view digits, std::uint64_t limit) {
    if (digits.empty()) return Error::InvalidCharacter;
    std::uint64_t value = 0;
    bool previousUnderscore = true;  // no underscore first
    bool overflow = false;
    for (char c : digits) {
        if (c == '_') {
            if (previousUnderscore) return Error::InvalidCharacter;
            previousUnderscore = true;
            continue;
        }
        if (c < '0' || c > '9') return Error::InvalidCharacter;
        previousUnderscore = false;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value cannot wrap. With a limit of 127, a value of 12
        // takes the digit 7, since (127 - 7) / 10 is 12, but not 8, since 119 / 10 is 11. The loop
        // goes on after an overflow, so a bad character further along still gives
        // InvalidCharacter.
        if (value > (limit - digit) / 10) overflow = true;
        else value = value * 10 + digit;
    }
    if (previousUnderscore) return Error::InvalidCharacter;  // trailing underscore
    if (overflow) return Error::Overflow;
    return value;
}

template <class T>
Result<T> parseUnsigned(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    HV_TRY_ASSIGN(std::uint64_t magnitude, parseMagnitude(s, std::numeric_limits<T>::max()));
    // "-0" is accepted as zero; any other negative number is out of range, not malformed.
    if (negative && magnitude != 0) return Error::Overflow;
    return static_cast<T>(magnitude);
}

template <class T>
Result<T> parseSigned(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    auto maxPositive = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    // A negative number reaches one further: in 32 bits, 2147483648 is allowed only after a minus
    // sign.
    HV_TRY_ASSIGN(std::uint64_t magnitude, parseMagnitude(s, maxPositive + (negative ? 1 : 0)));
    if (negative) {
        // This magnitude does not fit T as a positive number, so it cannot be made by negating and
        // the minimum is returned directly.
        if (magnitude == maxPositive + 1) return std::numeric_limits<T>::min();
        return static_cast<T>(-static_cast<T>(magnitude));
    }
    return static_cast<T>(magnitude);
}

}  // namespace

Result<std::uint64_t> parseU64(std::string_view s) { return parseUnsigned<std::uint64_t>(s); }
Result<std::uint32_t> parseU32(std::string_view s) { return parseUnsigned<std::uint32_t>(s); }
Result<std::int64_t> parseI64(std::string_view s) { return parseSigned<std::int64_t>(s); }
Result<std::int32_t> parseI32(std::string_view s) { return parseSigned<std::int32_t>(s); }

Result<double> parseF64(std::string_view s) {
    if (s.empty() || s.size() > 512) return Error::InvalidCharacter;
    std::string copy;
    copy.reserve(s.size());
    for (char c : s) {
        if (c == '_') continue;  // digit separators, as integers take them
        copy.push_back(c);
    }
    // strtod would skip a leading blank or tab, so both are refused here, as is a text of
    // underscores alone.
    if (copy.empty() || copy[0] == ' ' || copy[0] == '\t') return Error::InvalidCharacter;
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    // strtod has to use up the whole copy: "1.5x" is refused, and so is a text with a zero byte
    // inside, where strtod stops early.
    if (end != copy.c_str() + copy.size()) return Error::InvalidCharacter;
    return value;
}

Result<float> parseF32(std::string_view s) {
    HV_TRY_ASSIGN(double value, parseF64(s));
    // A finite double beyond float's range has no float value: it reads as infinity.
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

}  // namespace halvren::text
