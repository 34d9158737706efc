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

// Expects the PNG file `made` to hold the pixels of the golden file, both
// read with the reference decoder; with HALVREN_WRITE_GOLDENS=1 it first
// writes `made` over the golden.
void expectSameAsGolden(const std::string& made, const std::string& golden);

}  // namespace halvren::testing
