// Any text as a logical asset path, and as an archive path and entry name;
// an entry's logical path maps back onto that archive and entry.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "data/archive/mount_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace halvren;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)data::mapLogicalPath(text);
    const std::size_t split = text.find('\0');
    if (split == std::string_view::npos) return 0;
    const std::string_view archive = text.substr(0, split);
    const std::string_view entry = text.substr(split + 1);
    auto logical = data::logicalPathOfEntry(archive, entry);
    if (!logical) return 0;
    auto mapped = data::mapLogicalPath(*logical);
    // Names with "/" in them, or letters in another case, need not come back
    // byte for byte; a plain entry must come back case-insensitively.
    if (mapped && entry.find('/') == std::string_view::npos && archive.find('\\') == std::string_view::npos &&
        !text::equalsNoCase(mapped->entryName, entry)) {
        std::abort();
    }
    return 0;
}
