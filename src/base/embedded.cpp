/*
 * Scans the table for an exact, case-sensitive path; the view given back points at the table's own
 * bytes.
 */
#include "base/embedded.h"

namespace halvren {

std::optional<std::string_view> findEmbeddedAsset(std::string_view path) {
    for (const EmbeddedAsset* asset = embeddedAssets(); asset->path; ++asset) {
        if (path == asset->path) return std::string_view(reinterpret_cast<const char*>(asset->bytes), asset->size);
    }
    return std::nullopt;
}

}  // namespace halvren
