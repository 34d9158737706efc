#include "classic/entity_table.h"

#include "base/program_state.h"

#include <memory>
#include <new>
#include <unordered_map>

#include "classic/arena_ring.h"
#include "data/level/row_cache_generation.h"

namespace halvren::classic {

namespace {

struct Current {
    std::unique_ptr<Arena> arena = std::make_unique<Arena>();
    EntityTable table;
    std::unordered_map<std::uint32_t, std::string_view> names;
};

Current& current() {
    static Current state;
    return state;
}

const bool entityTableReset = registerProgramStateReset([] {
    current() = Current{};
    data::nextRowCacheGeneration();
});

std::string_view fileStem(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}

}  // namespace

Result<EntityEntry> makeEntityEntry(std::uint8_t group, std::string_view archivePath, std::string_view entryName,
                                    std::string_view namePart, std::optional<std::uint32_t> classicId,
                                    std::string_view classText, bool projectActive) {
    try {
        EntityEntry entry;
        entry.archivePath = archivePath;
        entry.entryName = entryName;
        entry.namePart = namePart;
        if (projectActive) entry.displayName = fileStem(entryName);
        entry.classicId = classicId;
        entry.classText = classText;
        entry.group = group & 0x7;
        return entry;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

Status installEntityTable(std::span<const EntityInstall> entries) {
    Current& state = current();
    std::unique_ptr<Arena> arena(new (std::nothrow) Arena);
    EntityTable table;
    std::unordered_map<std::uint32_t, std::string_view> names;
    if (!arena) return Error::OutOfMemory;
    try {
        table.entities.reserve(entries.size());
        for (const EntityInstall& entry : entries) {
            HV_TRY_ASSIGN(const std::string_view name, arena->copy(entry.name));
            table.entities.push_back({name, {}, entry.classicId, static_cast<std::uint8_t>(entry.kind & 0x7)});
            if (entry.classicId != 0) names.emplace(entry.classicId, name);  // the first entry keeps it
        }
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    programArenaRing().park(std::move(state.arena));
    state.arena = std::move(arena);
    state.table = std::move(table);
    state.names = std::move(names);
    data::nextRowCacheGeneration();
    return {};
}

const EntityTable& currentEntityTable() { return current().table; }

std::string_view entityNameOfClassicId(std::uint32_t classicId) {
    const auto& names = current().names;
    auto found = names.find(classicId);
    return found == names.end() ? std::string_view{} : found->second;
}

}  // namespace halvren::classic
