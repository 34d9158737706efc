// Scans arbitrary bytes as a class text for its classic id, following its
// includes into itself, and converts it to Vardun's code page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "classic/classic_id.h"
#include "classic/legacy_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    halvren::classic::ClassTextLookup lookup = [&](std::string_view) { return std::optional<std::string>(text); };
    (void)halvren::classic::classicIdOfClass(lookup, text, 2);
    (void)halvren::classic::utf8ToLegacyText(text);
    return 0;
}
