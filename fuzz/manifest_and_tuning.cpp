// Any text as a package manifest, a tuning container and a tuning text.
#include <cstdint>
#include <string_view>

#include "app/config/tuning.h"
#include "data/mods/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)data::parseGameManifest(text);
    (void)data::parsePackageManifest(text);
    (void)config::parseTuningText(text);
    (void)config::descrambleTuningFile(text);
    return 0;
}
