#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvren::testing {

// A baseline JPEG of RGB pixels (width × height × 3 bytes) at top quality.
std::string writeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb);

// Decodes any picture stb_image reads to RGBA; empty on failure.
std::vector<std::uint8_t> decodePictureRgba(const std::string& bytes, int& width, int& height);

}  // namespace halvren::testing
