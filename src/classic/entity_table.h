#pragma once

// The entity table: every class and project entity with its kind, path and classic id.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace halvren::classic {

enum class EntityKind : std::uint8_t { party_hero = 0, fighter = 1, weapon = 2, item = 3, other = 4 };

// One entity while the table is built.
struct EntityEntry {
    std::string archivePath;
    std::string entryName;
    std::string namePart;
    std::string displayName;  // made only while a project's game definition is active
    std::optional<std::uint32_t> classicId;
    std::string classText;
    std::uint8_t group = 0;  // 3 bits
};

// `projectActive` says whether a project's game definition is active.
Result<EntityEntry> makeEntityEntry(std::uint8_t group, std::string_view archivePath, std::string_view entryName,
                                    std::string_view namePart, std::optional<std::uint32_t> classicId,
                                    std::string_view classText, bool projectActive);

// What the table keeps of an entry.
struct EntityInstall {
    std::string_view name;
    std::uint32_t classicId = 0;
    std::uint8_t kind = 0;
};

struct Entity {
    std::string_view name;
    std::string_view secondName;  // installed empty
    std::uint32_t classicId = 0;
    std::uint8_t kind = 0;  // 3 bits of EntityKind
};

struct EntityTable {
    std::vector<Entity> entities;
    std::vector<std::string_view> partyOrder;
};

// Makes a new current table in a fresh arena; the previous table's arena is
// parked in the program's arena ring, so its texts stay valid for eight more
// parks. Starts a new row-cache generation.
Status installEntityTable(std::span<const EntityInstall> entries);

const EntityTable& currentEntityTable();

// The name the current table gives a classic id (its first entry with that
// id); empty when it has none. Lives as long as the table's arena.
std::string_view entityNameOfClassicId(std::uint32_t classicId);
// Sets the current table's party order, the names copied into its arena.
// Error OutOfMemory.
Status setEntityPartyOrder(std::span<const std::string_view> names);

// The classic id of the first entry whose name equals `name` ignoring ASCII
// case, or none.
std::optional<std::uint32_t> findNamedId(std::string_view name);

}  // namespace halvren::classic
