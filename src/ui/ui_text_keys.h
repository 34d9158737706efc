#pragma once

// The UI text ids keyed by text key.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <string_view>

namespace halvren::ui {

// The text number of an interface text key, ignoring ASCII case; none for
// any other key. Allocates nothing.
std::optional<std::uint32_t> uiTextIdByKey(std::string_view key);

// The whole table of keys and their text numbers, in number order.
std::span<const std::pair<std::string_view, std::uint32_t>> uiTextKeys();

}  // namespace halvren::ui
