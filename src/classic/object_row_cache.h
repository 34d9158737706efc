#pragma once

// The rule rows that apply to one object, answered once per rules
// generation and then served from four hash maps. The names in an answer
// point into an arena that lives until its slot of the program's arena ring
// comes round again, eight parks later. Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/rows/fighter_rows.h"
#include "rules/rows/hero_rows.h"
#include "rules/rows/weapon_rows.h"

namespace halvren::classic {

// Two keys are equal when the classic ids are equal and both names are equal
// ignoring ASCII case. Without a project the names are empty.
struct ObjectRowKey {
    std::string_view className;
    std::string_view objectName;
    std::uint32_t classicId = 0;
};

bool sameObjectRowKey(const ObjectRowKey& a, const ObjectRowKey& b);

// Wyhash (final version, streaming over 48-byte blocks) seeded with the
// classic id, over the class name folded to lower case, "/", and the object
// name folded the same way; folded on the fly, no copy.
std::uint64_t hashObjectRowKey(const ObjectRowKey& key);

// How well a row naming `rowName` (or, without a name, carrying `rowId`)
// applies to the key: 3 by object name, 2 by class name or alias, 1 by
// classic id (rows without a name only), 0 not at all.
int objectRowScore(std::string_view rowName, std::int32_t rowId, const ObjectRowKey& key);

struct WeaponRowSet {
    ObjectRowKey key;
    std::string_view entityName;
    std::string_view sound;  // empty when the applying row has no name
    std::string_view icon;
    std::uint32_t effectsClassicId = 0;
    bool noCounter = false;
    bool shock = false;
    bool sparks = false;
    bool silentFrames = false;
};

struct ItemRowSet {
    ObjectRowKey key;
    std::string_view entityName;
    std::string_view name;  // always empty
    rules::MedicineRow medicine;  // an empty row with the key's id when none applies
};

struct FighterRowSet {
    ObjectRowKey key;
    std::string_view entityName;
    const rules::ResistRow* resist = nullptr;
    std::string_view killIcon;
    bool monsterAttack = false;
};

struct HeroRowSet {
    ObjectRowKey key;
    std::string_view entityName;
    std::string_view name;  // always empty
    const rules::IdleChatterRow* idleChatter = nullptr;
    const rules::HiddenWeaponsRow* hiddenWeapons = nullptr;
    std::int32_t healPct = 0;
    std::int32_t healHit = 0;
    std::int32_t healDamage = 0;
    std::int32_t healWalk = 0;
    bool monsterAttack = false;
    bool wdelay = false;
};

// Never fail: out of memory only leaves the answer uncached.
WeaponRowSet pickWeaponFxRows(const ObjectRowKey& key);
ItemRowSet pickMedicineRow(const ObjectRowKey& key);
FighterRowSet pickResistRows(const ObjectRowKey& key);
HeroRowSet pickHeroRows(const ObjectRowKey& key);

// Uncached scans of the active rules.
const rules::WeaponFlagsRow* pickWeaponFlagsRow(const ObjectRowKey& key);
rules::HealBonusRow pickHealBonusRow(const ObjectRowKey& key);
bool hasMonsterAttackRow(const ObjectRowKey& key);

// Parks the maps' arena and warms them up for the rules in force. Start-up
// installs it as the row caches' generation hook, so that every new entity
// table and every new generation runs it.
void startObjectRowGeneration();

// How many answers the four maps hold now, for tests and benchmarks.
std::size_t cachedObjectRowCount();

// For tests: the next `count` stores of an answer fail as if memory ran out.
void failNextObjectRowStores(int count);

}  // namespace halvren::classic
