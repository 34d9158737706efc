/*
 * Loads FFmpeg at run time and fills a table of function pointers from it. The first ffmpegLibrary
 * call runs load, which opens the five libraries and then looks up every function in the header's
 * list; later calls reuse that outcome, a failure included. A partly filled table is never handed
 * out, because a single missing library or function makes the answer null.
 */
#include "data/video/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "base/log.h"

namespace halvren::data {

namespace {

// Two levels are needed so the version macro expands before it is quoted: a major version of 59
// gives "59", where one level would give the macro's own name.
#define HALVREN_STRINGIFY2(x) #x
#define HALVREN_STRINGIFY(x) HALVREN_STRINGIFY2(x)

// The sonames of the versions the headers describe: another major version
// has another layout of the records read here.
constexpr const char* avutilName = "libavutil.so." HALVREN_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* swresampleName = "libswresample.so." HALVREN_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* swscaleName = "libswscale.so." HALVREN_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
constexpr const char* avcodecName = "libavcodec.so." HALVREN_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* avformatName = "libavformat.so." HALVREN_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// The field names must match the first column of HALVREN_FFMPEG_FUNCTIONS, since the resolve macro
// pastes that column into handles.lib and into the name constants above.
struct Handles {
    void* avutil = nullptr;
    void* swresample = nullptr;
    void* swscale = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
};

bool load(FfmpegLibrary& library) {
    Handles handles;
    const std::pair<void**, const char*> opens[] = {{&handles.avutil, avutilName},
                                                    {&handles.swresample, swresampleName},
                                                    {&handles.swscale, swscaleName},
                                                    {&handles.avcodec, avcodecName},
                                                    {&handles.avformat, avformatName}};
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, rather than at a
    // call during playback.
    for (const auto& [handle, name] : opens) {
        *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (*handle == nullptr) {
            const char* why = dlerror();
            logWarningf("video: ", name, " could not be loaded: ", why ? why : "unknown");
            return false;
        }
    }
    // The handles stay open for the rest of the run.
#define HALVREN_FFMPEG_RESOLVE(lib, name)                                                  \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handles.lib, #name));   \
    if (library.name == nullptr) {                                                         \
        logWarningf("video: ", lib##Name, " has no ", #name);                              \
        return false;                                                                      \
    }
    HALVREN_FFMPEG_FUNCTIONS(HALVREN_FFMPEG_RESOLVE)
#undef HALVREN_FFMPEG_RESOLVE
    return true;
}

}  // namespace

const FfmpegLibrary* ffmpegLibrary() {
    static FfmpegLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    // Threads arriving during the first load wait for it to end, so they read loaded and the table
    // only after both are written.
    std::call_once(once, [] { loaded = load(library); });
    return loaded ? &library : nullptr;
}

}  // namespace halvren::data
