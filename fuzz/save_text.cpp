// Any text as a save game read into a snapshot; a snapshot that is read
// always holds its current level.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "world/saves/save_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = world::readSaveText(text, "Leader");
    if (!read) return 0;
    bool found = false;
    for (const auto& level : read->levels)
        found = found || (level.name.size() == read->current.size() && text::equalsNoCase(level.name, read->current));
    if (!found) std::abort();
    return 0;
}
