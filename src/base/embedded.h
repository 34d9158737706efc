#pragma once

// Assets compiled into the program, found by path.

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvren {

// A file of assets/ compiled into the program.
struct EmbeddedAsset {
    const char* path;  // relative to assets/, with "/" separators
    const unsigned char* bytes;
    std::size_t size;
};

// The table of all embedded assets, ended by an entry with a null path.
const EmbeddedAsset* embeddedAssets();

// The bytes of the embedded asset at `path`, or nothing.
std::optional<std::string_view> findEmbeddedAsset(std::string_view path);

}  // namespace halvren
