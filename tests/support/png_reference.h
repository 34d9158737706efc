#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halvren::testing {

struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string rgba;  // width × height × 4 bytes
};

// Decodes a PNG file with an independent decoder (the ffmpeg and ffprobe
// tools); nothing when they refuse the file.
std::optional<DecodedPng> decodePngWithReference(const std::string& path);

}  // namespace halvren::testing
