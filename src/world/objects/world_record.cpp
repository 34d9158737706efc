/*
 * Copies a class text from the level archives into the World; a data source without a lookup
 * function counts as not found.
 */
#include "world/objects/world_record.h"

#include <new>
#include <optional>
#include <string>

namespace halvren::world {

Result<bool> fetchLevelClassText(state::World& world, std::string_view fileName) {
    const data::DataSource& source = world.data_source;
    if (source.findInLevelArchives == nullptr) return false;
    HV_TRY_ASSIGN(std::optional<std::string> text, source.findInLevelArchives(source.state, std::nullopt, fileName));
    if (!text) return false;
    // Only the map insertion is guarded here; read errors have already been returned above.
    try {
        world.class_texts.insert_or_assign(std::string(fileName), std::move(*text));
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return true;
}

}  // namespace halvren::world
