#pragma once

// An asset's kind by its file name's extension.

#include <cstdint>
#include <string_view>

namespace halvren::data {

enum class AssetKind : std::uint8_t { sprite, background, jpeg, depth, texture, sound, other };

// The kind of a file by the extension of its last path component.
AssetKind assetKindOf(std::string_view name);

}  // namespace halvren::data
