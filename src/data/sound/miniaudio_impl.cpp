// The one place the miniaudio header is compiled as code. Only its WAV and MP3
// decoders are used; everything else is switched off to keep the build small.
#define MA_NO_DEVICE_IO
#define MA_NO_ENGINE
#define MA_NO_NODE_GRAPH
#define MA_NO_RESOURCE_MANAGER
#define MA_NO_ENCODING
#define MA_NO_GENERATION
#define MA_NO_THREADING
#define MA_NO_FLAC
#define MA_NO_VORBIS
#define MA_NO_RUNTIME_LINKING
#define MINIAUDIO_IMPLEMENTATION

// Third-party code: its warnings are not ours to fix.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wall"
#pragma clang diagnostic ignored "-Wextra"
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wunused-variable"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#endif

#include <miniaudio.h>

#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "data/sound/pcm_decoders.h"

namespace halvren::data {

DecodedPcm decodeWavS16(const void* data, std::size_t size) {
    DecodedPcm out;
    unsigned int channels = 0;
    unsigned int sampleRate = 0;
    ma_uint64 frames = 0;
    out.frames = ma_dr_wav_open_memory_and_read_pcm_frames_s16(data, size, &channels, &sampleRate, &frames, nullptr);
    out.frameCount = frames;
    out.channels = channels;
    out.sampleRate = sampleRate;
    return out;
}

DecodedPcm decodeMp3S16(const void* data, std::size_t size) {
    DecodedPcm out;
    ma_dr_mp3_config config{};
    ma_uint64 frames = 0;
    out.frames = ma_dr_mp3_open_memory_and_read_pcm_frames_s16(data, size, &config, &frames, nullptr);
    out.frameCount = frames;
    out.channels = config.channels;
    out.sampleRate = config.sampleRate;
    return out;
}

void freeWavS16(std::int16_t* frames) { ma_dr_wav_free(frames, nullptr); }
void freeMp3S16(std::int16_t* frames) { ma_dr_mp3_free(frames, nullptr); }

}  // namespace halvren::data
