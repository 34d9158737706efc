/*
 * Compares PNG files by their decoded pixels, so two files that are compressed differently can
 * still match. ffprobe supplies the size and ffmpeg the RGBA bytes, which pass through a temporary
 * file beside the picture. matchesGoldenPng decodes both sides this way and, when goldens are
 * being updated, writes the new golden before comparing.
 */
#include "support/png_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/fs.h"
#include "support/run_program.h"

namespace halvren::testing {

std::optional<DecodedPng> decodePngWithReference(const std::string& path) {
    ProgramRun probe = runProgram("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                       "stream=width,height", "-of", "csv=p=0", path});
    if (probe.exitCode != 0) return std::nullopt;
    DecodedPng out;
    // The csv output without its section name is just "160,120"; anything that does not yield both
    // numbers counts as a refusal.
    if (std::sscanf(probe.stdoutText.c_str(), "%u,%u", &out.width, &out.height) != 2) return std::nullopt;
    // The folder of the PNG must be writable, and that includes the golden's folder.
    const std::string raw = path + ".rgba";
    ProgramRun decode = runProgram("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt",
                                                       "rgba", raw});
    if (decode.exitCode != 0) return std::nullopt;
    std::ifstream in(raw, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out.rgba = bytes.str();
    std::remove(raw.c_str());
    // The comparison steps through the bytes in fours and relies on this exact length.
    if (out.rgba.size() != std::size_t{out.width} * out.height * 4) return std::nullopt;
    return out;
}

bool updatingGoldens() {
    for (const char* name : {"HALVREN_UPDATE_GOLDENS", "HALVREN_WRITE_GOLDENS"}) {
        const char* flag = std::getenv(name);
        // Only the exact value 1 switches updating on.
        if (flag != nullptr && std::string(flag) == "1") return true;
    }
    return false;
}

::testing::AssertionResult matchesGoldenPng(const std::string& drawn, const std::string& golden) {
    // Updating does not skip the comparison: the new golden is decoded and checked like any other.
    // An error in making the folder shows up as a failed write.
    if (updatingGoldens()) {
        const Result<std::string> bytes = fs::readFile(drawn);
        if (!bytes) return ::testing::AssertionFailure() << "cannot read " << drawn;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path(), error);
        if (!fs::writeFileAtomic(golden, *bytes)) return ::testing::AssertionFailure() << "cannot write " << golden;
    }
    const auto picture = decodePngWithReference(drawn);
    if (!picture) return ::testing::AssertionFailure() << "the reference decoder refuses " << drawn;
    const auto expected = decodePngWithReference(golden);
    if (!expected)
        return ::testing::AssertionFailure() << "no golden " << golden << " (HALVREN_UPDATE_GOLDENS=1 writes it)";
    if (picture->width != expected->width || picture->height != expected->height) {
        return ::testing::AssertionFailure() << golden << ": drawn " << picture->width << "x" << picture->height
                                             << ", golden " << expected->width << "x" << expected->height;
    }
    std::size_t differing = 0, first = 0;
    // The sizes already match, so both buffers are equally long. The count is raised only for a
    // differing pixel, so first is set once, at the first of them.
    for (std::size_t i = 0; i < picture->rgba.size(); i += 4)
        if (picture->rgba.compare(i, 4, expected->rgba, i, 4) != 0 && differing++ == 0) first = i;
    if (differing == 0) return ::testing::AssertionSuccess();
    // With a width of 10, byte offset 92 is pixel 23, which is column 3 of row 2.
    const std::size_t pixel = first / 4;
    std::ostringstream at;
    at << golden << ": " << differing << " pixels differ, the first (" << pixel % picture->width << ", "
       << pixel / picture->width << ") is";
    // Going through unsigned char prints 0 to 255 instead of negative numbers.
    for (std::size_t c = 0; c < 4; ++c) at << ' ' << static_cast<int>(static_cast<unsigned char>(picture->rgba[first + c]));
    at << ", golden";
    for (std::size_t c = 0; c < 4; ++c) at << ' ' << static_cast<int>(static_cast<unsigned char>(expected->rgba[first + c]));
    return ::testing::AssertionFailure() << at.str();
}

void expectSameAsGolden(const std::string& made, const std::string& golden) {
    EXPECT_TRUE(matchesGoldenPng(made, golden));
}

}  // namespace halvren::testing
