#include "support/png_reference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
    if (std::sscanf(probe.stdoutText.c_str(), "%u,%u", &out.width, &out.height) != 2) return std::nullopt;
    const std::string raw = path + ".rgba";
    ProgramRun decode = runProgram("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", path, "-f", "rawvideo", "-pix_fmt",
                                                       "rgba", raw});
    if (decode.exitCode != 0) return std::nullopt;
    std::ifstream in(raw, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out.rgba = bytes.str();
    std::remove(raw.c_str());
    if (out.rgba.size() != std::size_t{out.width} * out.height * 4) return std::nullopt;
    return out;
}

void expectSameAsGolden(const std::string& made, const std::string& golden) {
    const char* write = std::getenv("HALVREN_WRITE_GOLDENS");
    if (write != nullptr && *write == '1') {
        const Result<std::string> bytes = fs::readFile(made);
        ASSERT_TRUE(bytes) << made;
        ASSERT_TRUE(fs::writeFileAtomic(golden, *bytes)) << golden;
    }
    const auto want = decodePngWithReference(golden), got = decodePngWithReference(made);
    ASSERT_TRUE(want.has_value()) << golden;
    ASSERT_TRUE(got.has_value()) << made;
    EXPECT_EQ(got->width, want->width) << golden;
    EXPECT_EQ(got->height, want->height) << golden;
    EXPECT_TRUE(got->rgba == want->rgba) << made << " differs from its golden " << golden;
}

}  // namespace halvren::testing
