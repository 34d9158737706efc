#pragma once

// WAV and MP3 decoding to 16-bit samples.

#include <cstddef>
#include <cstdint>

// The WAV and MP3 decoders of the miniaudio header. Their declarations only
// exist inside its implementation, so these wrappers live beside it.
namespace halvren::data {

struct DecodedPcm {
    std::int16_t* frames = nullptr;  // interleaved, null on failure
    std::uint64_t frameCount = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
};

// Whole-file decoders to signed 16-bit frames.
DecodedPcm decodeWavS16(const void* data, std::size_t size);
DecodedPcm decodeMp3S16(const void* data, std::size_t size);
// Frees what decodeWavS16 / decodeMp3S16 answered (null is fine).
void freeWavS16(std::int16_t* frames);
void freeMp3S16(std::int16_t* frames);

}  // namespace halvren::data
