#pragma once

// Finds a key's line and a quoted value in a level text.

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvren::data {

// The text between the first double quote after the first `key` at or
// after `start` and the next double quote, both on the key's line; nothing
// when the key or either quote is missing there.
std::optional<std::string_view> findKeyLine(std::string_view text, std::string_view key, std::size_t start = 0);

// The quoted text that follows position `at` on its line, as above.
std::optional<std::string_view> quotedOnLine(std::string_view text, std::size_t at);

}  // namespace halvren::data
