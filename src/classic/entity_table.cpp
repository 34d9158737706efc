/*
 * Keeps the current entity table together with the arena that holds its names and two indexes, by
 * classic id and by lower-cased name. installEntityTable builds all of these in locals and swaps
 * them in at the end, so a failed copy returns with the old table still in place. A new table
 * starts without a party order, so setEntityPartyOrder has to be called after the install it
 * belongs to.
 */
#include "classic/entity_table.h"

#include <memory>
#include <new>
#include <unordered_map>

#include "base/program_state.h"
#include "base/text.h"
#include "classic/arena_ring.h"
#include "data/level/row_cache_generation.h"

namespace halvren::classic {

namespace {

struct Current {
    std::unique_ptr<Arena> arena = std::make_unique<Arena>();
    EntityTable table;
    std::unordered_map<std::uint32_t, std::string_view> names;
    // Lower-cased name to the index of its first entry.
    std::unordered_map<std::string, std::uint32_t> byName;
};

Current& current() {
    static Current state;
    return state;
}

// Unlike an install, a reset frees the arena at once instead of parking it, so names taken from
// the table end here.
const bool entityTableReset = registerProgramStateReset([] {
    current() = Current{};
    data::nextRowCacheGeneration();
});

// Only the last dot after the last slash counts: "a/b.c.txt" gives "b.c", ".txt" gives an empty
// stem, and a name without a dot stays whole.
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
    EntityEntry entry;
    entry.archivePath = archivePath;
    entry.entryName = entryName;
    entry.namePart = namePart;
    if (projectActive) entry.displayName = fileStem(entryName);
    entry.classicId = classicId;
    entry.classText = classText;
    entry.group = group & 0x7;
    return entry;
}

Status installEntityTable(std::span<const EntityInstall> entries) {
    Current& state = current();
    std::unique_ptr<Arena> arena(new (std::nothrow) Arena);
    EntityTable table;
    std::unordered_map<std::uint32_t, std::string_view> names;
    std::unordered_map<std::string, std::uint32_t> byName;
    if (!arena) return Error::OutOfMemory;
    table.entities.reserve(entries.size());
    byName.reserve(entries.size());
    for (const EntityInstall& entry : entries) {
        HV_TRY_ASSIGN(const std::string_view name, arena->copy(entry.name));
        // The size before the push is the index of this entry. try_emplace leaves an existing name
        // alone, so the first of several equal names wins.
        byName.try_emplace(text::toLowerAscii(name), static_cast<std::uint32_t>(table.entities.size()));
        table.entities.push_back({name, {}, entry.classicId, static_cast<std::uint8_t>(entry.kind & 0x7)});
        // An id of 0 is not indexed, so entityNameOfClassicId(0) is empty.
        if (entry.classicId != 0) names.emplace(entry.classicId, name);  // the first entry keeps it
    }
    // Must come before the next line, whose assignment would otherwise free the old arena.
    programArenaRing().park(std::move(state.arena));
    state.arena = std::move(arena);
    state.table = std::move(table);
    state.names = std::move(names);
    state.byName = std::move(byName);
    data::nextRowCacheGeneration();
    return {};
}

const EntityTable& currentEntityTable() { return current().table; }

std::string_view entityNameOfClassicId(std::uint32_t classicId) {
    const auto& names = current().names;
    auto found = names.find(classicId);
    return found == names.end() ? std::string_view{} : found->second;
}

// The order is replaced only when every name has been copied; on an error the old one stays.
Status setEntityPartyOrder(std::span<const std::string_view> names) {
    Current& state = current();
    std::vector<std::string_view> order;
    order.reserve(names.size());
    for (std::string_view name : names) {
        HV_TRY_ASSIGN(const std::string_view copy, state.arena->copy(name));
        order.push_back(copy);
    }
    state.table.partyOrder = std::move(order);
    return {};
}

std::optional<std::uint32_t> findNamedId(std::string_view name) {
    const Current& state = current();
    // The stack buffer sets the limit: names up to 256 bytes go through the index, longer ones
    // through the scan below. Both find the first match.
    if (name.size() <= 256) {
        char buffer[256];
        for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = text::lowerAscii(name[i]);
        const auto found = state.byName.find(std::string(buffer, name.size()));
        if (found == state.byName.end()) return std::nullopt;
        // An entity stored with id 0 returns 0, which is not the same as none.
        return state.table.entities[found->second].classicId;
    }
    for (const Entity& entity : state.table.entities)
        if (text::equalsNoCase(entity.name, name)) return entity.classicId;
    return std::nullopt;
}

}  // namespace halvren::classic
