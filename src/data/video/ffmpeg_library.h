/*
 * Describes the FFmpeg functions in use as a single list and derives a table of typed pointers
 * from it. HALVREN_FFMPEG_FUNCTIONS applies a macro to each pair of library and function; here it
 * declares the members of FfmpegLibrary, and the loader applies another macro to the same list to
 * look each one up. Adding a function therefore takes one new line, and the declared and resolved
 * sets cannot drift apart. Callers get the table from ffmpegLibrary, must test it for null, and
 * call through its members instead of the global functions.
 */
#pragma once

// The FFmpeg functions the video player calls.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace halvren::data {

// The FFmpeg functions the video decoder calls, each with its library.
#define HALVREN_FFMPEG_FUNCTIONS(X)                                                                           \
    X(avutil, av_log_set_level)                                                                               \
    X(avutil, av_dict_set)                                                                                    \
    X(avutil, av_dict_free)                                                                                   \
    X(avutil, av_frame_alloc)                                                                                 \
    X(avutil, av_frame_free)                                                                                  \
    X(avutil, av_frame_unref)                                                                                 \
    X(avutil, av_channel_layout_default)                                                                      \
    X(avutil, av_channel_layout_copy)                                                                         \
    X(avutil, av_channel_layout_uninit)                                                                       \
    X(swresample, swr_alloc_set_opts2)                                                                        \
    X(swresample, swr_init)                                                                                   \
    X(swresample, swr_convert)                                                                                \
    X(swresample, swr_free)                                                                                   \
    X(swscale, sws_getContext)                                                                                \
    X(swscale, sws_scale)                                                                                     \
    X(swscale, sws_freeContext)                                                                               \
    X(avcodec, avcodec_find_decoder)                                                                          \
    X(avcodec, avcodec_alloc_context3)                                                                        \
    X(avcodec, avcodec_parameters_to_context)                                                                 \
    X(avcodec, avcodec_open2)                                                                                 \
    X(avcodec, avcodec_send_packet)                                                                           \
    X(avcodec, avcodec_receive_frame)                                                                         \
    X(avcodec, avcodec_free_context)                                                                          \
    X(avcodec, av_packet_alloc)                                                                               \
    X(avcodec, av_packet_free)                                                                                \
    X(avcodec, av_packet_unref)                                                                               \
    X(avformat, avformat_open_input)                                                                          \
    X(avformat, avformat_find_stream_info)                                                                    \
    X(avformat, avformat_close_input)                                                                         \
    X(avformat, av_find_best_stream)                                                                          \
    X(avformat, av_read_frame)

// Each member bears the name of the function it points to, so a call reads
// library->av_frame_alloc(). The members start null and are filled by the loader; a table obtained
// from ffmpegLibrary has all of them set, so callers need to test only the table pointer, not each
// member.
struct FfmpegLibrary {
// For av_frame_alloc this yields a member declared as decltype(&::av_frame_alloc) av_frame_alloc =
// nullptr. The leading :: names the global function rather than the member being declared.
// decltype does not evaluate its operand, so the type comes from FFmpeg's header without creating
// a reference the linker would have to satisfy. The library argument goes unused here; it matters
// only to the loader, which picks the handle by it.
#define HALVREN_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    // The order of the list sets the order of the members, and nothing here depends on it.
    HALVREN_FFMPEG_FUNCTIONS(HALVREN_FFMPEG_POINTER)
#undef HALVREN_FFMPEG_POINTER
};

// FFmpeg's libraries, loaded on the first call: the program links none of
// them, so a run that plays no video never pays for loading their long chain
// of codec libraries. Null (with one warning) when one is missing.
const FfmpegLibrary* ffmpegLibrary();

}  // namespace halvren::data
