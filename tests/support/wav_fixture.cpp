/*
 * Builds a WAV in memory: a 44-byte header, its numbers packed low byte first whatever the host's
 * byte order, then the samples.
 */
#include "support/wav_fixture.h"

namespace halvren::testing {

std::string wavBytes(const std::vector<std::int16_t>& samples) {
    auto u32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // Two bytes a sample: three samples make 6, and a RIFF size of 42, which excludes the file's
    // first 8 bytes.
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes = "RIFF" + u32(36 + dataSize) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
                        u32(44100) + u16(2) + u16(16) + "data" + u32(dataSize);
    for (std::int16_t s : samples) bytes += u16(static_cast<std::uint16_t>(s));
    return bytes;
}

}  // namespace halvren::testing
