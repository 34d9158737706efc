/*
 * Works out the id of a class text, first from the text itself and then from the files it
 * includes. One forward pass steps over comments, strings and whole words to find the assignments,
 * and a strict number reader turns the last value into 32 bits. Only when that gives nothing does
 * the search recurse into includes, fetching their texts through the caller's lookup. A last value
 * that is no number therefore also sends the search on to the includes.
 */
#include "classic/classic_id.h"

#include <string>

#include "base/text.h"

namespace halvren::classic {

namespace {

bool isIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An optional "-", digits and at most one ".": the integer part, exactly.
// Negative values keep their two's-complement pattern; what does not fit in
// 32 bits is no id.
std::optional<std::uint32_t> readId(std::string_view run) {
    // "12.7" reads as 12, "-1" as 0xFFFFFFFF and ".5" as 0, while "-", "." and "1.2.3" give
    // nothing.
    const bool negative = !run.empty() && run.front() == '-';
    if (negative) run.remove_prefix(1);
    std::uint64_t value = 0;
    bool digits = false;
    bool fraction = false;
    for (char c : run) {
        if (c == '.') {
            if (fraction) return std::nullopt;
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (fraction) continue;
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            // Testing after each digit keeps the value within 32 bits, so the next multiplication
            // by 10 can't overflow the 64-bit one, however long the run.
            if (value > 0xFFFFFFFFull) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    if (negative) {
        // The lowest negative id is -2147483648, which becomes 0x80000000. For "-0" the
        // subtraction yields 2^32, and the cast brings that back to 0.
        if (value > 0x80000000ull) return std::nullopt;
        return static_cast<std::uint32_t>(0x100000000ull - value);
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> scanClassicId(std::string_view text) {
    // The last assignment's value wins, also when it is no number.
    bool assigned = false;
    std::optional<std::uint32_t> lastValue;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            i = close == std::string_view::npos ? n : close + 1;
        } else if (isIdentChar(c)) {
            const std::size_t start = i;
            while (i < n && isIdentChar(text[i])) ++i;
            // The word has been read to its end, so "nameID2" or "mynameID" does not match. The
            // index is already past it, which makes every continue below go forward.
            if (!text::equalsNoCase(text.substr(start, i - start), "nameID")) continue;
            std::size_t p = i;
            while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
            // "==" is a comparison, not an assignment.
            if (p >= n || text[p] != '=' || (p + 1 < n && text[p + 1] == '=')) continue;
            ++p;
            while (p < n && (text[p] == ' ' || text[p] == '\t')) ++p;
            if (p < n && text[p] == '"') {
                const std::size_t close = text.find('"', p + 1);
                if (close == std::string_view::npos) {
                    // An unclosed quote ends the scan without touching the value found before it.
                    i = n;
                    continue;
                }
                assigned = true;
                // The quoted text must be a number as a whole: "7" gives 7, but a blank inside the
                // quotes gives none, and that none replaces an earlier good value.
                lastValue = readId(text.substr(p + 1, close - p - 1));
                i = close + 1;
                continue;
            }
            const std::size_t runStart = p;
            if (p < n && text[p] == '-') ++p;
            while (p < n && ((text[p] >= '0' && text[p] <= '9') || text[p] == '.')) ++p;
            // With something like a word after the "=", the run is empty and an earlier value
            // stands. A lone "-" does count as an assignment, one without a value.
            if (p > runStart) {
                assigned = true;
                lastValue = readId(text.substr(runStart, p - runStart));
            }
            i = p > i ? p : i;
        } else {
            ++i;
        }
    }
    return assigned ? lastValue : std::nullopt;
}

std::optional<std::size_t> findIncludeDirective(std::string_view text, std::size_t start) {
    constexpr std::string_view kDirective = "#include ";
    // Adding on the left avoids an unsigned wrap when the text is shorter than the directive.
    for (std::size_t i = start; i + kDirective.size() <= text.size(); ++i) {
        if (text::equalsNoCase(text.substr(i, kDirective.size()), kDirective)) return i;
    }
    return std::nullopt;
}

// The depth also ends includes that form a cycle. At 0 a text's own id is still read, but its
// includes are not followed.
std::optional<std::uint32_t> classicIdOfClass(const ClassTextLookup& lookup, std::string_view text, int depth) {
    if (const auto own = scanClassicId(text)) return own;
    if (depth <= 0) return std::nullopt;
    std::size_t from = 0;
    while (const auto at = findIncludeDirective(text, from)) {
        // 9 is the length of "#include ". The name runs to the next blank or line end, and the
        // search resumes there, so each round moves forward.
        const std::size_t nameStart = *at + 9;
        std::size_t nameEnd = nameStart;
        while (nameEnd < text.size() && text[nameEnd] != ' ' && text[nameEnd] != '\t' && text[nameEnd] != '\n' &&
               text[nameEnd] != '\r') {
            ++nameEnd;
        }
        from = nameEnd;
        const std::string entryName = text::cat("classes\\", text.substr(nameStart, nameEnd - nameStart));
        // An include that can't be fetched is passed over. The search goes depth first in text
        // order, so an id deep inside the first include beats one in the second.
        if (const auto included = lookup(entryName)) {
            if (const auto id = classicIdOfClass(lookup, *included, depth - 1)) return id;
        }
    }
    return std::nullopt;
}

}  // namespace halvren::classic
