// Arbitrary bytes through the WAV and MP3 decoders: a named error or a sound
// that holds whole frames, never a crash or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/sound/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sound = halvren::data::decodeSoundData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (sound.ok() && (sound->channels == 0 || sound->sampleCount() % sound->channels != 0 || sound->sampleRate == 0)) {
        std::abort();
    }
    return 0;
}
