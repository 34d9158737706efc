#include "support/png_reference.h"

#include <cstdio>
#include <fstream>
#include <sstream>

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

}  // namespace halvren::testing
