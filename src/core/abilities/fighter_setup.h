#pragma once

// Preparing fighters for a battle: class resistances, the party, the
// facing toward the nearest opponent and named points.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "rules/rows/fighter_rows.h"
#include "rules/rows/value_row.h"
#include "rules/rules.h"
#include "world/state/world.h"

namespace halvren::core {

struct ClassIdentity {
    std::string_view className;
    std::uint32_t classicId = 0;
};

// Never fails; a full table takes no more entries. `start` is the class's
// Resist row when it has one.
void registerClassResist(std::vector<world::state::ClassResist>& table, const ClassIdentity& identity,
                         const rules::ResistRow* start, std::optional<std::string_view> resistWords,
                         std::int32_t armorClass, bool armorGiven, bool noDirectSlot);

// Flags from words such as "Fire, cold;gas"; unknown words are ignored.
std::array<bool, 8> resistFlagsFromWords(std::string_view words);

// The first party_max Value row clamped to 3..12; 6 without one.
std::size_t partySize(rules::RowView<rules::ValueRow> values);

// Up to the party size of hero actors that are not disabled: the campaign's
// party names first, then the World's objects in order.
std::vector<script::runtime::ScriptObject*> partyHeroes(const world::state::World& world);
// The same into `party`, which keeps its storage.
void partyHeroes(const world::state::World& world, std::vector<script::runtime::ScriptObject*>& party);

// The facing toward an opponent `dx`, `dy` away, snapped to the grid's
// quarter turns and given in [r, r + 2π).
float standAngleToward(float dx, float dy, float gridRotation);

struct NamedPoint {
    std::string_view name;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float angle = 0.0f;
};
struct FoundPoint {
    NamedPoint point;
    bool found = false;
};
FoundPoint findNamedPoint(const std::vector<NamedPoint>& points, std::string_view name);

}  // namespace halvren::core
