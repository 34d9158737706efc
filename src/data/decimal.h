#pragma once

// Strict decimal parsing of 32-bit integers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvren::data {

// A signed 32-bit decimal as Vardun's text files write it: an optional sign
// and digits, nothing else.
inline std::optional<std::int32_t> parseDecimalI32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

}  // namespace halvren::data
