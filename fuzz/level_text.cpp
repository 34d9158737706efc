// The level text files and walk maps, each reader over the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/log.h"
#include "data/level/level_geometry.h"
#include "data/level/level_lights.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    setLogLevel(LogLevel::none);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)data::parseLightsFile(bytes);
    (void)data::parseBackgroundConfig(bytes);
    (void)data::parseAreasFile(bytes);
    (void)data::parseGridFile(bytes);
    (void)data::parsePathsFile(bytes);
    (void)data::parseWalkMap(bytes);
    return 0;
}
