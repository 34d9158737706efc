/*
 * Turns the bytes of a sound file into a Sound that owns its samples. decodeSoundData picks a
 * decoder by the leading tag and holds its output in a PcmBuffer, then makeSound checks the format
 * and copies the samples out before that buffer is released.
 */
#include "data/sound/sound_decode.h"

#include <cstring>
#include <limits>

#include "base/memory_boundary.h"
#include "data/sound/pcm_decoders.h"

namespace halvren::data {
namespace {

// The decoders hand out buffers from their own allocator; this frees them on
// every path.
struct PcmBuffer {
    DecodedPcm pcm;
    void (*release)(std::int16_t*);
    ~PcmBuffer() { release(pcm.frames); }
};

Result<Sound> makeSound(const std::int16_t* frames, std::uint64_t frameCount, std::uint32_t channels,
                        std::uint32_t sampleRate) {
    if (channels != 1 && channels != 2) return Error::UnsupportedChannels;
    if (sampleRate == 0) return Error::BadAudio;
    // The division is defined because channels is 1 or 2 here. For stereo, 2^63 frames or more
    // would wrap the multiplication below.
    if (frameCount > std::numeric_limits<std::uint64_t>::max() / channels) return Error::BadAudio;
    std::uint64_t count = frameCount * channels;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(std::int16_t)) return Error::OutOfMemory;
    Sound sound;
    sound.channels = channels;
    sound.sampleRate = sampleRate;
    // resize would throw length_error rather than bad_alloc beyond this size, so the case is
    // answered as an error first.
    if (count > sound.samples.max_size()) return Error::OutOfMemory;
    sound.samples.resize(static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(sound.samples.data(), frames, static_cast<std::size_t>(count) * sizeof(std::int16_t));
    return sound;
}

}  // namespace

Result<Sound> decodeSoundData(std::string_view bytes) {
    if (bytes.size() <= 3) return Error::BadAudio;
    const bool wav = bytes.substr(0, 4) == "RIFF";
    // One flag picks both the decoder and its matching release function, since each decoder's
    // buffer must go back to its own free.
    PcmBuffer buffer{wav ? decodeWavS16(bytes.data(), bytes.size()) : decodeMp3S16(bytes.data(), bytes.size()),
                     wav ? &freeWavS16 : &freeMp3S16};
    if (buffer.pcm.frames == nullptr) return Error::BadAudio;
    // A sound decode is a memory boundary; the decoder's buffer is freed on the way out.
    return withMemoryBoundary([&] {
        return makeSound(buffer.pcm.frames, buffer.pcm.frameCount, buffer.pcm.channels, buffer.pcm.sampleRate);
    });
}

}  // namespace halvren::data
