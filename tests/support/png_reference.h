#pragma once

#include <gtest/gtest.h>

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

// Whether the run rewrites the goldens it compares with (HALVREN_UPDATE_GOLDENS=1;
// HALVREN_WRITE_GOLDENS=1 is the same switch's older name). A person looks
// at every rewritten golden before it is committed.
bool updatingGoldens();

// The PNG file `drawn` against the golden file, both read with the reference
// decoder, pixel for pixel; a failure tells the first differing pixel and
// both values. While updating, `drawn` first replaces the golden.
::testing::AssertionResult matchesGoldenPng(const std::string& drawn, const std::string& golden);

// EXPECT_TRUE of matchesGoldenPng.
void expectSameAsGolden(const std::string& made, const std::string& golden);

}  // namespace halvren::testing
