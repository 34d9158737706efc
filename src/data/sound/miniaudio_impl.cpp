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

#include <cstdint>
#include <cstring>

namespace halvren::data {

namespace {

// The decoder's own memory stream follows a relative seek backwards. It
// skips the rest of a "fmt " chunk by the chunk's size cast to an int, so a
// size of 2 GiB or more seeks back; 0xFFFFFFF8 lands on the same header
// again and again: a hang on a broken file. It never needs to seek back
// relative to where it is, so this stream refuses that.
struct ForwardStream {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

std::size_t readForward(void* user, void* out, std::size_t bytes) {
    auto* stream = static_cast<ForwardStream*>(user);
    const std::size_t left = stream->size - stream->pos;
    if (bytes > left) bytes = left;
    if (bytes > 0) std::memcpy(out, stream->data + stream->pos, bytes);
    stream->pos += bytes;
    return bytes;
}

ma_bool32 seekForward(void* user, int offset, ma_dr_wav_seek_origin origin) {
    auto* stream = static_cast<ForwardStream*>(user);
    if (offset < 0) return MA_FALSE;
    const auto step = static_cast<std::size_t>(offset);
    const std::size_t base = origin == ma_dr_wav_seek_origin_current ? stream->pos : 0;
    if (step > stream->size - base) return MA_FALSE;
    stream->pos = base + step;
    return MA_TRUE;
}

}  // namespace

DecodedPcm decodeWavS16(const void* data, std::size_t size) {
    DecodedPcm out;
    ForwardStream stream{static_cast<const unsigned char*>(data), size, 0};
    ma_dr_wav wav;
    if (!ma_dr_wav_init(&wav, readForward, seekForward, &stream, nullptr)) return out;
    // A header that claims more frames than its bytes can decode to (ADPCM,
    // the densest form, gives 4 samples a byte) fails before anything is
    // allocated for the claim; a short read fails as well.
    const ma_uint64 channels = wav.channels;
    const ma_uint64 byteBound = channels == 0 ? 0 : (ma_uint64{size} * 4 + channels - 1) / channels + 64;
    const ma_uint64 frames = wav.totalPCMFrameCount;
    if (channels == 0 || frames > byteBound || frames > SIZE_MAX / (channels * sizeof(std::int16_t))) {
        ma_dr_wav_uninit(&wav);
        return out;
    }
    const std::size_t bytes = static_cast<std::size_t>(frames * channels * sizeof(std::int16_t));
    auto* samples = static_cast<std::int16_t*>(MA_DR_WAV_MALLOC(bytes == 0 ? 1 : bytes));
    if (samples == nullptr) {
        ma_dr_wav_uninit(&wav);
        return out;
    }
    if (ma_dr_wav_read_pcm_frames_s16(&wav, frames, samples) != frames) {
        MA_DR_WAV_FREE(samples);
        ma_dr_wav_uninit(&wav);
        return out;
    }
    out.frames = samples;
    out.frameCount = frames;
    out.channels = wav.channels;
    out.sampleRate = wav.sampleRate;
    ma_dr_wav_uninit(&wav);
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
