// A level's geometry assembled from fuzzed files: each of areas.ar, grid.cm,
// walk.wm, walk2.wm2 and paths.ap is absent, unreadable or fuzzed bytes, so
// the order of reads, the warnings for the optional files and the errors of
// the required ones are all reached.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <string>

#include "base/log.h"
#include "data/level/level_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    setLogLevel(LogLevel::none);
    FuzzedDataProvider input(data, size);
    enum class Kind : std::uint8_t { absent, unreadable, bytes };
    std::map<std::string, std::pair<Kind, std::string>, std::less<>> files;
    for (const char* name : {"areas.ar", "grid.cm", "walk.wm", "walk2.wm2", "paths.ap"}) {
        auto kind = static_cast<Kind>(input.ConsumeIntegralInRange<int>(0, 2));
        files[name] = {kind, kind == Kind::bytes ? input.ConsumeRandomLengthString(1 << 16) : std::string()};
    }
    const data::LevelFileReader reader = [&](std::string_view name) -> Result<std::optional<std::string>> {
        auto file = files.find(name);
        if (file == files.end() || file->second.first == Kind::absent) return std::optional<std::string>();
        if (file->second.first == Kind::unreadable) return Error::InputOutput;
        return std::optional<std::string>(file->second.second);
    };
    (void)data::buildLevelGeometry("fuzz", reader);
    return 0;
}
