#include "core/hooks/source_name.h"

#include "data/archive/safe_path.h"

namespace halvren::core {

Result<std::optional<std::string>> resolveSourceName(void* context, std::string_view name) {
    const auto* world = static_cast<const SourceNameContext*>(context);
    if (world == nullptr) return std::optional<std::string>();
    if (world->aliases != nullptr) {
        auto found = world->aliases->find(std::string(name));
        if (found != world->aliases->end()) return std::optional<std::string>(found->second);
    }
    // The name comes from content: only plain relative names reach the source.
    if (world->source == nullptr || !data::isSafeRelativePath(name)) return std::optional<std::string>();
    if (world->source->readOverrideFile != nullptr) {
        // A loose file of the level's mods folder replaces the archived one;
        // one that is missing or cannot be read is no override.
        auto loose = world->source->readOverrideFile(world->source->state, name);
        if (loose) return std::optional<std::string>(std::move(loose).value());
    }
    if (world->source->readDataFile != nullptr) return world->source->readDataFile(world->source->state, name);
    return std::optional<std::string>();
}

}  // namespace halvren::core
