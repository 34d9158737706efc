/*
 * Compares names directly first and consults the alias map, reached through one process-wide hook,
 * only when they differ.
 */
#include "world/state/name_alias.h"

#include <new>

#include "base/text.h"

namespace halvren::world::state {

namespace {
AliasMapHook aliasHook = nullptr;
}  // namespace

void setAliasMapHook(AliasMapHook hook) { aliasHook = hook; }
AliasMapHook aliasMapHook() { return aliasHook; }

std::optional<std::string_view> lookupAlias(const AliasMap& map, std::string_view name) {
    if (map.empty()) return std::nullopt;
    // Building the string key may allocate; running out of memory reads as no alias.
    try {
        const auto found = map.find(std::string(name));
        if (found == map.end()) return std::nullopt;
        return std::string_view(found->second);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool sameNameOrAlias(std::string_view a, std::string_view b) {
    if (text::equalsNoCase(a, b)) return true;
    if (aliasHook == nullptr) return false;
    const AliasMap& map = aliasHook();
    // Aliases are followed one step, not chained, and the views point into the map's own strings.
    const std::string_view left = lookupAlias(map, a).value_or(a);
    const std::string_view right = lookupAlias(map, b).value_or(b);
    return text::equalsNoCase(left, right);
}

}  // namespace halvren::world::state
