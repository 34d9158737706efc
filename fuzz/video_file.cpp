// Any bytes as a video file: opened, its sound track decoded, and its first
// pictures decoded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/video/video_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren::data;
    // The process id keeps fuzzers running side by side off each other's file; the name is built
    // once and the file rewritten for each input.
    static const std::string path = "/tmp/halvren-fuzz-video-" + std::to_string(::getpid()) + ".avi";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    (void)decodeVideoAudio(path);
    auto stream = openVideoStream(path);
    if (stream) {
        // Four bytes a pixel: 320 × 240 takes 307,200. Starting from size_t keeps the product from
        // being computed in a narrower type.
        std::vector<std::uint8_t> rgba(std::size_t{(*stream)->width()} * (*stream)->height() * 4);
        double time = -1;
        for (int i = 0; i < 8; ++i) {
            auto next = (*stream)->decodeNext(rgba.data(), time);
            // Stops on an error (outer value) or when no picture is left (inner value).
            if (!next || !*next) break;
            time = **next;
        }
    }
    std::remove(path.c_str());
    return 0;
}
